#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

// Every entry of a host folder tree as relative path -> everything lstat and
// the extended attributes (ACLs included) tell about it, and a file's
// content, so that a tree that must not change compares in one line. The
// access time is left out: taking the snapshot reads. Links are described,
// never followed; folders named in `skipped` (relative paths) are left out.
using HostEntries = QMap<QByteArray, QByteArray>;

HostEntries SnapshotHostEntries(const QByteArray &base, const QList<QByteArray> &skipped = {});

// An entry's description without its change time, which any change to the
// entry's names or attributes moves.
QByteArray WithoutChangeTime(const QByteArray &description);
