#pragma once

#include <QString>

#include <cstdint>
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
struct TemporaryCopy
{
    QString path;
    // The copy's CRC-32 as read back from it (a block copy reads it through
    // the descriptor that wrote it); crcRead is false when it could not be
    // read, and crcReadError then tells why.
    bool crcRead = false;
    std::uint32_t crcReadError = 0;  // a Win32 error
    std::uint32_t crc32 = 0;
    // Set by a completion that may have changed the file under path (a
    // rewrite, or a read that moved its last-access time): the copy then gets
    // the source's time again.
    bool touched = false;
};
using CopyCompletion = std::function<QString(TemporaryCopy &copy)>;
QString CopyFilePlain(const QString &source, const QString &target, int pauseMs,
                      const CopyCompletion &beforePlacing = CopyCompletion());
QString CopyFileWithOptions(const QString &source, const QString &target, int pauseMs, bool mirror,
                            const CopyCompletion &beforePlacing = CopyCompletion());
