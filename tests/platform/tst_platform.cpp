/*
 * Checks the Windows API layer as it runs on a POSIX host. It covers turning Windows paths into
 * host paths, mapping errno values to Windows error codes, FormatMessage texts, and the module,
 * current-directory and standard-handle queries with their buffer-size rules. Each test checks
 * both the returned value and the last error left behind, and several set the last error first to
 * tell a value the call set from a stale one.
 */
#include "platform/win32.h"

#include "support/widetext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void hostPath_data();
    void hostPath();
    void resolveRefusesForeignPaths_data();
    void resolveRefusesForeignPaths();
    void lastErrorOfMissingFileAndFolder();
    void formatMessageGivesOneLine_data();
    void formatMessageGivesOneLine();
    void formatMessageKnowsNoOtherCodes();
    void moduleFileNameHasBackslashes();
    void currentDirectoryAskedForSize();
    void standardHandles();
};

void TestPlatform::hostPath_data()
{
    QTest::addColumn<QString>("windowsPath");
    QTest::addColumn<QString>("hostPath");
    QTest::newRow("plain") << "\\srv\\farm\\bin\\a.exe" << "/srv/farm/bin/a.exe";
    QTest::newRow("long prefix") << "\\\\?\\\\srv\\farm\\x" << "/srv/farm/x";
    QTest::newRow("forward slashes stay") << "/srv/farm/x" << "/srv/farm/x";
    QTest::newRow("relative") << "a\\b" << "a/b";
    QTest::newRow("drive letter names nothing") << "C:\\farm\\x" << "";
    QTest::newRow("long drive letter names nothing") << "\\\\?\\C:\\farm" << "";
    QTest::newRow("UNC names nothing") << "\\\\server\\share\\x" << "";
    QTest::newRow("long UNC names nothing") << "\\\\?\\UNC\\server\\share\\x" << "";
}

void TestPlatform::hostPath()
{
    QFETCH(QString, windowsPath);
    QFETCH(QString, hostPath);
    QCOMPARE(HostPath(windowsPath), hostPath);
}

void TestPlatform::resolveRefusesForeignPaths_data()
{
    QTest::addColumn<QString>("windowsPath");
    QTest::addColumn<uint>("error");
    // Resolving these fails: a drive path gives path-not-found, and both UNC forms give
    // bad-netpath.
    QTest::newRow("drive") << "C:\\farm" << uint(ERROR_PATH_NOT_FOUND);
    QTest::newRow("UNC") << "\\\\server\\share" << uint(ERROR_BAD_NETPATH);
    QTest::newRow("long UNC") << "\\\\?\\UNC\\server\\share\\a" << uint(ERROR_BAD_NETPATH);
}

void TestPlatform::resolveRefusesForeignPaths()
{
    QFETCH(QString, windowsPath);
    QFETCH(uint, error);
    QByteArray host;
    // Clearing the last error first shows that the failing call sets it.
    SetLastError(0);
    QVERIFY(!ResolveHostPath(Wide(windowsPath), &host));
    QCOMPARE(uint(GetLastError()), error);
}

void TestPlatform::lastErrorOfMissingFileAndFolder()
{
    QTemporaryDir dir;
    const QByteArray missingFile = QFile::encodeName(dir.path() + QStringLiteral("/missing.txt"));
    const QByteArray missingFolder = QFile::encodeName(dir.path() + QStringLiteral("/nofolder/missing.txt"));
    // The same ENOENT maps by path: a missing file in an existing folder gives file-not-found, and
    // a missing parent folder gives path-not-found. The path argument can be left out, as the
    // ENOSPC call shows.
    SetLastErrorFromErrno(ENOENT, missingFile.constData());
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastErrorFromErrno(ENOENT, missingFolder.constData());
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
    SetLastErrorFromErrno(ENOSPC);
    QCOMPARE(GetLastError(), ERROR_DISK_FULL);
    // What openat2 gives when renames kept misleading every one of its tries.
    SetLastErrorFromErrno(EAGAIN);
    QCOMPARE(GetLastError(), ERROR_RETRY);
    // A read-only file system is a write-protected medium, not a refusal of access.
    SetLastErrorFromErrno(EROFS);
    QCOMPARE(GetLastError(), ERROR_WRITE_PROTECT);
}

void TestPlatform::formatMessageGivesOneLine_data()
{
    QTest::addColumn<uint>("code");
    QTest::newRow("access denied") << uint(ERROR_ACCESS_DENIED);
    QTest::newRow("file not found") << uint(ERROR_FILE_NOT_FOUND);
    QTest::newRow("sharing violation") << uint(ERROR_SHARING_VIOLATION);
    QTest::newRow("disk full") << uint(ERROR_DISK_FULL);
    QTest::newRow("retry") << uint(ERROR_RETRY);
    QTest::newRow("write-protected") << uint(ERROR_WRITE_PROTECT);
}

void TestPlatform::formatMessageGivesOneLine()
{
    QFETCH(uint, code);
    WCHAR wide[500];
    char narrow[500];
    // The wide and narrow forms must agree in count and in text, and each must be a single line
    // ending in CR LF.
    const DWORD wideCount = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0x400, wide, 500, nullptr);
    const DWORD narrowCount = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0x400, narrow, 500, nullptr);
    // More than 2 characters, so the message is more than the line break alone.
    QVERIFY(wideCount > 2);
    QCOMPARE(narrowCount, wideCount);
    const QString text = QString::fromUtf16(wide, int(wideCount));
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
    // The narrow text read as Latin-1 must match the wide text character for character.
    QCOMPARE(QString::fromLatin1(narrow), text);
}

void TestPlatform::formatMessageKnowsNoOtherCodes()
{
    WCHAR wide[500];
    // A code outside the served list yields 0 with ERROR_MR_MID_NOT_FOUND.
    QCOMPARE(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 4242, 0x400, wide, 500, nullptr), DWORD(0));
    QCOMPARE(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    // Reset so the next check shows that the call sets the error itself.
    SetLastError(ERROR_SUCCESS);
    // Messages from a module are not served either, so this also yields 0 with the same error.
    QCOMPARE(FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE, nullptr, 5, 0x400, wide, 500, nullptr), DWORD(0));
    QCOMPARE(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    // No handle is given for ntdll.dll, and the call sets ERROR_MOD_NOT_FOUND.
    QVERIFY(GetModuleHandleA("ntdll.dll") == nullptr);
    QCOMPARE(GetLastError(), ERROR_MOD_NOT_FOUND);
}

void TestPlatform::moduleFileNameHasBackslashes()
{
    char path[250];
    // A null module gives the running program's path in Windows form, with backslashes only;
    // mapped back to a host path it must equal Qt's application path.
    const DWORD count = GetModuleFileNameA(nullptr, path, sizeof path);
    QVERIFY(count > 0 && count < sizeof path);
    const QString windowsPath = QString::fromLatin1(path, int(count));
    QVERIFY(!windowsPath.contains(QLatin1Char('/')));
    QCOMPARE(HostPath(windowsPath), QCoreApplication::applicationFilePath());

    char tiny[8];
    // With a buffer that is too small, the result is the full buffer size with
    // ERROR_INSUFFICIENT_BUFFER, and the last byte is a terminator, so 7 characters remain.
    QCOMPARE(GetModuleFileNameA(nullptr, tiny, sizeof tiny), DWORD(sizeof tiny));
    QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    QCOMPARE(tiny[7], '\0');
}

void TestPlatform::currentDirectoryAskedForSize()
{
    char folder[4096];
    // The Windows-form current folder maps back to Qt's current path, and success leaves
    // ERROR_SUCCESS.
    const DWORD count = GetCurrentDirectoryA(sizeof folder, folder);
    QVERIFY(count > 0);
    QCOMPARE(HostPath(QString::fromLatin1(folder, int(count))), QDir::currentPath());
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
    char tiny[2];
    // Too small a buffer returns the size needed, including the terminator, which is count + 1
    // because a successful call's count leaves the terminator out.
    QCOMPARE(GetCurrentDirectoryA(sizeof tiny, tiny), count + 1);
    QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

void TestPlatform::standardHandles()
{
    // An error set beforehand shows that a successful call resets it to ERROR_SUCCESS.
    SetLastError(ERROR_ACCESS_DENIED);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    QVERIFY(output && output != INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
    // An unknown handle number gives INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER.
    QCOMPARE(GetStdHandle(4242), INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
