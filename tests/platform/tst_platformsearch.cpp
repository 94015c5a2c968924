/*
 * Tests the Win32 file-search calls from platform/win32.h against folders built with Qt and POSIX
 * calls. Before every test, init replaces the temporary folder, so each test starts from the same
 * six files and a sub/inner tree. List drains a whole search into sorted names plus the error that
 * ended it. FindEntry scans one folder for the find data of a single name. The tests cover
 * wildcard matching, error codes, refused flags and handles, sizes, attributes, times, links, and
 * how the last error is set.
 */
#include "platform/win32.h"

#include "support/packagebuilder.h"
#include "support/widetext.h"
#include "support/windowspath.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the name up to its terminating NUL, so a longer name stored earlier in the same buffer
// leaves no trace.
QString NameOf(const WIN32_FIND_DATAW &data)
{
    return QString::fromUtf16(data.cFileName);
}

// Every entry a search yields, sorted; the last error after the search ended.
struct Listing
{
    QStringList names;
    DWORD error = ERROR_SUCCESS;
};

// The first entry comes with the handle and each FindNextFileW adds one more, so a search that
// opens yields at least one name. On an invalid handle the names stay empty and only the opening
// error is kept.
Listing List(const QString &pattern)
{
    Listing listing;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileExW(Wide(pattern), FindExInfoStandard, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        listing.error = GetLastError();
        return listing;
    }
    do
        listing.names.append(NameOf(data));
    while (FindNextFileW(search, &data));
    // Read before FindClose, because a successful FindClose resets the last error to
    // ERROR_SUCCESS, as successfulCallsClearTheLastError checks.
    listing.error = GetLastError();
    FindClose(search);
    // The sort is case-sensitive, so the expected lists below follow this order rather than the
    // order the search returns.
    listing.names.sort();
    return listing;
}

// The find data of one named entry of a folder.
bool FindEntry(const QString &folder, const QString &name, WIN32_FIND_DATAW *data)
{
    // FindFirstFileW already fills data, so the first entry is tested before the loop. When the
    // name is absent, data keeps the last entry seen and the result is false.
    HANDLE search = FindFirstFileW(Wide(WindowsPath(folder) + QLatin1String("\\*")), data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool found = NameOf(*data) == name;
    while (!found && FindNextFileW(search, data))
        found = NameOf(*data) == name;
    FindClose(search);
    return found;
}

// Joins the two 32-bit halves into one count of 100 ns ticks; high 1 and low 5 give 4294967301.
std::uint64_t Ticks(const FILETIME &time)
{
    return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

class TestPlatformSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void matchesLastComponent_data();
    void matchesLastComponent();
    void reportsWhyNothingWasFound_data();
    void reportsWhyNothingWasFound();
    void refusesUnknownRequests();
    void describesFilesAndFolders();
    void reportsTimesAsFileTimes();
    void describesLinksThemselves();
    void successfulCallsClearTheLastError();
    void invalidHandlesAreRefused();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlatformSearch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char *name : {"App.log", "apple.txt", "Other.LOG", "a.log.txt", "b", "[x].dat"})
        QVERIFY(WriteTestFile(Path(QLatin1String(name)), "data"));
    // mkpath makes both levels, so sub lists exactly ., .. and inner.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("sub/inner")));
}

void TestPlatformSearch::matchesLastComponent_data()
{
    QTest::addColumn<QString>("relativePattern");
    QTest::addColumn<QStringList>("names");
    // 'O' and '[' sort before lower-case letters, so Other.LOG and [x].dat come before a.log.txt.
    // The star lists . and .. but not inner, because matching covers only the last component.
    const QStringList everything = {QStringLiteral("."),         QStringLiteral(".."),      QStringLiteral("App.log"),
                                    QStringLiteral("Other.LOG"), QStringLiteral("[x].dat"), QStringLiteral("a.log.txt"),
                                    QStringLiteral("apple.txt"), QStringLiteral("b"),       QStringLiteral("sub")};
    QTest::newRow("star") << "*" << everything;
    QTest::newRow("prefix ignores case") << "APP*"
                                         << QStringList{QStringLiteral("App.log"), QStringLiteral("apple.txt")};
    QTest::newRow("ending ignores case") << "*.log"
                                         << QStringList{QStringLiteral("App.log"), QStringLiteral("Other.LOG")};
    // a?p* needs p as the third character: App.log and apple.txt match, but a.log.txt, whose third
    // character is l, does not.
    QTest::newRow("question mark is one character")
        << "a?p*" << QStringList{QStringLiteral("App.log"), QStringLiteral("apple.txt")};
    // Needs two dots before .txt: a.log.txt has them, while apple.txt has only one.
    QTest::newRow("star in the middle") << "*.*.txt" << QStringList{QStringLiteral("a.log.txt")};
    QTest::newRow("brackets are plain") << "[x]*" << QStringList{QStringLiteral("[x].dat")};
    QTest::newRow("single file") << "b" << QStringList{QStringLiteral("b")};
    QTest::newRow("single file in other case") << "OTHER.log" << QStringList{QStringLiteral("Other.LOG")};
    QTest::newRow("folder itself") << "sub" << QStringList{QStringLiteral("sub")};
    QTest::newRow("inside a sub-folder") << "sub\\*"
                                         << QStringList{QStringLiteral("."), QStringLiteral(".."),
                                                        QStringLiteral("inner")};
    QTest::newRow("dots") << ".*" << QStringList{QStringLiteral("."), QStringLiteral("..")};
}

void TestPlatformSearch::matchesLastComponent()
{
    QFETCH(QString, relativePattern);
    QFETCH(QStringList, names);
    const Listing listing = List(WindowsFolder(m_dir->path()) + relativePattern);
    QCOMPARE(listing.names, names);
    // A search that yields all its matches ends with ERROR_NO_MORE_FILES, not ERROR_SUCCESS.
    QCOMPARE(listing.error, ERROR_NO_MORE_FILES);
}

void TestPlatformSearch::reportsWhyNothingWasFound_data()
{
    QTest::addColumn<QString>("relativePattern");
    QTest::addColumn<uint>("error");
    // An existing folder with no match gives ERROR_FILE_NOT_FOUND. A missing folder step, or a
    // file used as one, gives ERROR_PATH_NOT_FOUND.
    QTest::newRow("no match") << "\\*.xyz" << uint(ERROR_FILE_NOT_FOUND);
    QTest::newRow("missing file") << "\\missing.txt" << uint(ERROR_FILE_NOT_FOUND);
    QTest::newRow("missing folder") << "\\missing\\*" << uint(ERROR_PATH_NOT_FOUND);
    QTest::newRow("file taken as folder") << "\\b\\*" << uint(ERROR_PATH_NOT_FOUND);
    // The trailing backslash leaves an empty last component, which matches nothing even though sub
    // exists.
    QTest::newRow("trailing backslash") << "\\sub\\" << uint(ERROR_FILE_NOT_FOUND);
}

void TestPlatformSearch::reportsWhyNothingWasFound()
{
    QFETCH(QString, relativePattern);
    QFETCH(uint, error);
    const Listing listing = List(WindowsPath(m_dir->path()) + relativePattern);
    QVERIFY(listing.names.isEmpty());
    QCOMPARE(uint(listing.error), error);
}

void TestPlatformSearch::refusesUnknownRequests()
{
    WIN32_FIND_DATAW data;
    const QString pattern = WindowsPath(m_dir->path()) + QLatin1String("\\*");
    // The additional-flags value 0x80 is refused, while List's FIND_FIRST_EX_LARGE_FETCH is
    // accepted.
    QCOMPARE(FindFirstFileExW(Wide(pattern), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0x80),
             INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
    int filter = 0;
    QCOMPARE(FindFirstFileExW(Wide(pattern), FindExInfoStandard, &data, FindExSearchNameMatch, &filter, 0),
             INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
    // A drive-letter path has no host folder to search.
    QCOMPARE(FindFirstFileW(Wide(QStringLiteral("C:\\farm\\*")), &data), INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
}

void TestPlatformSearch::describesFilesAndFolders()
{
    const QString big = Path(QStringLiteral("big.bin"));
    QVERIFY(WriteTestFile(big, QByteArray()));
    // 0x100000005 is 2^32 + 5 bytes, so the size must split into high word 1 and low word 5.
    QCOMPARE(::truncate(QFile::encodeName(big).constData(), 0x100000005LL), 0);
    QVERIFY(QFile::setPermissions(Path(QStringLiteral("b")), QFile::ReadOwner));

    WIN32_FIND_DATAW data;
    QVERIFY(FindEntry(m_dir->path(), QStringLiteral("big.bin"), &data));
    QCOMPARE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, DWORD(0));
    QCOMPARE(data.nFileSizeHigh, DWORD(1));
    QCOMPARE(data.nFileSizeLow, DWORD(5));

    QVERIFY(FindEntry(m_dir->path(), QStringLiteral("b"), &data));
    QVERIFY(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);

    QVERIFY(FindEntry(m_dir->path(), QStringLiteral("sub"), &data));
    QVERIFY(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    QCOMPARE(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, DWORD(0));
}

void TestPlatformSearch::reportsTimesAsFileTimes()
{
    // utimensat takes the access time first and the modification time second; 500 ns is 5 ticks of
    // 100 ns.
    const timespec times[2] = {{1000000000, 0}, {1600000000, 500}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(Path(QStringLiteral("b"))).constData(), times, 0), 0);

    WIN32_FIND_DATAW data;
    QVERIFY(FindEntry(m_dir->path(), QStringLiteral("b"), &data));
    // FILETIME counts 100 ns ticks from 1601, and k1970 is that count at the Unix epoch. So
    // 1600000000 s becomes k1970 + 16000000000000000 + 5.
    constexpr std::uint64_t k1970 = 116444736000000000ULL;
    QCOMPARE(Ticks(data.ftLastAccessTime), k1970 + 1000000000ULL * 10000000ULL);
    QCOMPARE(Ticks(data.ftLastWriteTime), k1970 + 1600000000ULL * 10000000ULL + 5);
    // Creation is the birth time where the file system keeps one: the file was made just now.
    QVERIFY(Ticks(data.ftCreationTime) == Ticks(data.ftLastWriteTime)
            || Ticks(data.ftCreationTime) > k1970 + 1600000000ULL * 10000000ULL);
}

void TestPlatformSearch::describesLinksThemselves()
{
    QTemporaryDir outside;
    QVERIFY(QFile::link(outside.path(), Path(QStringLiteral("toFolder"))));
    QVERIFY(QFile::link(Path(QStringLiteral("b")), Path(QStringLiteral("toFile"))));
    QVERIFY(QFile::link(Path(QStringLiteral("gone")), Path(QStringLiteral("broken"))));

    WIN32_FIND_DATAW data;
    QVERIFY(FindEntry(m_dir->path(), QStringLiteral("toFolder"), &data));
    // Exact values: a link is described by itself, with only the reparse bit, plus the directory
    // bit when its target is a folder.
    QCOMPARE(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    QVERIFY(FindEntry(m_dir->path(), QStringLiteral("toFile"), &data));
    QCOMPARE(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    // This is the size of the link itself, not the four bytes of b.
    QCOMPARE(data.nFileSizeLow, DWORD(0));
    QVERIFY(FindEntry(m_dir->path(), QStringLiteral("broken"), &data));
    // The dangling link to gone is still listed, without the directory bit.
    QCOMPARE(data.dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
}

void TestPlatformSearch::successfulCallsClearTheLastError()
{
    WIN32_FIND_DATAW data;
    // A stale error is set before each call, so ERROR_SUCCESS afterwards can only come from the
    // call itself.
    SetLastError(ERROR_ACCESS_DENIED);
    const HANDLE search = FindFirstFileW(Wide(WindowsPath(m_dir->path()) + QLatin1String("\\*")), &data);
    QVERIFY(search != INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
    SetLastError(ERROR_ACCESS_DENIED);
    QVERIFY(FindNextFileW(search, &data));
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
    SetLastError(ERROR_ACCESS_DENIED);
    QVERIFY(FindClose(search));
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
}

void TestPlatformSearch::invalidHandlesAreRefused()
{
    QCOMPARE(FindClose(INVALID_HANDLE_VALUE), FALSE);
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
    WIN32_FIND_DATAW data;
    QCOMPARE(FindNextFileW(nullptr, &data), FALSE);
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);

    // A closed search and a file handle are no searches.
    const HANDLE search = FindFirstFileW(Wide(WindowsPath(Path(QStringLiteral("b")))), &data);
    // A pattern with no wildcard that names a file opens a search yielding just that file.
    QVERIFY(search != INVALID_HANDLE_VALUE);
    QVERIFY(FindClose(search));
    // Once closed, the handle is refused by both FindNextFileW and a second FindClose.
    QCOMPARE(FindNextFileW(search, &data), FALSE);
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
    QCOMPARE(FindClose(search), FALSE);
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);

    const HANDLE file =
        CreateFileW(Wide(WindowsPath(Path(QStringLiteral("b")))), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A handle to an ordinary open file is no search: FindClose refuses it, and CloseHandle
    // releases it.
    QVERIFY(file != INVALID_HANDLE_VALUE);
    QCOMPARE(FindClose(file), FALSE);
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
    QVERIFY(CloseHandle(file));
}

QTEST_GUILESS_MAIN(TestPlatformSearch)
#include "tst_platformsearch.moc"
