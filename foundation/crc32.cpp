#include "foundation/crc32.h"

#include "platform/hostpath.h"

#include <QFile>

namespace {

std::uint32_t crcTable[256];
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

} // namespace

void Crc32BuildTable()
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t reg = Reflect(i, 8) << 24;
        for (int step = 0; step < 8; ++step)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
        crcTable[i] = Reflect(reg, 32);
    }
    crcTableReady = true;
}

void Crc32Update(std::uint32_t &crc, const void *data, std::uint64_t size)
{
    if (!crcTableReady)
        Crc32BuildTable();
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (std::uint64_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ crcTable[(crc ^ bytes[i]) & 0xFFu];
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
