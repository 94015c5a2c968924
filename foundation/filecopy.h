#pragma once

#include <QString>

// Copies source over target and gives the target the source's time. A pause of
// 1 ms or more copies in 1 MiB blocks and pauses now and then, so that a busy
// file server is not flooded; 0 or less is one plain system copy. Returns an
// error text, empty on success; on failure the last error is its reason.
QString CopyFilePlain(const QString &source, const QString &target, int pauseMs);
QString CopyFileWithOptions(const QString &source, const QString &target, int pauseMs, bool mirror);
