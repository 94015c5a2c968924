#pragma once

#include <QString>

#include <cstdint>

// The standard CRC-32 (ISO-HDLC, as zlib and PNG use it).
std::uint32_t Crc32(const void *data, std::uint64_t size);
void Crc32Update(std::uint32_t &crc, const void *data, std::uint64_t size);
void Crc32BuildTable();

// The CRC-32 of a whole file, read in blocks so that any size works. False
// when the file cannot be opened or read.
bool FileCrc32(const QString &path, std::uint32_t *crc);
