#include "foundation/crc32.h"

#include "platform/hostpath.h"

#include <QFile>

namespace {

// crcTables[0] is the byte-wise table; table k advances a byte that lies k
// bytes further back, so that eight bytes are folded in per step.
constexpr int kSliceCount = 8;
std::uint32_t crcTables[kSliceCount][256];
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
    const auto &t = crcTables;
    std::uint32_t value = crc;
    for (; size >= 8; size -= 8, bytes += 8) {
        const std::uint32_t low = value ^ LittleEndianWord(bytes);
        const std::uint32_t high = LittleEndianWord(bytes + 4);
        value = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24]
                ^ t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
    }
    for (; size > 0; --size, ++bytes)
        value = (value >> 8) ^ t[0][(value ^ *bytes) & 0xFFu];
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
    QFile file(HostPath(path));
    if (!file.open(QIODevice::ReadOnly))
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
