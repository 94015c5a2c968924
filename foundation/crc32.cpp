#include "foundation/crc32.h"

#include "foundation/fileops.h"

#include <QFile>

namespace {

// crcTables[0] is the byte-wise table; table k advances a byte that lies k
// bytes further back, so that sixteen bytes are folded in per step.
constexpr int kSliceCount = 16;
using CrcTables = std::uint32_t[kSliceCount][256];
CrcTables crcTables;
bool crcTableReady = false;

std::uint32_t Reflect(std::uint32_t value, int bits)
{
    std::uint32_t reflected = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & (1u << i))
            reflected |= 1u << (bits - 1 - i);
    }
    return reflected;
}

// Assembled byte by byte, so that the result does not depend on the host's byte order.
std::uint32_t LittleEndianWord(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

// The contribution of four bytes whose last one lies `distance` bytes before the end of the step.
std::uint32_t FoldWord(const CrcTables &t, int distance, std::uint32_t word)
{
    return t[distance + 3][word & 0xFFu] ^ t[distance + 2][(word >> 8) & 0xFFu]
           ^ t[distance + 1][(word >> 16) & 0xFFu] ^ t[distance][word >> 24];
}

} // namespace

void Crc32BuildTable()
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t reg = Reflect(i, 8) << 24;
        for (int step = 0; step < 8; ++step)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
        crcTables[0][i] = Reflect(reg, 32);
    }
    for (int slice = 1; slice < kSliceCount; ++slice) {
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t previous = crcTables[slice - 1][i];
            crcTables[slice][i] = (previous >> 8) ^ crcTables[0][previous & 0xFFu];
        }
    }
    crcTableReady = true;
}

void Crc32Update(std::uint32_t &crc, const void *data, std::uint64_t size)
{
    if (!crcTableReady)
        Crc32BuildTable();
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::uint32_t value = crc;
    for (; size >= kSliceCount; size -= kSliceCount, bytes += kSliceCount) {
        value = FoldWord(crcTables, 12, value ^ LittleEndianWord(bytes))
                ^ FoldWord(crcTables, 8, LittleEndianWord(bytes + 4))
                ^ FoldWord(crcTables, 4, LittleEndianWord(bytes + 8))
                ^ FoldWord(crcTables, 0, LittleEndianWord(bytes + 12));
    }
    for (; size > 0; --size, ++bytes)
        value = (value >> 8) ^ crcTables[0][(value ^ *bytes) & 0xFFu];
    crc = value;
}

std::uint32_t Crc32(const void *data, std::uint64_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    Crc32Update(crc, data, size);
    return ~crc;
}

bool FileCrc32(const QString &path, std::uint32_t *crc)
{
    QFile file;
    if (!OpenFile(file, path, FileOpening::Read))
        return false;
    constexpr qint64 kBlockSize = 1 << 20;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    std::uint32_t running = 0xFFFFFFFFu;
    for (;;) {
        const qint64 count = file.read(block.data(), kBlockSize);
        if (count < 0)
            return false;
        if (count == 0)
            break;
        Crc32Update(running, block.constData(), static_cast<std::uint64_t>(count));
    }
    *crc = ~running;
    return true;
}
