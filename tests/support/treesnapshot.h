#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A whole folder tree as relative path -> content hash ("<folder>" for
// folders), so that two trees compare in one line. Relative paths that match
// one of the wildcard patterns are left out.
using TreeSnapshot = QMap<QString, QString>;

TreeSnapshot SnapshotTree(const QString &root, const QStringList &ignorePatterns = QStringList());

// One line a path that is missing from actual, holds other content there, or
// is extra in it.
QStringList Differences(const TreeSnapshot &actual, const TreeSnapshot &expected);
