/*
 * Exercises the file helpers that take Windows-form paths, while the test itself runs on a POSIX
 * host and checks each helper's result, and its GetLastError code, against the real file system.
 * init gives every test a fresh temporary folder holding the seven-byte file.txt and an empty
 * "folder". hostPath and windowsPath name the same entry in the host and Windows forms, and
 * deepPath builds real nested folders so that a path of an exact length exists. Failing helpers
 * are checked for their error code right after the call, and the long-path tests put the length
 * limit at 500 units, not counting the long-path prefix.
 */
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "platform/win32.h"

#include "support/filetimes.h"
#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Extended attribute that removeFileRemovesStream writes directly to stand in for the file's
// Zone.Identifier stream, which the helpers then reach as "file.txt:Zone.Identifier".
const char *const kZoneStream = "user.DosStream.Zone.Identifier:$DATA";

// The return value of ::stat is ignored, so a failed call yields a zero-filled record.
struct stat StatusOf(const QString &hostPath)
{
    struct stat info {};
    ::stat(QFile::encodeName(hostPath).constData(), &info);
    return info;
}

// Counting the entries of /proc/self/fd before and after a call shows whether that call left a
// descriptor open.
int OpenDescriptorCount()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

} // namespace

class TestFileOps : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void existence_data();
    void existence();
    void existenceOfShortPaths();

    void createFolderPathMakesDeepTree();
    void createFolderPathLeavesShortPathsAlone();
    void createFolderPathFailsBelowFile();

    void removeFile_data();
    void removeFile();
    void removeFileThatCannotBeDeleted();
    void removeFileRemovesStream();
    void readOnlyBitThatStaysGivesItsReason();
    void openFileClosesWhatItCannotTake();

    void removeEmptyFolder();

    void timeAndSizeOfFile();
    void timeAndSizeOfFolderOrMissingFile_data();
    void timeAndSizeOfFolderOrMissingFile();
    void setFileTimes();

    void appendLineToFile();
    void appendLineCutsLongText();
    void appendLineToMissingFolder();

    void longPathReachesFile();
    void pathTooLongIsRefused_data();
    void pathTooLongIsRefused();
    void pathOf500UnitsWithoutPrefixIsServed_data();
    void pathOf500UnitsWithoutPrefixIsServed();

private:
    // Both forms are derived from the same temporary folder, so a test can create an entry with Qt
    // and hand the same entry to a helper in Windows form.
    QString hostPath(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    QString windowsPath(const QString &name) const { return WindowsPath(hostPath(name)); }
    // A real folder deep enough that the Windows form of path + name has the given length.
    QString deepPath(int length, const QString &name) const;

    QScopedPointer<QTemporaryDir> m_dir;
};

// Runs before every test function and every data row, so each case starts from a new temporary
// folder with the same two entries.
void TestFileOps::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("file.txt")), "content"));
    QVERIFY(QDir().mkpath(hostPath(QStringLiteral("folder"))));
}

// Each loop round adds a backslash and 50 'd's, 51 units in all. The loop stops once the rest,
// less the name, is at most 60 units, so the leaf's filler of 'f's is between 9 and 59 units
// whenever the loop ran at least once. The result is folder + 1 + filler + name, which adds up to
// exactly length. Only the folders are created, not the leaf itself.
QString TestFileOps::deepPath(int length, const QString &name) const
{
    QString folder = windowsPath(QStringLiteral("deep"));
    while (length - folder.size() > 60 + name.size())
        folder += QLatin1Char('\\') + QString(50, QLatin1Char('d'));
    QDir().mkpath(HostPath(folder));
    return folder + QLatin1Char('\\') + QString(length - folder.size() - 1 - name.size(), QLatin1Char('f')) + name;
}

void TestFileOps::existence_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isFolder");
    // FileExists is true only for a regular file, FolderExists only for a folder, and a trailing
    // backslash still names the folder.
    QTest::newRow("file") << "file.txt" << true << false;
    QTest::newRow("folder") << "folder" << false << true;
    QTest::newRow("folder with separator") << "folder\\" << false << true;
    QTest::newRow("missing") << "missing" << false << false;
    QTest::newRow("in missing folder") << "missing\\file.txt" << false << false;
}

void TestFileOps::existence()
{
    QFETCH(QString, name);
    QFETCH(bool, isFile);
    QFETCH(bool, isFolder);
    // The QString and CWidePath overloads of FileExists must agree in every row.
    const QString path = windowsPath(name);
    QCOMPARE(FileExists(path), isFile);
    QCOMPARE(FileExists(CWidePath(path)), isFile);
    QCOMPARE(FolderExists(path), isFolder);
}

void TestFileOps::existenceOfShortPaths()
{
    // A bare drive, an empty path and a drive root all report no folder, and the empty path
    // reports no file either.
    QVERIFY(!FolderExists(QStringLiteral("C:")));
    QVERIFY(!FolderExists(QStringLiteral("")));
    QVERIFY(!FileExists(QStringLiteral("")));
    QVERIFY(!FolderExists(QStringLiteral("C:\\")));
}

void TestFileOps::createFolderPathMakesDeepTree()
{
    // Five missing levels are made in one call, and a second call on the finished tree still
    // succeeds.
    const QString path = windowsPath(QStringLiteral("a\\b\\c\\d\\e"));
    QVERIFY(CreateFolderPath(path));
    QVERIFY(QFileInfo(hostPath(QStringLiteral("a/b/c/d/e"))).isDir());
    QVERIFY(CreateFolderPath(path));
    // A trailing backslash is accepted, and the existing a\b is reused while only x is created.
    QVERIFY(CreateFolderPath(windowsPath(QStringLiteral("a\\b\\x\\"))));
    QVERIFY(QFileInfo(hostPath(QStringLiteral("a/b/x"))).isDir());
}

void TestFileOps::createFolderPathLeavesShortPathsAlone()
{
    // Both calls return true without touching the disk, and the check on "ab" confirms that
    // nothing was created relative to the working folder.
    QVERIFY(CreateFolderPath(QStringLiteral("C:\\")));
    QVERIFY(CreateFolderPath(QStringLiteral("ab")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("ab")));
}

void TestFileOps::createFolderPathFailsBelowFile()
{
    // Any level below a regular file fails. Naming the file itself fails with
    // ERROR_ALREADY_EXISTS, because a file already holds that name.
    QVERIFY(!CreateFolderPath(windowsPath(QStringLiteral("file.txt\\sub\\deeper"))));
    QVERIFY(!CreateFolderPath(windowsPath(QStringLiteral("file.txt"))));
    QCOMPARE(GetLastError(), ERROR_ALREADY_EXISTS);
}

void TestFileOps::removeFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("file") << "file.txt" << false;
    QTest::newRow("read-only file") << "file.txt" << true;
    QTest::newRow("missing file") << "missing.txt" << false;
    QTest::newRow("in missing folder") << "missing\\file.txt" << false;
}

void TestFileOps::removeFile()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    // Leaving only the owner's read permission makes the file read-only, and RemoveFile must still
    // delete it.
    if (readOnly)
        QVERIFY(QFile::setPermissions(hostPath(name), QFile::ReadOwner));
    // An empty QString means success. A missing file, or a file in a missing folder, also counts
    // as success.
    QCOMPARE(RemoveFile(windowsPath(name)), QString());
    QVERIFY(!QFileInfo::exists(HostPath(windowsPath(name))));

    // RemoveFile on a folder returns no error text but leaves the folder in place.
    QCOMPARE(RemoveFile(windowsPath(QStringLiteral("folder"))), QString());
    QVERIFY(QFileInfo(hostPath(QStringLiteral("folder"))).isDir());
}

void TestFileOps::removeFileThatCannotBeDeleted()
{
    // The file stays immutable while this object lives, so the removal attempt below meets a real
    // refusal.
    const ImmutableFile immutable(hostPath(QStringLiteral("file.txt")));
    if (!immutable.IsSet())
        QSKIP("chattr +i is not available on the temporary folder's file system");
    // The refusal text is the fixed prefix followed by the error text for code 5.
    const QString expected = QStringLiteral("Unable to delete file; Error 5: Access was denied.");
    QCOMPARE(RemoveFile(windowsPath(QStringLiteral("file.txt"))), expected);
    QVERIFY(QFileInfo::exists(hostPath(QStringLiteral("file.txt"))));
}

void TestFileOps::removeFileRemovesStream()
{
    const QByteArray file = QFile::encodeName(hostPath(QStringLiteral("file.txt")));
    // 14 is the byte length of "[ZoneTransfer]", so the attribute is stored without a terminator.
    if (::setxattr(file.constData(), kZoneStream, "[ZoneTransfer]", 14, 0) != 0)
        QSKIP("The file system of the temporary folder keeps no user extended attributes");
    const QString stream = windowsPath(QStringLiteral("file.txt:Zone.Identifier"));
    QVERIFY(FileExists(stream));
    // Removing the stream deletes only the attribute and keeps the file. A second removal of the
    // stream, once it is gone, is not an error.
    QCOMPARE(RemoveFile(stream), QString());
    QVERIFY(::getxattr(file.constData(), kZoneStream, nullptr, 0) < 0);
    QVERIFY(!FileExists(stream));
    QVERIFY(FileExists(windowsPath(QStringLiteral("file.txt"))));
    QCOMPARE(RemoveFile(stream), QString());
}

// A read-only file below the root that shares its content with a file
// elsewhere keeps its read-only bit; the refusal names that, not the bit.
void TestFileOps::readOnlyBitThatStaysGivesItsReason()
{
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("root/new.txt")), "new"));
    // The hard link makes root/shared.txt and file.txt one file, so making file.txt read-only also
    // makes shared.txt read-only.
    QCOMPARE(::link(QFile::encodeName(hostPath(QStringLiteral("file.txt"))).constData(),
                    QFile::encodeName(hostPath(QStringLiteral("root/shared.txt"))).constData()),
             0);
    QVERIFY(QFile::setPermissions(hostPath(QStringLiteral("file.txt")), QFile::ReadOwner));
    QVERIFY(ConfineToRoot(WindowsFolder(hostPath(QStringLiteral("root")))));

    const QString shared = windowsPath(QStringLiteral("root/shared.txt"));
    QCOMPARE(RemoveFile(shared),
             QStringLiteral("Unable to delete file; ") + GetErrorTextW(ERROR_TOO_MANY_LINKS).ToQString());
    QVERIFY(!MoveIntoPlace(CWidePath(windowsPath(QStringLiteral("root/new.txt"))), CWidePath(shared)));
    // The error is captured immediately after the failed move, before EndConfinement runs, so the
    // comparison sees the move's own code.
    const DWORD moveError = GetLastError();
    EndConfinement();
    QCOMPARE(moveError, ERROR_TOO_MANY_LINKS);
    // The unchanged content shows that the refused move did not replace shared.txt with new.txt.
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("root/shared.txt"))), QByteArray("content"));
}

// A QFile that is open already takes no second file.
void TestFileOps::openFileClosesWhatItCannotTake()
{
    QFile file(hostPath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The count is taken while file is already open, so any descriptor that OpenFile opened and
    // failed to close would show up as a difference.
    const int descriptors = OpenDescriptorCount();

    QVERIFY(!OpenFile(file, windowsPath(QStringLiteral("file.txt")), FileOpening::Read));

    QCOMPARE(OpenDescriptorCount(), descriptors);
}

void TestFileOps::removeEmptyFolder()
{
    // The folder holds a file, so removal must fail with ERROR_DIR_NOT_EMPTY rather than delete
    // the content.
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("full/file.txt")), "x"));
    QVERIFY(!RemoveEmptyFolder(windowsPath(QStringLiteral("full"))));
    QCOMPARE(GetLastError(), ERROR_DIR_NOT_EMPTY);
    QVERIFY(!RemoveEmptyFolder(windowsPath(QStringLiteral("missing"))));
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);

    QVERIFY(RemoveEmptyFolder(windowsPath(QStringLiteral("folder"))));
    QVERIFY(!QFileInfo::exists(hostPath(QStringLiteral("folder"))));
}

void TestFileOps::timeAndSizeOfFile()
{
    // The size expected below is 7 because init wrote the seven bytes of "content".
    SetModificationTime(hostPath(QStringLiteral("file.txt")), 1650000000);
    CTimeValue time;
    std::int64_t size = 0;
    QVERIFY(GetFileTimeAndSize(windowsPath(QStringLiteral("file.txt")), &time, &size));
    QCOMPARE(time.seconds, std::int64_t(1650000000));
    QCOMPARE(size, std::int64_t(7));

    CTimeValue fixedTime;
    // The CWidePath overload works with only a time output, and the call at 265 works with no
    // outputs at all.
    QVERIFY(GetFileTimeAndSize(CWidePath(windowsPath(QStringLiteral("file.txt"))), &fixedTime));
    QCOMPARE(fixedTime.seconds, std::int64_t(1650000000));
    QVERIFY(GetFileTimeAndSize(windowsPath(QStringLiteral("file.txt"))));
}

void TestFileOps::timeAndSizeOfFolderOrMissingFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("error");
    // A folder is refused with ERROR_ACCESS_DENIED, while a missing file gives
    // ERROR_FILE_NOT_FOUND.
    QTest::newRow("folder") << "folder" << uint(ERROR_ACCESS_DENIED);
    QTest::newRow("missing file") << "missing.txt" << uint(ERROR_FILE_NOT_FOUND);
}

void TestFileOps::timeAndSizeOfFolderOrMissingFile()
{
    QFETCH(QString, name);
    QFETCH(uint, error);
    CTimeValue time;
    // Both outputs start at 5, so the zero checks below prove that a failed call clears them
    // instead of leaving them untouched.
    time.seconds = 5;
    std::int64_t size = 5;
    QVERIFY(!GetFileTimeAndSize(windowsPath(name), &time, &size));
    QCOMPARE(time.seconds, std::int64_t(0));
    QCOMPARE(size, std::int64_t(0));
    QCOMPARE(uint(GetLastError()), error);
}

void TestFileOps::setFileTimes()
{
    CTimeValue time;
    time.seconds = 1500000000;
    QVERIFY(SetFileTimes(windowsPath(QStringLiteral("file.txt")), &time));
    const struct stat stamped = StatusOf(hostPath(QStringLiteral("file.txt")));
    // One time value sets both the modification time and the access time.
    QCOMPARE(std::int64_t(stamped.st_mtime), time.seconds);
    QCOMPARE(std::int64_t(stamped.st_atime), time.seconds);

    // With no time given, SetFileTimes uses the current time. The host's modification time must
    // lie between the two readings taken around the call.
    const CTimeValue before(true);
    QVERIFY(SetFileTimes(windowsPath(QStringLiteral("file.txt"))));
    const CTimeValue after(true);
    const std::int64_t now = StatusOf(hostPath(QStringLiteral("file.txt"))).st_mtime;
    QVERIFY(before.seconds <= now && now <= after.seconds);

    QVERIFY(!SetFileTimes(windowsPath(QStringLiteral("missing.txt")), &time));
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
}

void TestFileOps::appendLineToFile()
{
    const CFixedString<250> path(windowsPath(QStringLiteral("log.txt")).toLatin1().constData());
    // The clock may tick between the two appends, so the first line's stamp is accepted if it
    // matches either the reading before the append or the one after it.
    const CTimeValue before(true);
    QVERIFY(AppendLineToFile(path, CFixedString<5000>("hello")));
    const CTimeValue after(true);
    QVERIFY(AppendLineToFile(path, CFixedString<5000>("world")));

    const QString content = QString::fromLatin1(ReadTestFile(hostPath(QStringLiteral("log.txt"))));
    // Each line is a stamp of two-digit fields, then ": ", the text and CRLF. The file is created
    // by the first append, and the second append adds to its end.
    const QRegularExpression form(QStringLiteral("^(\\d\\d\\.\\d\\d\\. \\d\\d:\\d\\d\\.\\d\\d): hello\r\n"
                                                 "\\d\\d\\.\\d\\d\\. \\d\\d:\\d\\d\\.\\d\\d: world\r\n$"));
    const QRegularExpressionMatch match = form.match(content);
    QVERIFY2(match.hasMatch(), qPrintable(content));
    const QString stamp = match.captured(1);
    QVERIFY(stamp == QLatin1String(LogStampText(before).text) || stamp == QLatin1String(LogStampText(after).text));
}

void TestFileOps::appendLineCutsLongText()
{
    const CFixedString<250> path(windowsPath(QStringLiteral("log.txt")).toLatin1().constData());
    const QByteArray text(5000, 'x');
    QVERIFY(AppendLineToFile(path, CFixedString<5000>(text.constData())));
    const QByteArray content = ReadTestFile(hostPath(QStringLiteral("log.txt")));
    // The whole line, stamp and CRLF included, is held to 5001 bytes. Part of the 5000 x's is
    // dropped, and the line still ends in CRLF.
    QCOMPARE(content.size(), 5001);
    QVERIFY(content.endsWith("xx\r\n"));
}

void TestFileOps::appendLineToMissingFolder()
{
    const CFixedString<250> path(windowsPath(QStringLiteral("missing\\log.txt")).toLatin1().constData());
    // AppendLineToFile creates no missing folder. It fails with ERROR_PATH_NOT_FOUND instead.
    QVERIFY(!AppendLineToFile(path, CFixedString<5000>("hello")));
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
}

void TestFileOps::longPathReachesFile()
{
    // At 300 units the path is longer than the classic 260-unit limit. Every helper below must
    // still reach the file.
    const QString path = deepPath(300, QStringLiteral("file.txt"));
    QCOMPARE(path.size(), 300);
    QVERIFY(WriteTestFile(HostPath(path), "long"));

    QVERIFY(FileExists(path));
    CTimeValue time;
    time.seconds = 1400000000;
    QVERIFY(SetFileTimes(path, &time));
    CTimeValue readTime;
    std::int64_t size = 0;
    QVERIFY(GetFileTimeAndSize(path, &readTime, &size));
    QCOMPARE(readTime.seconds, time.seconds);
    QCOMPARE(size, std::int64_t(4));
    QCOMPARE(RemoveFile(path), QString());
    QVERIFY(!QFileInfo::exists(HostPath(path)));

    // The tree starts at a 260-unit path and grows two more levels, so CreateFolderPath has to
    // make folders beyond that length.
    const QString folder = deepPath(260, QStringLiteral("new")) + QStringLiteral("\\a\\b");
    QVERIFY(CreateFolderPath(folder));
    QVERIFY(QFileInfo(HostPath(folder)).isDir());
    QVERIFY(FolderExists(folder));
}

void TestFileOps::pathTooLongIsRefused_data()
{
    QTest::addColumn<int>("length");
    // Every row is above 500 units, and even 506 units is refused.
    QTest::newRow("501 units") << 501;
    QTest::newRow("520 units") << 520;
    QTest::newRow("506 units, the long-path prefix's room") << 506;
}

// The long-path prefix does not count: 498 units are 502 in long form.
void TestFileOps::pathOf500UnitsWithoutPrefixIsServed_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("497 units") << 497;
    QTest::newRow("500 units") << 500;
}

void TestFileOps::pathOf500UnitsWithoutPrefixIsServed()
{
    QFETCH(int, length);
    const QString file = deepPath(length, QStringLiteral("file.txt"));
    QVERIFY(WriteTestFile(HostPath(file), "long"));
    QCOMPARE(file.size(), length);

    QVERIFY(FileExists(file));
    std::int64_t size = 0;
    // A null time pointer is accepted when only the size is wanted.
    QVERIFY(GetFileTimeAndSize(file, nullptr, &size));
    QCOMPARE(size, std::int64_t(4));
    QCOMPARE(RemoveFile(file), QString());
    QVERIFY(!QFileInfo::exists(HostPath(file)));
}

// A real file and folder stand at the paths, so that only the length refuses them.
void TestFileOps::pathTooLongIsRefused()
{
    QFETCH(int, length);
    const QString file = deepPath(length, QStringLiteral("file.txt"));
    QVERIFY(WriteTestFile(HostPath(file), "long"));
    const QString folder = deepPath(length, QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(HostPath(folder)));
    // The lengths are checked after the entries are created, so a refusal below can only come from
    // length and not from a missing entry.
    QCOMPARE(file.size(), length);
    QCOMPARE(folder.size(), length);

    QVERIFY(!FileExists(file));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    QVERIFY(!FolderExists(folder));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    CTimeValue time;
    time.seconds = 5;
    // A refusal for length still clears the time output, which started at 5.
    QVERIFY(!GetFileTimeAndSize(file, &time));
    QCOMPARE(time.seconds, std::int64_t(0));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    // The error text is the fixed prefix, then PathTooLongText, then a full stop, and that text
    // names the 500-unit limit.
    QCOMPARE(RemoveFile(file), QStringLiteral("Unable to delete file; ") + PathTooLongText() + QLatin1Char('.'));
    QVERIFY(PathTooLongText().contains(QStringLiteral("500")));
    // The refused removal left the file on disk.
    QVERIFY(QFileInfo::exists(HostPath(file)));

    // Components of 50 'e's are added until the path reaches length, and the path is then cut to
    // exactly length. None of these folders exists yet.
    QString missingTree = windowsPath(QStringLiteral("fresh"));
    while (missingTree.size() < length)
        missingTree += QLatin1Char('\\') + QString(50, QLatin1Char('e'));
    missingTree.truncate(length);
    QVERIFY(!CreateFolderPath(missingTree));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    // Not even the first level, "fresh", was created, so the length is refused before any folder
    // is made.
    QVERIFY(!QFileInfo::exists(hostPath(QStringLiteral("fresh"))));
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
