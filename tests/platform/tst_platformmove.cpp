/*
 * Tests the platform layer's moving and replacing calls in the same kind of temporary folder as
 * the file tests, with other.txt added by init. It also checks that a handle opened by relative
 * name keeps pointing at its file after the working folder changes. Refusal rows compare a
 * snapshot of the whole folder tree from before and after the call, so a partial move, a stray
 * backup or a lost file fails the row. Successful calls start from a planted error, so
 * ERROR_SUCCESS afterwards shows the call reset it.
 */
#include "platform/win32.h"

#include "support/packagebuilder.h"
#include "support/platformfolder.h"
#include "support/treesnapshot.h"
#include "support/widetext.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

// How MoveFileExW decides, and which error wins when several apply: the
// source is looked at before the target. How ReplaceFileW moves a file aside
// for its replacement, and what it refuses with every name left as it was.
class TestPlatformMove : public QObject, private PlatformFolder
{
    Q_OBJECT

private slots:
    void init();

    void moves_data();
    void moves();
    void refusals_data();
    void refusals();

    void replacements_data();
    void replacements();
    void replacementRefusals_data();
    void replacementRefusals();

    void stampingHandleOutlivesChangeOfWorkingFolder();
};

void TestPlatformMove::init()
{
    QVERIFY(MakeFolder());
    // other.txt gives the tests an existing target and backup whose content differs from
    // file.txt's.
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("other.txt")), "other"));
}

void TestPlatformMove::moves_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("flags");
    QTest::newRow("to a new name") << "new.txt" << 0u;
    QTest::newRow("to a new name, replacing allowed") << "new.txt" << uint(MOVEFILE_REPLACE_EXISTING);
    // Moving over an existing file requires MOVEFILE_REPLACE_EXISTING.
    QTest::newRow("over a file") << "other.txt" << uint(MOVEFILE_REPLACE_EXISTING);
    // Targets in these rows may use a forward slash as the separator.
    QTest::newRow("into a folder") << "folder/new.txt" << 0u;
}

void TestPlatformMove::moves()
{
    QFETCH(QString, target);
    QFETCH(uint, flags);
    SetLastError(ERROR_INVALID_PARAMETER);
    QVERIFY(MoveFileExW(Wide(windowsPath(QStringLiteral("file.txt"))), Wide(windowsPath(target)), flags));
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
    // The source name is gone, and the content arrives unchanged under the target name.
    QVERIFY(!QFile::exists(hostPath(QStringLiteral("file.txt"))));
    QCOMPARE(ReadTestFile(hostPath(target)), QByteArray("content"));
}

void TestPlatformMove::refusals_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<uint>("error");
    const uint replace = MOVEFILE_REPLACE_EXISTING;
    // Without the replace flag an existing target gives ERROR_ALREADY_EXISTS. With the flag, a
    // read-only file or a folder as target is still denied.
    QTest::newRow("existing target") << "file.txt" << "other.txt" << 0u << uint(ERROR_ALREADY_EXISTS);
    QTest::newRow("read-only target") << "file.txt" << "readonly.txt" << replace << uint(ERROR_ACCESS_DENIED);
    QTest::newRow("folder as target") << "file.txt" << "folder" << replace << uint(ERROR_ACCESS_DENIED);
    QTest::newRow("target in a missing folder") << "file.txt" << "nofolder/new.txt" << replace
                                                << uint(ERROR_PATH_NOT_FOUND);
    // A missing source gives ERROR_FILE_NOT_FOUND whatever the target and flags are.
    QTest::newRow("missing source") << "missing.txt" << "new.txt" << replace << uint(ERROR_FILE_NOT_FOUND);
    QTest::newRow("missing source, free target") << "missing.txt" << "new.txt" << 0u << uint(ERROR_FILE_NOT_FOUND);
    QTest::newRow("free target in a missing folder") << "file.txt" << "nofolder/new.txt" << 0u
                                                     << uint(ERROR_PATH_NOT_FOUND);
    QTest::newRow("missing source, existing target") << "missing.txt" << "other.txt" << 0u
                                                     << uint(ERROR_FILE_NOT_FOUND);
    QTest::newRow("missing source, read-only target") << "missing.txt" << "readonly.txt" << replace
                                                      << uint(ERROR_FILE_NOT_FOUND);
    // A source in a missing folder gives ERROR_PATH_NOT_FOUND even though the target exists and
    // replacing is allowed.
    QTest::newRow("source in a missing folder") << "nofolder/missing.txt" << "other.txt" << replace
                                                << uint(ERROR_PATH_NOT_FOUND);
    // With 0x2 added, an otherwise valid move fails with ERROR_INVALID_PARAMETER and file.txt
    // stays in place.
    QTest::newRow("unknown flag") << "file.txt" << "new.txt" << (replace | 0x2u) << uint(ERROR_INVALID_PARAMETER);
}

void TestPlatformMove::refusals()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(uint, flags);
    QFETCH(uint, error);
    const auto before = SnapshotTree(folderPath());
    QVERIFY(!MoveFileExW(Wide(windowsPath(source)), Wide(windowsPath(target)), flags));
    QCOMPARE(uint(GetLastError()), error);
    QCOMPARE(SnapshotTree(folderPath()), before);
}

void TestPlatformMove::replacements_data()
{
    QTest::addColumn<QString>("backup");  // empty: none
    QTest::newRow("with a new backup name") << "file.txt.bak";
    // The existing other.txt is overwritten by file.txt's old content when used as the backup.
    QTest::newRow("over an existing backup") << "other.txt";
    QTest::newRow("without a backup") << QString();
}

void TestPlatformMove::replacements()
{
    QFETCH(QString, backup);
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("replacement.txt")), "replacement"));
    SetLastError(ERROR_INVALID_PARAMETER);
    // The empty row passes a null backup name, so the old content of file.txt is discarded rather
    // than kept.
    QVERIFY(ReplaceFileW(Wide(windowsPath(QStringLiteral("file.txt"))),
                         Wide(windowsPath(QStringLiteral("replacement.txt"))),
                         backup.isEmpty() ? nullptr : Wide(windowsPath(backup)), 0, nullptr, nullptr));
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("file.txt"))), QByteArray("replacement"));
    QVERIFY(!QFile::exists(hostPath(QStringLiteral("replacement.txt"))));
    // When a backup is named, it holds the content file.txt had before the replacement.
    if (!backup.isEmpty())
        QCOMPARE(ReadTestFile(hostPath(backup)), QByteArray("content"));
}

void TestPlatformMove::replacementRefusals_data()
{
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<uint>("error");
    // What the message of a ReplaceFileW error adds: why the host refused.
    QTest::addColumn<QString>("reason");
    // Plain refusals carry an empty reason. The two backup rows expect
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT, with a reason saying why the backup could not be made.
    QTest::newRow("missing replaced file") << "missing.txt"
                                           << "other.txt"
                                           << "backup.txt" << 0u << uint(ERROR_FILE_NOT_FOUND) << QString();
    QTest::newRow("missing replacement") << "file.txt"
                                         << "missing.txt"
                                         << "backup.txt" << 0u << uint(ERROR_FILE_NOT_FOUND) << QString();
    QTest::newRow("read-only replaced file") << "readonly.txt"
                                             << "other.txt"
                                             << "backup.txt" << 0u << uint(ERROR_ACCESS_DENIED) << QString();
    QTest::newRow("read-only replacement") << "file.txt"
                                           << "readonly.txt"
                                           << "backup.txt" << 0u << uint(ERROR_ACCESS_DENIED) << QString();
    QTest::newRow("folder as replaced file") << "folder"
                                             << "other.txt"
                                             << "backup.txt" << 0u << uint(ERROR_ACCESS_DENIED) << QString();
    QTest::newRow("folder as backup") << "file.txt"
                                      << "other.txt"
                                      << "folder" << 0u << uint(ERROR_UNABLE_TO_MOVE_REPLACEMENT)
                                      << QStringLiteral("Access was denied.");
    QTest::newRow("backup in a missing folder") << "file.txt"
                                                << "other.txt"
                                                << "nofolder/backup.txt" << 0u << uint(ERROR_UNABLE_TO_MOVE_REPLACEMENT)
                                                << QStringLiteral("The file does not exist.");
    // A nonzero flags value is refused with ERROR_INVALID_PARAMETER before any name is touched.
    QTest::newRow("any flag") << "file.txt"
                              << "other.txt"
                              << "backup.txt" << 0x2u << uint(ERROR_INVALID_PARAMETER) << QString();
}

void TestPlatformMove::replacementRefusals()
{
    QFETCH(QString, replaced);
    QFETCH(QString, replacement);
    QFETCH(QString, backup);
    QFETCH(uint, flags);
    QFETCH(uint, error);
    QFETCH(QString, reason);
    const auto before = SnapshotTree(folderPath());
    // Unlike in replacements, a backup name is passed in every row.
    QVERIFY(!ReplaceFileW(Wide(windowsPath(replaced)), Wide(windowsPath(replacement)), Wide(windowsPath(backup)),
                          flags, nullptr, nullptr));
    QCOMPARE(uint(GetLastError()), error);
    QCOMPARE(SnapshotTree(folderPath()), before);
    WCHAR message[256];
    // Fetches the system text for the error into at most 256 wide characters. The text must end in
    // the reason followed by CRLF; an empty reason only requires the trailing CRLF.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, message, 256, nullptr);
    const QString text = QString::fromUtf16(message, int(length));
    QVERIFY2(length > 0 && text.endsWith(reason + QLatin1String("\r\n")), qPrintable(text));
}

void TestPlatformMove::stampingHandleOutlivesChangeOfWorkingFolder()
{
    // The previous working folder is saved and restored before any check can fail, because a
    // failing QVERIFY returns from the function at once.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folderPath()));
    // Opened by a relative name while the working folder is the test folder.
    const HANDLE file = CreateFileW(Wide(QStringLiteral("file.txt")), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    // Switches to the subfolder and plants a file with the same relative name, so stamping by the
    // remembered name instead of the opened file would hit the decoy.
    QVERIFY(QDir::setCurrent(hostPath(QStringLiteral("folder"))));
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("folder/file.txt")), "decoy"));
    // 2015-01-01 00:00:00 UTC
    const time_t seconds = 1420070400;
    // Seconds are turned into FILETIME ticks the same way TicksOf does in the file tests, then
    // split into low and high DWORDs.
    const std::uint64_t ticks = (std::uint64_t(seconds) + 11644473600u) * 10000000u;
    const FILETIME time{DWORD(ticks), DWORD(ticks >> 32)};
    // The result is stored and checked only after the working folder has been restored.
    const bool stamped = SetFileTime(file, nullptr, &time, &time);
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(file != INVALID_HANDLE_VALUE);
    QVERIFY(stamped);
    QVERIFY(CloseHandle(file));

    struct stat stamp;
    QCOMPARE(::stat(QFile::encodeName(hostPath(QStringLiteral("file.txt"))).constData(), &stamp), 0);
    // The opened file carries the new time; the decoy's time must differ from it.
    QCOMPARE(stamp.st_mtim.tv_sec, seconds);
    QCOMPARE(::stat(QFile::encodeName(hostPath(QStringLiteral("folder/file.txt"))).constData(), &stamp), 0);
    QVERIFY(stamp.st_mtim.tv_sec != seconds);
}

QTEST_GUILESS_MAIN(TestPlatformMove)
#include "tst_platformmove.moc"
