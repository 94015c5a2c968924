#include "foundation/crc32.h"

#include <QLibrary>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>

namespace {

std::uint32_t Crc32Of(const QByteArray &bytes)
{
    return Crc32(bytes.constData(), static_cast<std::uint64_t>(bytes.size()));
}

QByteArray RandomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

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
    void manyBytesPerStepEqualsByteWise_data();
    void manyBytesPerStepEqualsByteWise();
    void matchesZlib();
    void fileCrcReadsEveryBlock_data();
    void fileCrcReadsEveryBlock();
    void fileCrcFailsOnMissingFile();
};

void TestCrc32::knownValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("crc");
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("abc") << QByteArray("abc") << 0x352441C2u;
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
    QTest::newRow("128") << 128 << 0xEDB88320u;
    QTest::newRow("255") << 255 << 0x2D02EF8Du;
}

void TestCrc32::tableEntries()
{
    QFETCH(int, index);
    QFETCH(uint, entry);
    // From a running value of 0, one step over byte i gives exactly table[i].
    const unsigned char byte = static_cast<unsigned char>(index);
    std::uint32_t crc = 0;
    Crc32Update(crc, &byte, 1);
    QCOMPARE(uint(crc), entry);
}

void TestCrc32::updateInPiecesEqualsWhole()
{
    const QByteArray bytes = RandomBytes(10000, 7);
    std::uint32_t running = 0xFFFFFFFFu;
    for (int start = 0; start < bytes.size(); start += 333) {
        const QByteArray piece = bytes.mid(start, 333);
        Crc32Update(running, piece.constData(), static_cast<std::uint64_t>(piece.size()));
    }
    QCOMPARE(uint(~running), uint(Crc32Of(bytes)));
}

void TestCrc32::manyBytesPerStepEqualsByteWise_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    for (const int size : {1, 7, 8, 15, 16, 17, 31, 32, 33, 1000, 65539}) {
        for (const int offset : {0, 1, 3, 7})
            QTest::addRow("size %d at offset %d", size, offset) << offset << size;
    }
}

void TestCrc32::manyBytesPerStepEqualsByteWise()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    const QByteArray bytes = RandomBytes(offset + size, quint32(offset * 100003 + size));
    const char *start = bytes.constData() + offset;

    // Fed one byte at a time, every step is a single lookup in the byte-wise table.
    std::uint32_t byteWise = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i)
        Crc32Update(byteWise, start + i, 1);

    QCOMPARE(uint(Crc32(start, std::uint64_t(size))), uint(~byteWise));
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
    QTest::newRow("exactly one block") << (1 << 20);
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

    std::uint32_t crc = 0xDEADBEEFu;
    QVERIFY(FileCrc32(path, &crc));
    QCOMPARE(uint(crc), uint(Crc32Of(bytes)));
}

void TestCrc32::fileCrcFailsOnMissingFile()
{
    QTemporaryDir dir;
    std::uint32_t crc = 0;
    QVERIFY(!FileCrc32(dir.filePath(QStringLiteral("missing.bin")), &crc));
}

QTEST_GUILESS_MAIN(TestCrc32)
#include "tst_crc32.moc"
