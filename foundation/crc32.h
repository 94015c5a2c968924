#pragma once

#include "platform/win32.h"

#include <QString>

#include <cstdint>

// The standard CRC-32 (ISO-HDLC, as zlib and PNG use it), computed with the
// fastest method the processor offers.
std::uint32_t Crc32(const void *data, std::uint64_t size);
// Advances a running value that starts at 0xFFFFFFFF and is complemented at the end.
void Crc32Update(std::uint32_t &crc, const void *data, std::uint64_t size);

// The same checksum with one lookup per byte in the byte-wise table: the
// reference that the fast method is checked against.
void Crc32BuildTable();
void Crc32TableUpdate(std::uint32_t &crc, const void *data, std::uint64_t size);

// The CRC-32 of a whole file, read in blocks so that any size works. False
// when the file cannot be opened or read.
bool FileCrc32(const QString &path, std::uint32_t *crc);
// The same through a run-time library descriptor, from its position to the
// end, read into the caller's buffer; size, the bytes still to come as far as
// they are known, spares the read that would find the end. The descriptor
// stays open.
bool DescriptorCrc32(int fd, std::int64_t size, char *buffer, unsigned int bufferSize, std::uint32_t *crc);
// The same for a file below a folder opened with OpenPlainFolder that is a
// regular file with no symbolic link on the way below the folder (see
// OpenPlainFileToRead); false when it is not such a file or cannot be read.
// Without crc it is only looked for.
bool PlainFileCrc32(HANDLE folder, const QString &relativePath, std::uint32_t *crc);
