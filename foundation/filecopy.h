#pragma once

#include "foundation/partialfile.h"

#include <QString>

#include <functional>

// Copies source over target and gives the target the source's time. A pause of
// 1 ms or more copies in 1 MiB blocks and pauses now and then, so that a busy
// file server is not flooded; 0 or less is one plain system copy. Returns an
// error text, empty on success; on failure the last error is its reason.
//
// The copy is written beside the target under a temporary name and takes the
// target's place in one step. beforePlacing, when given, checks or completes
// the whole copy under that name (its argument) first; a text it returns
// drops the copy, keeps the target as it was and is returned as it is.
using CopyCompletion = std::function<QString(const QString &temporaryPath)>;
QString CopyFilePlain(const QString &source, const QString &target, int pauseMs,
                      const CopyCompletion &beforePlacing = CopyCompletion());
QString CopyFileWithOptions(const QString &source, const QString &target, int pauseMs, bool mirror,
                            const CopyCompletion &beforePlacing = CopyCompletion());
