#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The check of the files that a package lists: each must be a regular file
// (or a folder) inside the package's files folder and, where the description
// gives a checksum, hold it. The checks only read, so a long list is spread
// over a few threads; the verdicts keep the list's order.

struct PackagedFile
{
    QString path;            // below the files folder, backslash separators
    std::int32_t crc32 = 0;  // 0: not checked
};

enum class PackagedFileVerdict { Good, Missing, NotPlainInside, Unreadable, WrongChecksum };

std::vector<PackagedFileVerdict> CheckPackagedFiles(const QString &filesFolder, const std::vector<PackagedFile> &files);
