/*
 * Computes CRC-32 checksums in two ways: a table-driven loop whose table is built on first use,
 * and libdeflate's routine, which the running-value, whole-buffer and file checksums use. A
 * running value starts at all ones and is complemented at the end, and Crc32Update keeps that
 * convention by complementing around libdeflate. File checksums read the opened descriptor in 1
 * MiB blocks and close it whether or not the reading succeeds.
 */
#include "foundation/crc32.h"

#include "foundation/fileops.h"
#include "platform/win32.h"

#include <libdeflate.h>

#include <cerrno>
#include <memory>

namespace {

std::uint32_t crcTable[256];
// Crc32TableUpdate checks this flag before each use and builds the table when it is still false.
bool crcTableReady = false;

std::uint32_t Reflect(std::uint32_t value, int bits)
{
    std::uint32_t reflected = 0;
    // Mirrors the low bits of value; with bits 8, 0x01 becomes 0x80 and 0x03 becomes 0xC0.
    for (int i = 0; i < bits; ++i) {
        if (value & (1u << i))
            reflected |= 1u << (bits - 1 - i);
    }
    return reflected;
}

} // namespace

void Crc32BuildTable()
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Each entry is computed most significant bit first on the mirrored index and then
        // mirrored back, which gives the table for the least-significant-first byte loop in
        // Crc32TableUpdate.
        std::uint32_t reg = Reflect(i, 8) << 24;
        for (int step = 0; step < 8; ++step)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
        crcTable[i] = Reflect(reg, 32);
    }
    crcTableReady = true;
}

void Crc32TableUpdate(std::uint32_t &crc, const void *data, std::uint64_t size)
{
    if (!crcTableReady)
        Crc32BuildTable();
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::uint32_t value = crc;
    // The low byte of the running value is combined with the next data byte to pick an entry, and
    // the rest shifts down by 8. No complementing happens here; the caller's value is taken and
    // returned as it is.
    for (; size > 0; --size, ++bytes)
        value = (value >> 8) ^ crcTable[(value ^ *bytes) & 0xFFu];
    crc = value;
}

// libdeflate keeps the running value complemented, and answers a null buffer
// with its start value instead of leaving the running value alone.
void Crc32Update(std::uint32_t &crc, const void *data, std::uint64_t size)
{
    static_assert(sizeof(std::size_t) >= sizeof(std::uint64_t), "a buffer size must fit into size_t");
    if (size == 0)
        return;
    crc = ~libdeflate_crc32(~crc, data, static_cast<std::size_t>(size));
}

std::uint32_t Crc32(const void *data, std::uint64_t size)
{
    // For empty input crc stays 0xFFFFFFFF, so the result is 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    Crc32Update(crc, data, size);
    return ~crc;
}

// Straight through the descriptor: a file class would add calls of its own
// for every file.
bool DescriptorCrc32(int fd, std::int64_t size, char *buffer, unsigned int bufferSize, std::uint32_t *crc)
{
    std::uint32_t running = 0xFFFFFFFFu;
    std::int64_t read = 0;
    int count = 0;
    // The loop ends when the bytes read equal size, at end of file (0), or on a read error
    // (negative).
    while (read != size && (count = _read(fd, buffer, bufferSize)) > 0) {
        Crc32Update(running, buffer, static_cast<std::uint64_t>(count));
        read += count;
    }
    // A negative count comes only from a failed _read; errno is turned into the last error so that
    // callers read the failure in the Windows way.
    if (count < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    *crc = ~running;
    return true;
}

namespace {

// The size that the file had when it was opened tells where its end is.
bool OpenedFileCrc32(int fd, std::int64_t size, std::uint32_t *crc)
{
    constexpr unsigned int kBlockSize = 1 << 20;
    // A null crc skips the reading, so the call only tells whether the file could be opened.
    const bool read =
        !crc || DescriptorCrc32(fd, size, std::unique_ptr<char[]>(new char[kBlockSize]).get(), kBlockSize, crc);
    _close(fd);
    return read;
}

} // namespace

bool FileCrc32(const QString &path, std::uint32_t *crc)
{
    std::int64_t size = 0;
    const int fd = OpenFileToRead(path, nullptr, &size);
    return fd >= 0 && OpenedFileCrc32(fd, size, crc);
}

bool PlainFileCrc32(HANDLE folder, const QString &relativePath, std::uint32_t *crc)
{
    std::int64_t size = 0;
    // Works like FileCrc32, but the path is opened relative to the given folder handle.
    const int fd = OpenPlainFileToRead(folder, relativePath, &size);
    return fd >= 0 && OpenedFileCrc32(fd, size, crc);
}
