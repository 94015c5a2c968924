/*
 * Checks CopyFilePlain, which copies a file named in Windows form and returns an empty string on
 * success or the error text. Rows named single call pass a pauseMs of -1 or 0, and block rows pass
 * 1; SetKernelCopyEnabled sends blocks through the kernel or through a buffer, and cleanup turns
 * the kernel back on after each row. The copy is written under a partial name next to the target,
 * where an optional completion sees it before it takes the target's place. The tests check that
 * content and modification time arrive, that read-only and leftover files are replaced, and that
 * failures leave the target as it was with no partial file.
 */
#include "foundation/crc32.h"
#include "foundation/errortext.h"
#include "foundation/filecopy.h"
#include "foundation/partialfile.h"
#include "foundation/paths.h"
#include "platform/win32.h"

#include "support/filetimes.h"
#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/smalldisk.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

// One mebibyte, the size the rows call one block.
constexpr int kMiB = 1048576;
constexpr time_t kSourceTime = 1600000000;

// Byte i is i*7 mod 251; for example, byte 36 is 252 mod 251 = 1. Since 251 is prime, the pattern
// never repeats in step with a power-of-two block, so a block written at a wrong offset or twice
// shows up in the comparison.
QByteArray Content(int size)
{
    QByteArray content(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        content[i] = char(i * 7 % 251);
    return content;
}

// Files of this process cannot grow beyond the limit while it lives: writes
// fail with EFBIG, as they would on a full disk.
class FileSizeLimit
{
public:
    // Saves the old limit and the SIGXFSZ handler, then ignores SIGXFSZ, so a write past the limit
    // fails with EFBIG instead of ending the process. The hard limit is kept, so lowering only the
    // soft one needs no privilege.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and the handler, so later rows and the reads after the copy are not cut
    // short.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // Not copyable, so the saved state is restored only once.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

class TestFileCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copiesContentAndTime_data();
    void copiesContentAndTime();
    void replacesReadOnlyTarget_data();
    void replacesReadOnlyTarget();
    void replacesPartialCopyOfKilledRun_data();
    void replacesPartialCopyOfKilledRun();
    void passesOverTakenPartialNames_data();
    void passesOverTakenPartialNames();
    void partialNames_data();
    void partialNames();
    void copiesBetweenLongPaths_data();
    void copiesBetweenLongPaths();

    void missingSource_data();
    void missingSource();
    void missingTargetFolder_data();
    void missingTargetFolder();
    void targetThatCannotBeDeleted_data();
    void targetThatCannotBeDeleted();
    void pathTooLong_data();
    void pathTooLong();
    void writeFailureLeavesNoTarget_data();
    void writeFailureLeavesNoTarget();
    void fullDiskLeavesNoTarget_data();
    void fullDiskLeavesNoTarget();
    void completionSeesTheWholeCopy_data();
    void completionSeesTheWholeCopy();

private:
    QString hostPath(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    // The same file in the Windows form that CopyFilePlain takes.
    QString windowsPath(const QString &name) const { return WindowsPath(hostPath(name)); }
    // Every file of the test folder: a copy leaves nothing of its own behind.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    void writeSource(const QByteArray &content);
    void addModes();

    // Recreated by init before each row, so every row sees only the files it writes.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestFileCopy::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Rows that copy in blocks run once inside the kernel and once through the buffer.
void TestFileCopy::cleanup()
{
    // Kernel copying is switched back on after every row, so a row that turned it off cannot
    // affect the next one.
    SetKernelCopyEnabled(true);
}

void TestFileCopy::writeSource(const QByteArray &content)
{
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("source.bin")), content));
    // The fixed kSourceTime lets tests check that the target takes the source's time, not the time
    // of the copy.
    SetModificationTime(hostPath(QStringLiteral("source.bin")), kSourceTime);
}

void TestFileCopy::addModes()
{
    // For rows that need no size: -1 copies in one call, 1 copies in blocks.
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("single call") << -1;
    QTest::newRow("blocks") << 1;
}

void TestFileCopy::copiesContentAndTime_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("inKernel");
    QTest::addColumn<int>("size");
    // The block sizes sit at and around kMiB: nothing, less than one block, exactly one, one byte
    // into a second, and five blocks with a short tail.
    QTest::newRow("single call, empty") << -1 << true << 0;
    QTest::newRow("single call, 5 MiB") << 0 << true << 5 * kMiB;
    const struct
    {
        const char *name;
        int size;
    } blockRows[] = {{"empty", 0}, {"small", 3000}, {"one block", kMiB}, {"one block and a byte", kMiB + 1},
                     {"5 MiB and 7 bytes", 5 * kMiB + 7}};
    for (const auto &row : blockRows) {
        QTest::addRow("blocks in the kernel, %s", row.name) << 1 << true << row.size;
        QTest::addRow("blocks through the buffer, %s", row.name) << 1 << false << row.size;
    }
}

void TestFileCopy::copiesContentAndTime()
{
    QFETCH(int, pauseMs);
    QFETCH(bool, inKernel);
    QFETCH(int, size);
    const QByteArray content = Content(size);
    writeSource(content);
    // A longer, older target shows that the copy replaces it whole; an overwrite in place would
    // leave its tail after shorter content.
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("target.bin")), "an older and longer target content"));
    SetKernelCopyEnabled(inKernel);

    QCOMPARE(
        CopyFilePlain(windowsPath(QStringLiteral("source.bin")), windowsPath(QStringLiteral("target.bin")), pauseMs),
        QString());
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("target.bin"))), content);
    QCOMPARE(ModificationTime(hostPath(QStringLiteral("target.bin"))), kSourceTime);
    // The source keeps its content and its modification time.
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("source.bin"))), content);
    QCOMPARE(ModificationTime(hostPath(QStringLiteral("source.bin"))), kSourceTime);
    QCOMPARE(files(), (QStringList{QStringLiteral("source.bin"), QStringLiteral("target.bin")}));
}

void TestFileCopy::replacesReadOnlyTarget_data()
{
    addModes();
}

void TestFileCopy::replacesReadOnlyTarget()
{
    QFETCH(int, pauseMs);
    writeSource("new");
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("target.bin")), "old"));
    // Read-only for the owner; the copy must still replace the target and return no error.
    QVERIFY(QFile::setPermissions(hostPath(QStringLiteral("target.bin")), QFile::ReadOwner));

    QCOMPARE(
        CopyFilePlain(windowsPath(QStringLiteral("source.bin")), windowsPath(QStringLiteral("target.bin")), pauseMs),
        QString());
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("target.bin"))), QByteArray("new"));
}

void TestFileCopy::replacesPartialCopyOfKilledRun_data()
{
    addModes();
}

// A killed run leaves its partial copy, read-only when the source was.
void TestFileCopy::replacesPartialCopyOfKilledRun()
{
    QFETCH(int, pauseMs);
    writeSource("new");
    const QByteArray name = "target.bin";
    // The first partial name: .wzcopy~ followed by the CRC-32 of the target's file name as eight
    // hex digits, zero-padded.
    const QString partial = QStringLiteral(".wzcopy~%1").arg(Crc32(name.constData(), std::uint64_t(name.size())), 8,
                                                             16, QLatin1Char('0'));
    QVERIFY(WriteTestFile(hostPath(partial), "half of an old cop"));
    QVERIFY(QFile::setPermissions(hostPath(partial), QFile::ReadOwner));

    QCOMPARE(
        CopyFilePlain(windowsPath(QStringLiteral("source.bin")), windowsPath(QStringLiteral("target.bin")), pauseMs),
        QString());
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("target.bin"))), QByteArray("new"));
    // The leftover partial file is gone after the copy, although it was read-only.
    QCOMPARE(files(), (QStringList{QStringLiteral("source.bin"), QStringLiteral("target.bin")}));
}

void TestFileCopy::passesOverTakenPartialNames_data()
{
    addModes();
}

// Another account made folders at the first partial names; a killed run left
// its copy at the next one.
void TestFileCopy::passesOverTakenPartialNames()
{
    QFETCH(int, pauseMs);
    writeSource("new");
    // Folders take the first partial name and its -2 form, and a leftover file takes the -3 form.
    // The copy must succeed, leave both folders and their contents in place, and remove the
    // leftover file.
    const QString partial = FileNameOf(PartialPath(windowsPath(QStringLiteral("target.bin"))));
    QVERIFY(QDir().mkpath(hostPath(partial + QLatin1String("/inside"))));
    QVERIFY(QDir().mkpath(hostPath(partial + QLatin1String("-2"))));
    QVERIFY(WriteTestFile(hostPath(partial + QLatin1String("-3")), "half of an old cop"));

    QCOMPARE(
        CopyFilePlain(windowsPath(QStringLiteral("source.bin")), windowsPath(QStringLiteral("target.bin")), pauseMs),
        QString());
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("target.bin"))), QByteArray("new"));
    QCOMPARE(files(), (QStringList{QStringLiteral("source.bin"), QStringLiteral("target.bin")}));
    QVERIFY(QFileInfo(hostPath(partial + QLatin1String("/inside"))).isDir());
    QVERIFY(QFileInfo(hostPath(partial + QLatin1String("-2"))).isDir());
}

void TestFileCopy::partialNames_data()
{
    // Numbered partial names start at -2; a -1 suffix, a leading zero, another file's partial name
    // and the file's own name are not partial names of target.bin.
    const QString first = FileNameOf(PartialPath(QStringLiteral("C:\\farm\\target.bin")));
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isPartial");
    QTest::newRow("first") << first << true;
    QTest::newRow("second") << first + QLatin1String("-2") << true;
    QTest::newRow("numbered 1") << first + QLatin1String("-1") << false;
    QTest::newRow("leading zero") << first + QLatin1String("-02") << false;
    QTest::newRow("another file's") << FileNameOf(PartialPath(QStringLiteral("C:\\farm\\other.bin"))) << false;
    QTest::newRow("the file") << QStringLiteral("target.bin") << false;
}

void TestFileCopy::partialNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isPartial);
    QCOMPARE(IsPartialNameOf(name, QStringLiteral("C:\\farm\\target.bin")), isPartial);
}

void TestFileCopy::copiesBetweenLongPaths_data()
{
    addModes();
}

void TestFileCopy::copiesBetweenLongPaths()
{
    QFETCH(int, pauseMs);
    // 50-unit components are added until the Windows path passes 300 units; both content and
    // modification time must arrive at that depth.
    QString folder = windowsPath(QStringLiteral("deep"));
    while (folder.size() < 300)
        folder += QLatin1Char('\\') + QString(50, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(HostPath(folder)));
    QVERIFY(WriteTestFile(HostPath(folder + QStringLiteral("\\source.bin")), "long"));
    SetModificationTime(HostPath(folder + QStringLiteral("\\source.bin")), kSourceTime);

    QCOMPARE(CopyFilePlain(folder + QStringLiteral("\\source.bin"), folder + QStringLiteral("\\target.bin"), pauseMs),
             QString());
    QCOMPARE(ReadTestFile(HostPath(folder + QStringLiteral("\\target.bin"))), QByteArray("long"));
    QCOMPARE(ModificationTime(HostPath(folder + QStringLiteral("\\target.bin"))), kSourceTime);
}

void TestFileCopy::missingSource_data()
{
    addModes();
}

void TestFileCopy::missingSource()
{
    QFETCH(int, pauseMs);
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("target.bin")), "old"));
    QCOMPARE(
        CopyFilePlain(windowsPath(QStringLiteral("missing.bin")), windowsPath(QStringLiteral("target.bin")), pauseMs),
        QStringLiteral("Source file does not exist."));
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("target.bin"))), QByteArray("old"));
}

void TestFileCopy::missingTargetFolder_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QString>("expected");
    // The single call returns the bare system text, while a block copy names the step that failed;
    // in both, the missing folder is not created.
    QTest::newRow("single call") << -1 << "Error 3: The path does not exist.";
    QTest::newRow("blocks") << 1 << "Unable to open output file: Error 3: The path does not exist.";
}

void TestFileCopy::missingTargetFolder()
{
    QFETCH(int, pauseMs);
    QFETCH(QString, expected);
    writeSource("data");
    QCOMPARE(CopyFilePlain(windowsPath(QStringLiteral("source.bin")),
                           windowsPath(QStringLiteral("missing\\target.bin")), pauseMs),
             expected);
    QVERIFY(!QFileInfo::exists(hostPath(QStringLiteral("missing"))));
}

void TestFileCopy::targetThatCannotBeDeleted_data()
{
    addModes();
}

void TestFileCopy::targetThatCannotBeDeleted()
{
    QFETCH(int, pauseMs);
    writeSource("new");
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("target.bin")), "old"));
    const ImmutableFile immutable(hostPath(QStringLiteral("target.bin")));
    if (!immutable.IsSet())
        QSKIP("chattr +i is not available on the temporary folder's file system");
    const QString error =
        CopyFilePlain(windowsPath(QStringLiteral("source.bin")), windowsPath(QStringLiteral("target.bin")), pauseMs);
    // A target that cannot be deleted fails the copy with the delete step and Access was denied,
    // and the old content stays with no partial copy beside it.
    QCOMPARE(error, QStringLiteral("Unable to delete file; Error 5: Access was denied."));
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("target.bin"))), QByteArray("old"));
    QCOMPARE(files(), (QStringList{QStringLiteral("source.bin"), QStringLiteral("target.bin")}));
}

void TestFileCopy::pathTooLong_data()
{
    addModes();
}

// Nothing may act on the shortened path: the target that is named by the
// first 500 units stays as it was.
void TestFileCopy::pathTooLong()
{
    QFETCH(int, pauseMs);
    writeSource("new");
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("target.bin")), "old"));
    QString folder = windowsPath(QStringLiteral("deep"));
    // The folder grows past 440 units and the name is padded so that the whole target path is
    // exactly 510 units long.
    while (folder.size() < 440)
        folder += QLatin1Char('\\') + QString(50, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(HostPath(folder)));
    const QString target = folder + QLatin1Char('\\') + QString(510 - folder.size() - 1, QLatin1Char('x'));
    const QString shortened = target.left(kMaxPathLength);
    QVERIFY(WriteTestFile(HostPath(shortened), "old"));

    // The too-long path fails the same way as a target and as a source: PathTooLongText followed
    // by a period.
    QCOMPARE(CopyFilePlain(windowsPath(QStringLiteral("source.bin")), target, pauseMs),
             PathTooLongText() + QLatin1Char('.'));
    QCOMPARE(CopyFilePlain(target, windowsPath(QStringLiteral("target.bin")), pauseMs),
             PathTooLongText() + QLatin1Char('.'));
    QCOMPARE(ReadTestFile(HostPath(shortened)), QByteArray("old"));
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("target.bin"))), QByteArray("old"));
}

void TestFileCopy::writeFailureLeavesNoTarget_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("inKernel");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("limit");
    // Each limit lies below the content size. 1000 bytes cuts a small copy short, and 1.5 MiB cuts
    // a 3 MiB copy halfway through its second block.
    QTest::newRow("single call, small") << -1 << true << 3000 << 1000;
    QTest::newRow("single call, large") << -1 << true << 3 * kMiB << kMiB + kMiB / 2;
    QTest::newRow("blocks in the kernel, small") << 1 << true << 3000 << 1000;
    QTest::newRow("blocks in the kernel, large") << 1 << true << 3 * kMiB << kMiB + kMiB / 2;
    QTest::newRow("blocks through the buffer, small") << 1 << false << 3000 << 1000;
    QTest::newRow("blocks through the buffer, large") << 1 << false << 3 * kMiB << kMiB + kMiB / 2;
}

void TestFileCopy::writeFailureLeavesNoTarget()
{
    QFETCH(int, pauseMs);
    QFETCH(bool, inKernel);
    QFETCH(int, size);
    QFETCH(int, limit);
    const QByteArray content = Content(size);
    writeSource(content);
    SetKernelCopyEnabled(inKernel);

    QString error;
    {
        // The limit lives only through the copy, so the checks after it can read and list files
        // without it.
        const FileSizeLimit fileSizeLimit(static_cast<rlim_t>(limit));
        error = CopyFilePlain(windowsPath(QStringLiteral("source.bin")), windowsPath(QStringLiteral("target.bin")),
                              pauseMs);
    }
    // EFBIG reaches the caller as the text of the Win32 code Win32ErrorFromErrno maps it to, with
    // no step prefix even in block mode.
    QCOMPARE(error, GetErrorTextW(std::int32_t(Win32ErrorFromErrno(EFBIG))).ToQString());
    // Neither a target nor a partial copy remains, and the source is unchanged.
    QCOMPARE(files(), QStringList{QStringLiteral("source.bin")});
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("source.bin"))), content);
}

void TestFileCopy::fullDiskLeavesNoTarget_data()
{
    QTest::addColumn<bool>("inKernel");
    QTest::newRow("in the kernel") << true;
    QTest::newRow("through the buffer") << false;
}

// Source and copy on one small file system, so that the kernel really copies
// from file to file until the disk is full.
void TestFileCopy::fullDiskLeavesNoTarget()
{
    QFETCH(bool, inKernel);
    const QString disk = hostPath(QStringLiteral("disk"));
    // A 4 MiB disk holds the 3 MiB source but not a second 3 MiB copy, so writing the copy runs
    // out of space.
    const SmallDisk smallDisk(disk, QStringLiteral("4m"));
    if (!smallDisk.IsMounted())
        QSKIP("mounting a small tmpfs needs root (CAP_SYS_ADMIN), so no full disk can be made here");
    const QByteArray content = Content(3 * kMiB);
    QVERIFY(WriteTestFile(disk + QLatin1String("/source.bin"), content));
    SetKernelCopyEnabled(inKernel);

    // Both paths are on the small disk and the copy runs in blocks; the error is the text for
    // ERROR_DISK_FULL.
    QCOMPARE(CopyFilePlain(WindowsPath(disk + QLatin1String("/source.bin")), WindowsPath(disk + QLatin1String("/target.bin")), 1),
             GetErrorTextW(ERROR_DISK_FULL).ToQString());
    QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("source.bin")});
    QCOMPARE(ReadTestFile(disk + QLatin1String("/source.bin")), content);
}

// A completion sees the whole copy under its temporary name, with the
// checksum read back from it, and the target takes the source's time, also
// where the completion rewrote the copy. The checksum needs no reading of its
// own that would move the copy's last-access time.
void TestFileCopy::completionSeesTheWholeCopy_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("inKernel");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("rewrite");
    for (const bool rewrite : {false, true}) {
        const char *const rewritten = rewrite ? ", rewritten" : "";
        QTest::addRow("single call%s", rewritten) << -1 << true << 3000 << rewrite;
        QTest::addRow("blocks in the kernel, empty%s", rewritten) << 1 << true << 0 << rewrite;
        QTest::addRow("blocks in the kernel, small%s", rewritten) << 1 << true << 3000 << rewrite;
        QTest::addRow("blocks through the buffer, 5 MiB and 7 bytes%s", rewritten)
            << 1 << false << 5 * kMiB + 7 << rewrite;
    }
}

void TestFileCopy::completionSeesTheWholeCopy()
{
    QFETCH(int, pauseMs);
    QFETCH(bool, inKernel);
    QFETCH(int, size);
    QFETCH(bool, rewrite);
    const QByteArray content = Content(size);
    const QByteArray rewrittenContent("rewritten by the completion");
    writeSource(content);
    SetKernelCopyEnabled(inKernel);

    TemporaryCopy seenCopy;
    QByteArray seen;
    // Records the TemporaryCopy it is given. In rewrite rows it reads the copy's file through its
    // host path, writes new content there and sets touched. It returns an empty string.
    const CopyCompletion completion = [&](TemporaryCopy &copy) {
        seenCopy = copy;
        if (rewrite) {
            // The copy sits in the test folder, so its file name after the last backslash gives
            // its host path.
            const QString copyHostPath = hostPath(copy.path.mid(copy.path.lastIndexOf(QLatin1Char('\\')) + 1));
            seen = ReadTestFile(copyHostPath);
            WriteTestFile(copyHostPath, rewrittenContent);
            copy.touched = true;
        }
        return QString();
    };
    QCOMPARE(CopyFilePlain(windowsPath(QStringLiteral("source.bin")), windowsPath(QStringLiteral("target.bin")),
                           pauseMs, completion),
             QString());
    // The checksum describes what was copied from the source, also in rewrite rows where the file
    // was changed afterwards.
    QVERIFY(seenCopy.crcRead);
    QCOMPARE(seenCopy.crc32, Crc32(content.constData(), static_cast<std::uint64_t>(content.size())));
    const QString target = hostPath(QStringLiteral("target.bin"));
    QCOMPARE(ModificationTime(target), kSourceTime);
    QCOMPARE(AccessTime(target), kSourceTime);
    QCOMPARE(ReadTestFile(target), rewrite ? rewrittenContent : content);
    // The completion read the whole source content from the copy before rewriting it.
    if (rewrite)
        QCOMPARE(seen, content);
    QCOMPARE(files(), (QStringList{QStringLiteral("source.bin"), QStringLiteral("target.bin")}));
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
