/*
 * Tests CopyFileBlock, which copies at most one block from one descriptor to another, with the
 * kernel copy switched on and off through SetKernelCopyEnabled. CopyAll calls it over and over
 * with a kBlock buffer and records each count until a short one, so each test can compare both the
 * counts and the bytes that reached the target. Streams are unbuffered, so the descriptors that
 * CopyFileBlock uses see exactly what the stream calls do. Each test function gets a fresh
 * temporary folder from init, and cleanup turns the kernel copy back on so that one row's setting
 * never carries into the next.
 */
#include "platform/streamcopy.h"

#include "support/packagebuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The most each CopyFileBlock call may move; a count equal to it means the input may hold more.
constexpr std::size_t kBlock = 65536;

struct StreamCloser
{
    void operator()(std::FILE *stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// With _IONBF no bytes wait in a stdio buffer, so the descriptor's offset and content match the
// stream's; a null stream from a failed open passes through for the caller's QVERIFY.
Stream Unbuffered(std::FILE *stream)
{
    if (stream)
        std::setvbuf(stream, nullptr, _IONBF, 0);
    return Stream(stream);
}

Stream Open(const QString &path, const char *mode)
{
    return Unbuffered(std::fopen(QFile::encodeName(path).constData(), mode));
}

QByteArray Content(int size)
{
    QByteArray content(size, Qt::Uninitialized);
    // The pattern repeats every 253 bytes, and 65536 % 253 is 9, so consecutive blocks differ and
    // a repeated or reordered block changes the target.
    for (int i = 0; i < size; ++i)
        content[i] = char(i * 13 % 253);
    return content;
}

// Every count the copy gives until the end of the input.
QList<qint64> CopyAll(std::FILE *input, std::FILE *output)
{
    std::vector<char> buffer(kBlock);
    QList<qint64> counts;
    for (;;) {
        const std::int64_t count = CopyFileBlock(::fileno(input), ::fileno(output), buffer.data(), kBlock);
        counts.append(count);
        // A short count ends the loop, and so do 0 and -1: a 65537-byte input gives {65536, 1},
        // while exactly 65536 bytes need a further call that returns 0.
        if (count < static_cast<std::int64_t>(kBlock))
            return counts;
    }
}

} // namespace

// Both ways of copying, inside the kernel and through the buffer, give the
// same blocks and the same bytes; sources the kernel cannot copy from go
// through the buffer.
class TestStreamCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blocksEndOnlyAtTheEnd_data();
    void blocksEndOnlyAtTheEnd();
    void sourceWithoutKernelCopy_data();
    void sourceWithoutKernelCopy();
    void unwritableOutputFails_data();
    void unwritableOutputFails();

private:
    void addWays();
    QString path(const QString &name) const { return m_dir->filePath(name); }

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestStreamCopy::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestStreamCopy::cleanup()
{
    SetKernelCopyEnabled(true);
}

void TestStreamCopy::addWays()
{
    QTest::addColumn<bool>("inKernel");
    QTest::newRow("in the kernel") << true;
    QTest::newRow("through the buffer") << false;
}

void TestStreamCopy::blocksEndOnlyAtTheEnd_data()
{
    QTest::addColumn<bool>("inKernel");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<qint64>>("counts");
    const qint64 block = kBlock;
    // Each case lists the counts CopyAll must return, for example 163840 bytes (2.5 blocks) give
    // 65536, 65536, 32768.
    const struct
    {
        const char *name;
        int size;
        QList<qint64> counts;
    } cases[] = {
        {"empty", 0, {0}},
        {"one byte", 1, {1}},
        {"a byte short of a block", int(block) - 1, {block - 1}},
        {"one block", int(block), {block, 0}},
        {"a block and a byte", int(block) + 1, {block, 1}},
        {"two and a half blocks", int(block) * 5 / 2, {block, block, block / 2}},
    };
    // Every size runs both ways, so the two ways must agree block for block.
    for (const auto &row : cases) {
        QTest::addRow("in the kernel, %s", row.name) << true << row.size << row.counts;
        QTest::addRow("through the buffer, %s", row.name) << false << row.size << row.counts;
    }
}

void TestStreamCopy::blocksEndOnlyAtTheEnd()
{
    QFETCH(bool, inKernel);
    QFETCH(int, size);
    QFETCH(QList<qint64>, counts);
    const QByteArray content = Content(size);
    QVERIFY(WriteTestFile(path(QStringLiteral("source")), content));
    SetKernelCopyEnabled(inKernel);

    const Stream input = Open(path(QStringLiteral("source")), "rb");
    Stream output = Open(path(QStringLiteral("target")), "wb");
    QVERIFY(input && output);
    QCOMPARE(CopyAll(input.get(), output.get()), counts);
    // Closes the target before reading it back.
    output.reset();
    QCOMPARE(ReadTestFile(path(QStringLiteral("target"))), content);
}

void TestStreamCopy::sourceWithoutKernelCopy_data()
{
    addWays();
}

// A pipe cannot be copied from inside the kernel at all; a file of /proc
// reports its size as 0, and depending on the kernel the kernel copy refuses
// it or moves nothing of it.
void TestStreamCopy::sourceWithoutKernelCopy()
{
    QFETCH(bool, inKernel);
    SetKernelCopyEnabled(inKernel);

    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    // 3000 bytes are under one block, so the pipe gives a single short count; closing the write
    // end lets the read side reach its end.
    const QByteArray piped = Content(3000);
    QCOMPARE(::write(ends[1], piped.constData(), std::size_t(piped.size())), ssize_t(piped.size()));
    ::close(ends[1]);
    const Stream pipe = Unbuffered(::fdopen(ends[0], "rb"));
    Stream output = Open(path(QStringLiteral("from pipe")), "wb");
    QVERIFY(pipe && output);
    QCOMPARE(CopyAll(pipe.get(), output.get()), QList<qint64>{piped.size()});
    output.reset();
    QCOMPARE(ReadTestFile(path(QStringLiteral("from pipe"))), piped);

    const QString procFile = QStringLiteral("/proc/version");
    const Stream proc = Open(procFile, "rb");
    output = Open(path(QStringLiteral("from proc")), "wb");
    if (!proc)
        QSKIP("/proc is not mounted");
    QVERIFY(output);
    // Only the copied bytes are checked, because the counts a /proc file yields are not fixed.
    CopyAll(proc.get(), output.get());
    output.reset();
    const QByteArray expected = ReadTestFile(procFile);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ReadTestFile(path(QStringLiteral("from proc"))), expected);
}

void TestStreamCopy::unwritableOutputFails_data()
{
    addWays();
}

void TestStreamCopy::unwritableOutputFails()
{
    QFETCH(bool, inKernel);
    SetKernelCopyEnabled(inKernel);
    QVERIFY(WriteTestFile(path(QStringLiteral("source")), Content(100)));
    QVERIFY(WriteTestFile(path(QStringLiteral("target")), "kept"));
    const Stream input = Open(path(QStringLiteral("source")), "rb");
    // Opened read-only, so writing to its descriptor fails with EBADF and the target keeps "kept".
    const Stream output = Open(path(QStringLiteral("target")), "rb");
    QVERIFY(input && output);

    std::vector<char> buffer(kBlock);
    // Cleared first so that a stale EBADF cannot pass the check.
    errno = 0;
    QCOMPARE(CopyFileBlock(::fileno(input.get()), ::fileno(output.get()), buffer.data(), kBlock), std::int64_t(-1));
    QCOMPARE(errno, EBADF);
    QCOMPARE(ReadTestFile(path(QStringLiteral("target"))), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestStreamCopy)
#include "tst_streamcopy.moc"
