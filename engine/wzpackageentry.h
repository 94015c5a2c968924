#pragma once

#include <QString>

#include <cstdint>

// One entry of the package's Copy or Delete list.
struct wzPackageEntry
{
    QString path;  // relative to the root, backslash separators
    bool isFolder = false;
    std::int32_t crc32 = 0;  // expected CRC-32 of a Copy file; 0: not checked
};

constexpr int kMaxPackageEntries = 10000;
