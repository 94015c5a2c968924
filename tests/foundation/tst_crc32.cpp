/*
 * Checks the CRC-32 routines against fixed values, a byte-wise table reference and zlib. Crc32
 * gives the finished checksum, starting from all ones and complemented at the end. Crc32Update and
 * Crc32TableUpdate carry a raw running value, so callers add the start value and final complement
 * themselves. FileCrc32 must match a checksum computed in memory, including for a sparse file
 * larger than 4 GiB. For that file the expected value is built by jumping over the zero holes with
 * a precomputed linear step instead of hashing gigabytes.
 */
#include "foundation/crc32.h"

#include <QLibrary>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>

namespace {

// This is one MiB, 1,048,576 bytes, used both as a test size and as the block of zeros for the
// jump step.
constexpr int kMiB = 1 << 20;

std::uint32_t Crc32Of(const QByteArray &bytes)
{
    return Crc32(bytes.constData(), static_cast<std::uint64_t>(bytes.size()));
}

QByteArray RandomBytes(int size, quint32 seed)
{
    // The fixed seed makes every row's bytes reproducible.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// The reference: one lookup per byte in the byte-wise table.
std::uint32_t TableCrc(std::uint32_t running, const void *data, int size)
{
    // The update works on the copy held in the parameter, with no start value or complement added,
    // so it can be chained from any running value.
    Crc32TableUpdate(running, data, std::uint64_t(size));
    return running;
}

// The running value after a run of zeros is linear in the running value before
// it, so the table reference crosses a gigabyte of zeros in 32 table runs over
// one block and one matrix step per block.
class ZeroBlockStep
{
public:
    ZeroBlockStep()
    {
        const QByteArray zeros(kMiB, '\0');
        for (int bit = 0; bit < 32; ++bit)
            m_columns[bit] = TableCrc(1u << bit, zeros.constData(), kMiB);
    }

    std::uint32_t Apply(std::uint32_t running, std::uint64_t blocks) const
    {
        // Each pass crosses one MiB of zeros, so a 4 GiB hole costs 4096 passes of 32 bit tests.
        for (; blocks > 0; --blocks) {
            std::uint32_t next = 0;
            for (int bit = 0; bit < 32; ++bit) {
                if (running & (1u << bit))
                    next ^= m_columns[bit];
            }
            running = next;
        }
        return running;
    }

private:
    std::uint32_t m_columns[32];
};

// zlib's crc32() from the library that Qt itself loads; declared here so the
// test needs neither its header nor a link against it.
using ZlibCrc32 = unsigned long (*)(unsigned long crc, const unsigned char *buffer, unsigned int length);

} // namespace

class TestCrc32 : public QObject
{
    Q_OBJECT

private slots:
    void knownValues_data();
    void knownValues();
    void tableEntries_data();
    void tableEntries();
    void updateInPiecesEqualsWhole();
    void fastEqualsTable_data();
    void fastEqualsTable();
    void nothingLeavesRunningValue();
    void matchesZlib();
    void fileCrcReadsEveryBlock_data();
    void fileCrcReadsEveryBlock();
    void fileCrcOfSparseFileBeyond4GiB();
    void fileCrcFailsOnMissingFile();
};

void TestCrc32::knownValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("crc");
    // For empty input the start value and final complement cancel, giving 0.
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("abc") << QByteArray("abc") << 0x352441C2u;
    // This is the standard check value of CRC-32 over "123456789".
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0xD202EF8Du;
}

void TestCrc32::knownValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(uint, crc);
    QCOMPARE(uint(Crc32Of(bytes)), crc);
}

void TestCrc32::tableEntries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("entry");
    QTest::newRow("0") << 0 << 0x00000000u;
    QTest::newRow("1") << 1 << 0x77073096u;
    // Index 128 has only the top input bit set, so its entry is the reflected polynomial itself.
    QTest::newRow("128") << 128 << 0xEDB88320u;
    QTest::newRow("255") << 255 << 0x2D02EF8Du;
}

void TestCrc32::tableEntries()
{
    QFETCH(int, index);
    QFETCH(uint, entry);
    // From a running value of 0, one step over byte i gives exactly table[i].
    const unsigned char byte = static_cast<unsigned char>(index);
    QCOMPARE(uint(TableCrc(0, &byte, 1)), entry);
}

void TestCrc32::updateInPiecesEqualsWhole()
{
    const QByteArray bytes = RandomBytes(10000, 7);
    std::uint32_t running = 0xFFFFFFFFu;
    // Pieces of 333 bytes end at odd offsets, with a last piece of 10 bytes. The sum over pieces,
    // complemented once at the end, must equal the one-shot result.
    for (int start = 0; start < bytes.size(); start += 333) {
        const QByteArray piece = bytes.mid(start, 333);
        Crc32Update(running, piece.constData(), static_cast<std::uint64_t>(piece.size()));
    }
    QCOMPARE(uint(~running), uint(Crc32Of(bytes)));
}

void TestCrc32::fastEqualsTable_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    // These sizes sit on both sides of powers of two up to a MiB, and the offsets misalign the
    // start. Together they cover the splits between wide and byte-wise processing.
    const int sizes[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257,
                         4095, 4096, 4097, 65535, 65536, 65537, kMiB - 1, kMiB, kMiB + 3};
    for (const int size : sizes) {
        for (const int offset : {0, 1, 3, 7, 8, 15})
            QTest::addRow("size %d at offset %d", size, offset) << offset << size;
    }
}

// Also from a running value that is no start value, as for the later blocks of a file.
void TestCrc32::fastEqualsTable()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    // The seed mixes offset and size so that each row gets different bytes.
    const QByteArray bytes = RandomBytes(offset + size, quint32(offset * 100003 + size));
    const char *start = bytes.constData() + offset;

    QCOMPARE(uint(Crc32(start, std::uint64_t(size))), uint(~TableCrc(0xFFFFFFFFu, start, size)));
    std::uint32_t running = 0x12345678u;
    Crc32Update(running, start, std::uint64_t(size));
    QCOMPARE(uint(running), uint(TableCrc(0x12345678u, start, size)));
}

void TestCrc32::nothingLeavesRunningValue()
{
    std::uint32_t running = 0x12345678u;
    Crc32Update(running, nullptr, 0);
    QCOMPARE(uint(running), 0x12345678u);
}

void TestCrc32::matchesZlib()
{
    QLibrary zlib(QStringLiteral("z"), 1);
    const auto zlibCrc32 = reinterpret_cast<ZlibCrc32>(zlib.resolve("crc32"));
    if (!zlibCrc32)
        QSKIP("zlib is not available to compare with");
    for (const int size : {1, 2, 3, 255, 256, 4096, 65537}) {
        const QByteArray bytes = RandomBytes(size, quint32(size));
        const auto expected = zlibCrc32(0, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                        static_cast<unsigned int>(bytes.size()));
        QCOMPARE(uint(Crc32Of(bytes)), uint(expected));
    }
}

void TestCrc32::fileCrcReadsEveryBlock_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("small") << 100;
    QTest::newRow("exactly one block") << kMiB;
    QTest::newRow("several blocks and a rest") << (5 << 19) + 7;
}

void TestCrc32::fileCrcReadsEveryBlock()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QByteArray bytes = RandomBytes(size, 11);
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(size));
    file.close();

    // The odd preset catches a result that is never written, such as for the empty file, whose
    // checksum must be 0.
    std::uint32_t crc = 0xDEADBEEFu;
    QVERIFY(FileCrc32(path, &crc));
    QCOMPARE(uint(crc), uint(Crc32Of(bytes)));
}

// A size beyond 32 bits, with data on both sides of the 4 GiB mark; the holes
// read as zeros and take no disk space.
void TestCrc32::fileCrcOfSparseFileBeyond4GiB()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.bin"));
    const std::uint64_t fourGiB = std::uint64_t(1) << 32;
    // The middle piece starts 7 bytes below 4 GiB and ends 9 bytes above it, which makes the file
    // 4 GiB + 5 MiB + 14 bytes long.
    const QList<QPair<std::uint64_t, QByteArray>> pieces = {
        {0, RandomBytes(1000, 1)},
        {fourGiB - 7, RandomBytes(16, 2)},
        {fourGiB + 5 * std::uint64_t(kMiB) + 11, RandomBytes(3, 3)},
    };
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const auto &piece : pieces) {
        QVERIFY(file.seek(qint64(piece.first)));
        QCOMPARE(file.write(piece.second), qint64(piece.second.size()));
    }
    file.close();

    const ZeroBlockStep zeroBlocks;
    const QByteArray zeros(kMiB, '\0');
    std::uint32_t expected = 0xFFFFFFFFu;
    std::uint64_t position = 0;
    for (const auto &piece : pieces) {
        // For the middle piece the gap is 4 GiB − 1007 bytes: 4095 whole blocks and then 1,047,569
        // bytes of zeros. For the last piece it is 5 MiB + 2 bytes: 5 blocks and 2 bytes.
        const std::uint64_t gap = piece.first - position;
        expected = zeroBlocks.Apply(expected, gap / kMiB);
        expected = TableCrc(expected, zeros.constData(), int(gap % kMiB));
        expected = TableCrc(expected, piece.second.constData(), piece.second.size());
        position = piece.first + std::uint64_t(piece.second.size());
    }

    std::uint32_t crc = 0;
    QVERIFY(FileCrc32(path, &crc));
    // The expected value is a raw running value, so it is complemented to compare with the
    // finished checksum.
    QCOMPARE(uint(crc), uint(~expected));
}

void TestCrc32::fileCrcFailsOnMissingFile()
{
    QTemporaryDir dir;
    std::uint32_t crc = 0;
    QVERIFY(!FileCrc32(dir.filePath(QStringLiteral("missing.bin")), &crc));
}

QTEST_GUILESS_MAIN(TestCrc32)
#include "tst_crc32.moc"
