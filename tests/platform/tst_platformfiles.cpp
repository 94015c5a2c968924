/*
 * Exercises the platform layer's Win32 file calls against a temporary host folder. Each result is
 * checked both through the Windows call and through POSIX or Qt on the matching host path. Before
 * every test function and data row, init builds a fresh folder and adds three symbolic links. The
 * tests expect that folder to hold file.txt with the seven bytes "content", a read-only
 * readonly.txt and a subfolder named folder. windowsPath and hostPath name the same entry for the
 * two sides. The helpers below read and set host times and extended attributes, and bring both
 * time forms to one tick count so they compare exactly.
 */
#include "platform/win32.h"

#include "support/filemode.h"
#include "support/packagebuilder.h"
#include "support/platformfolder.h"
#include "support/widetext.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The host extended attribute under which the tests expect the platform layer to keep file.txt's
// Zone.Identifier stream. The tests both seed this attribute and check that deleting the stream
// removes it.
const char *const kZoneStream = "user.DosStream.Zone.Identifier:$DATA";

// Joins the two DWORD halves of a FILETIME into one count, with the high word shifted up 32 bits,
// so the result compares directly with TicksOf.
std::int64_t Ticks(const FILETIME &time)
{
    return (std::int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Converts a host time to FILETIME ticks of 100 nanoseconds: seconds are shifted by the constant
// epoch offset and scaled by ten million, and nanoseconds are divided by 100, dropping any
// remainder below one tick. For {1600000000, 500000000} that gives (1600000000 + 11644473600) *
// 10000000 + 5000000.
std::int64_t TicksOf(const timespec &time)
{
    return (std::int64_t(time.tv_sec) + 11644473600LL) * 10000000LL + time.tv_nsec / 100;
}

// Reads the host modification time with its nanoseconds, so it can be compared with what the
// Windows calls report or set.
timespec ModificationTime(const QString &hostPath)
{
    struct stat info;
    ::stat(QFile::encodeName(hostPath).constData(), &info);
    return info.st_mtim;
}

// Sets the access time and the modification time to the same value; flag 0 makes utimensat follow
// a symbolic link at the path.
void SetModificationTime(const QString &hostPath, timespec time)
{
    const timespec times[2] = {time, time};
    ::utimensat(AT_FDCWD, QFile::encodeName(hostPath).constData(), times, 0);
}

// Writes the 14-byte text "[ZoneTransfer]" as the named attribute. False means the host file
// system refused it, which the stream tests turn into a skip.
bool SetStream(const QString &hostPath, const char *name)
{
    return ::setxattr(QFile::encodeName(hostPath).constData(), name, "[ZoneTransfer]", 14, 0) == 0;
}

// A size query with a null buffer succeeds exactly when the attribute exists, so presence is
// tested without reading the value.
bool HasStream(const QString &hostPath, const char *name)
{
    return ::getxattr(QFile::encodeName(hostPath).constData(), name, nullptr, 0) >= 0;
}

} // namespace

// Private inheritance gives the slots MakeFolder, hostPath and windowsPath without exposing them
// outside the class.
class TestPlatformFiles : public QObject, private PlatformFolder
{
    Q_OBJECT

private slots:
    void init();

    void attributes_data();
    void attributes();
    void missingFileAndMissingFolder_data();
    void missingFileAndMissingFolder();
    void longPrefixReachesFile();
    void readOnlyAttributeRoundTrip();
    void readOnlyAttributeLeavesFolderAlone();

    void deleteRefusesFolderAndReadOnlyFile();
    void deleteLinkKeepsTarget_data();
    void deleteLinkKeepsTarget();

    void streams_data();
    void streams();
    void streamOfMissingFile();
    void otherCallsRefuseStreams();
    void hostNameWithColonIsNoStream();
    void fullStreamNameIsNoFile();

    void copyKeepsContentModeAndTime();
    void copyTakesOverPermissionsOnly_data();
    void copyTakesOverPermissionsOnly();
    void copyKeepsHoles();
    void copyOverwritesUnlessTold();
    void copyRefuses_data();
    void copyRefuses();

    void createDirectory();

    void handleReadsTimesAndSize_data();
    void handleReadsTimesAndSize();
    void handleSetsTimesOnlyWithAttributeAccess();
    void handleOnFolderNeedsBackupSemantics_data();
    void handleOnFolderNeedsBackupSemantics();
    void unknownHandleIsRefused();
    void newFileIsReadBackThroughItsDescriptor();
};

void TestPlatformFiles::init()
{
    QVERIFY(MakeFolder());
    // QFile::link makes host symbolic links; the attribute, delete and copy tests look these three
    // up by name.
    QVERIFY(QFile::link(hostPath(QStringLiteral("file.txt")), hostPath(QStringLiteral("link-to-file"))));
    QVERIFY(QFile::link(hostPath(QStringLiteral("folder")), hostPath(QStringLiteral("link-to-folder"))));
    // Nothing named gone is ever created, so this link dangles.
    QVERIFY(QFile::link(hostPath(QStringLiteral("gone")), hostPath(QStringLiteral("dangling-link"))));
}

void TestPlatformFiles::attributes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("attributes");
    // A plain writable file must report FILE_ATTRIBUTE_NORMAL alone, with no other bit set.
    QTest::newRow("file") << "file.txt" << uint(FILE_ATTRIBUTE_NORMAL);
    QTest::newRow("read-only file") << "readonly.txt" << uint(FILE_ATTRIBUTE_READONLY);
    QTest::newRow("folder") << "folder" << uint(FILE_ATTRIBUTE_DIRECTORY);
    // A trailing backslash after a folder name must still resolve to the folder.
    QTest::newRow("folder with separator") << "folder\\" << uint(FILE_ATTRIBUTE_DIRECTORY);
    // Links report the reparse-point bit, plus the directory bit only when the target is a folder.
    // A dangling link is still reported rather than refused as missing.
    QTest::newRow("link to file") << "link-to-file" << uint(FILE_ATTRIBUTE_REPARSE_POINT);
    QTest::newRow("link to folder") << "link-to-folder"
                                    << uint(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    QTest::newRow("dangling link") << "dangling-link" << uint(FILE_ATTRIBUTE_REPARSE_POINT);
}

void TestPlatformFiles::attributes()
{
    QFETCH(QString, name);
    QFETCH(uint, attributes);
    // Plants a nonzero error first, so the check below shows that a successful call resets the
    // error to ERROR_SUCCESS instead of leaving it alone.
    SetLastError(ERROR_INVALID_PARAMETER);
    QCOMPARE(uint(GetFileAttributesW(Wide(windowsPath(name)))), attributes);
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
}

void TestPlatformFiles::missingFileAndMissingFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("error");
    QTest::newRow("missing file") << "missing.txt" << uint(ERROR_FILE_NOT_FOUND);
    // A missing last component gives ERROR_FILE_NOT_FOUND and a missing parent folder gives
    // ERROR_PATH_NOT_FOUND. Every call in the test below must tell the two apart the same way.
    QTest::newRow("missing folder") << "nofolder\\missing.txt" << uint(ERROR_PATH_NOT_FOUND);
}

void TestPlatformFiles::missingFileAndMissingFolder()
{
    QFETCH(QString, name);
    QFETCH(uint, error);
    const QString path = windowsPath(name);

    QCOMPARE(GetFileAttributesW(Wide(path)), INVALID_FILE_ATTRIBUTES);
    QCOMPARE(uint(GetLastError()), error);
    QVERIFY(!SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL));
    QCOMPARE(uint(GetLastError()), error);
    QVERIFY(!DeleteFileW(Wide(path)));
    QCOMPARE(uint(GetLastError()), error);
    QCOMPARE(CreateFileW(Wide(path), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
             INVALID_HANDLE_VALUE);
    QCOMPARE(uint(GetLastError()), error);
    // The target copy.txt is free, so the only cause of this failure is the missing source.
    QVERIFY(!CopyFileW(Wide(path), Wide(windowsPath(QStringLiteral("copy.txt"))), FALSE));
    QCOMPARE(uint(GetLastError()), error);
}

void TestPlatformFiles::longPrefixReachesFile()
{
    QCOMPARE(GetFileAttributesW(Wide(QStringLiteral("\\\\?\\") + windowsPath(QStringLiteral("file.txt")))),
             FILE_ATTRIBUTE_NORMAL);
    // C:\file.txt does not reach the test folder's file.txt, and the failure reads as a missing
    // path rather than a missing file.
    QCOMPARE(GetFileAttributesW(Wide(QStringLiteral("C:\\file.txt"))), INVALID_FILE_ATTRIBUTES);
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
}

void TestPlatformFiles::readOnlyAttributeRoundTrip()
{
    const QString path = windowsPath(QStringLiteral("file.txt"));
    // Setting read-only must clear all three write bits on the host, not only the owner's.
    QVERIFY(SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_READONLY));
    QCOMPARE(ModeOf(hostPath(QStringLiteral("file.txt"))) & (S_IWUSR | S_IWGRP | S_IWOTH), mode_t(0));
    QCOMPARE(GetFileAttributesW(Wide(path)), FILE_ATTRIBUTE_READONLY);

    // Clearing it must give back at least owner write; group and other write are not checked.
    QVERIFY(SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL));
    QVERIFY(ModeOf(hostPath(QStringLiteral("file.txt"))) & S_IWUSR);
    QCOMPARE(GetFileAttributesW(Wide(path)), FILE_ATTRIBUTE_NORMAL);
}

void TestPlatformFiles::readOnlyAttributeLeavesFolderAlone()
{
    // Setting read-only on a folder reports success but must leave the folder's host mode exactly
    // as it was.
    const mode_t before = ModeOf(hostPath(QStringLiteral("folder")));
    QVERIFY(SetFileAttributesW(Wide(windowsPath(QStringLiteral("folder"))), FILE_ATTRIBUTE_READONLY));
    QCOMPARE(ModeOf(hostPath(QStringLiteral("folder"))), before);
}

void TestPlatformFiles::deleteRefusesFolderAndReadOnlyFile()
{
    // A folder and a read-only file are both refused with ERROR_ACCESS_DENIED and stay in place.
    // Only the plain file is removed, and that success also resets the error.
    QVERIFY(!DeleteFileW(Wide(windowsPath(QStringLiteral("folder")))));
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
    QVERIFY(QFileInfo(hostPath(QStringLiteral("folder"))).isDir());

    QVERIFY(!DeleteFileW(Wide(windowsPath(QStringLiteral("readonly.txt")))));
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
    QVERIFY(QFileInfo::exists(hostPath(QStringLiteral("readonly.txt"))));

    QVERIFY(DeleteFileW(Wide(windowsPath(QStringLiteral("file.txt")))));
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
    QVERIFY(!QFileInfo::exists(hostPath(QStringLiteral("file.txt"))));
}

void TestPlatformFiles::deleteLinkKeepsTarget_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::newRow("link to file") << "link-to-file" << "file.txt";
    QTest::newRow("link to folder") << "link-to-folder" << "folder";
}

void TestPlatformFiles::deleteLinkKeepsTarget()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    // Deleting a link removes only the link. isSymLink is false afterwards because nothing is left
    // at that name, while the target still exists.
    QVERIFY(DeleteFileW(Wide(windowsPath(link))));
    QVERIFY(!QFileInfo(hostPath(link)).isSymLink());
    QVERIFY(QFileInfo::exists(hostPath(target)));
}

void TestPlatformFiles::streams_data()
{
    QTest::addColumn<QString>("streamName");
    // Both the short form and the form with the :$DATA type must reach the same host attribute.
    QTest::newRow("name") << ":Zone.Identifier";
    QTest::newRow("name and type") << ":Zone.Identifier:$DATA";
}

void TestPlatformFiles::streams()
{
    QFETCH(QString, streamName);
    // Skipped rather than failed where the temporary folder's file system keeps no user extended
    // attributes.
    if (!SetStream(hostPath(QStringLiteral("file.txt")), kZoneStream))
        QSKIP("The file system of the temporary folder keeps no user extended attributes");
    const QString stream = windowsPath(QStringLiteral("file.txt")) + streamName;

    // An existing stream reports the attributes of a plain file, while a stream name with no
    // attribute behind it counts as a missing file.
    QCOMPARE(GetFileAttributesW(Wide(stream)), FILE_ATTRIBUTE_NORMAL);
    QCOMPARE(GetFileAttributesW(Wide(windowsPath(QStringLiteral("file.txt:Other")))), INVALID_FILE_ATTRIBUTES);
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Deleting the stream removes only the attribute; the file's own content stays intact.
    QVERIFY(DeleteFileW(Wide(stream)));
    QVERIFY(!HasStream(hostPath(QStringLiteral("file.txt")), kZoneStream));
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("file.txt"))), QByteArray("content"));

    // A second delete of the same stream finds nothing, which shows the attribute is not recreated
    // in between.
    QVERIFY(!DeleteFileW(Wide(stream)));
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
    QCOMPARE(GetFileAttributesW(Wide(stream)), INVALID_FILE_ATTRIBUTES);
}

void TestPlatformFiles::streamOfMissingFile()
{
    // Stream names of absent files follow the same missing-file and missing-path split as plain
    // names.
    QCOMPARE(GetFileAttributesW(Wide(windowsPath(QStringLiteral("missing.txt:Zone.Identifier")))),
             INVALID_FILE_ATTRIBUTES);
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
    QVERIFY(!DeleteFileW(Wide(windowsPath(QStringLiteral("nofolder\\missing.txt:Zone.Identifier")))));
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
}

void TestPlatformFiles::otherCallsRefuseStreams()
{
    // CreateDirectoryW and CopyFileW do not accept a stream name and fail with
    // ERROR_NOT_SUPPORTED. The copy also leaves no host file literally named copy.txt:stream.
    QVERIFY(!CreateDirectoryW(Wide(windowsPath(QStringLiteral("folder:stream"))), nullptr));
    QCOMPARE(GetLastError(), ERROR_NOT_SUPPORTED);
    QVERIFY(!CopyFileW(Wide(windowsPath(QStringLiteral("file.txt"))),
                       Wide(windowsPath(QStringLiteral("copy.txt:stream"))), FALSE));
    QCOMPARE(GetLastError(), ERROR_NOT_SUPPORTED);
    QVERIFY(!QFileInfo::exists(hostPath(QStringLiteral("copy.txt:stream"))));
    // A colon followed by an empty stream name is an invalid name; it does not fall back to the
    // file itself.
    QCOMPARE(GetFileAttributesW(Wide(windowsPath(QStringLiteral("file.txt:")))), INVALID_FILE_ATTRIBUTES);
    QCOMPARE(GetLastError(), ERROR_INVALID_NAME);
}

void TestPlatformFiles::hostNameWithColonIsNoStream()
{
    // A host file whose own name contains a colon is reached as an ordinary file, for both
    // attributes and deletion, instead of being split into file and stream.
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("odd:name")), "x"));
    QCOMPARE(GetFileAttributesW(Wide(windowsPath(QStringLiteral("odd:name")))), FILE_ATTRIBUTE_NORMAL);
    QVERIFY(DeleteFileW(Wide(windowsPath(QStringLiteral("odd:name")))));
    QVERIFY(!QFileInfo::exists(hostPath(QStringLiteral("odd:name"))));
}

// Windows' full form of a stream name names the stream only, also where a
// file is called so.
void TestPlatformFiles::fullStreamNameIsNoFile()
{
    // Two decoy host files whose names equal the short and the full stream names.
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("file.txt:Zone.Identifier")), "x"));
    QVERIFY(WriteTestFile(hostPath(QStringLiteral("file.txt:Zone.Identifier:$DATA")), "y"));
    if (!SetStream(hostPath(QStringLiteral("file.txt")), kZoneStream))
        QSKIP("The file system of the temporary folder keeps no user extended attributes");

    // The full name is taken as file.txt's stream, so the delete removes the attribute and neither
    // decoy.
    QVERIFY(DeleteFileW(Wide(windowsPath(QStringLiteral("file.txt:Zone.Identifier:$DATA")))));

    QVERIFY(!HasStream(hostPath(QStringLiteral("file.txt")), kZoneStream));
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("file.txt:Zone.Identifier"))), QByteArray("x"));
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("file.txt:Zone.Identifier:$DATA"))), QByteArray("y"));
    // A name one stream level deeper is not split into the decoy plus a stream; it is refused as
    // missing, and the decoy keeps its content.
    QVERIFY(!DeleteFileW(Wide(windowsPath(QStringLiteral("file.txt:Zone.Identifier:Zone.Identifier:$DATA")))));
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("file.txt:Zone.Identifier"))), QByteArray("x"));
}

void TestPlatformFiles::copyKeepsContentModeAndTime()
{
    const QString source = hostPath(QStringLiteral("file.txt"));
    // Gives the source a distinctive mode and a sub-second time for the copy to take over.
    // 123456700 ns is a whole number of 100-ns ticks, so FILETIME can carry it exactly.
    QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    SetModificationTime(source, timespec{1700000000, 123456700});

    // Copies into the subfolder under another name; the error must read success afterwards.
    QVERIFY(CopyFileW(Wide(windowsPath(QStringLiteral("file.txt"))),
                      Wide(windowsPath(QStringLiteral("folder\\copy.txt"))), FALSE));
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
    const QString target = hostPath(QStringLiteral("folder/copy.txt"));
    QCOMPARE(ReadTestFile(target), QByteArray("content"));
    QCOMPARE(ModeOf(target), ModeOf(source));
    const timespec time = ModificationTime(target);
    QCOMPARE(qint64(time.tv_sec), qint64(1700000000));
    QCOMPARE(qint64(time.tv_nsec), qint64(123456700));
}

// Root's copy of a farm account's set-user-ID program must not run as root.
void TestPlatformFiles::copyTakesOverPermissionsOnly_data()
{
    QTest::addColumn<uint>("sourceMode");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<uint>("copyMode");
    // The copy's mode is the source mode with the set-user-ID, set-group-ID and sticky bits
    // cleared: 06755 becomes 0755 and 01777 becomes 0777.
    QTest::newRow("set-user-ID and set-group-ID") << 06755u << false << 0755u;
    QTest::newRow("set-group-ID") << 02640u << false << 0640u;
    QTest::newRow("sticky") << 01777u << false << 0777u;
    // An existing target also ends up with the cleared source mode rather than keeping its own.
    QTest::newRow("set-user-ID onto a file") << 04750u << true << 0750u;
}

void TestPlatformFiles::copyTakesOverPermissionsOnly()
{
    QFETCH(uint, sourceMode);
    QFETCH(bool, targetExists);
    QFETCH(uint, copyMode);
    const QString source = hostPath(QStringLiteral("file.txt"));
    const QString target = hostPath(QStringLiteral("copy.txt"));
    // QFile permission flags have no set-user-ID, set-group-ID or sticky bit, so chmod sets the
    // raw mode.
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(sourceMode)), 0);
    if (targetExists)
        QVERIFY(WriteTestFile(target, "old"));

    QVERIFY(
        CopyFileW(Wide(windowsPath(QStringLiteral("file.txt"))), Wide(windowsPath(QStringLiteral("copy.txt"))), FALSE));
    QCOMPARE(uint(ModeOf(target)), copyMode);
    QCOMPARE(ReadTestFile(target), QByteArray("content"));
}

// A farm account's sparse file costs root no more disk than it costs the farm.
void TestPlatformFiles::copyKeepsHoles()
{
    // A 64 MiB file with five-byte records at offset 0, at the middle and ending at the last byte.
    // The gaps are never written, so the source is sparse wherever the host supports that.
    const qint64 size = qint64(64) << 20;
    const QString source = hostPath(QStringLiteral("sparse"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const qint64 offset : {qint64(0), size / 2, size - 5}) {
        QVERIFY(file.seek(offset));
        QCOMPARE(file.write("data\n"), qint64(5));
    }
    file.close();
    QVERIFY(CopyFileW(Wide(windowsPath(QStringLiteral("sparse"))), Wide(windowsPath(QStringLiteral("copy"))), FALSE));

    const QString target = hostPath(QStringLiteral("copy"));
    QCOMPARE(QFileInfo(target).size(), size);
    struct stat sourceInfo;
    struct stat targetInfo;
    QCOMPARE(::stat(QFile::encodeName(source).constData(), &sourceInfo), 0);
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &targetInfo), 0);
    // The copy may use no more blocks than the source, so holes must stay holes; on failure the
    // target's block count is printed.
    QVERIFY2(targetInfo.st_blocks <= sourceInfo.st_blocks, QByteArray::number(qint64(targetInfo.st_blocks)));
    // Content still matches byte for byte, with holes reading back as zeros on both sides.
    QCOMPARE(ReadTestFile(target), ReadTestFile(source));
}

void TestPlatformFiles::copyOverwritesUnlessTold()
{
    const QString target = hostPath(QStringLiteral("target.txt"));
    // This old content is longer than "content", so the overwrite below proves the target is
    // truncated, not just written over from the start.
    QVERIFY(WriteTestFile(target, "a longer old content"));

    // With the fail-if-exists argument TRUE, the copy is refused and the target is left untouched.
    QVERIFY(!CopyFileW(Wide(windowsPath(QStringLiteral("file.txt"))), Wide(windowsPath(QStringLiteral("target.txt"))),
                       TRUE));
    QCOMPARE(GetLastError(), ERROR_FILE_EXISTS);
    QCOMPARE(ReadTestFile(target), QByteArray("a longer old content"));

    QVERIFY(CopyFileW(Wide(windowsPath(QStringLiteral("file.txt"))), Wide(windowsPath(QStringLiteral("target.txt"))),
                      FALSE));
    QCOMPARE(ReadTestFile(target), QByteArray("content"));
}

void TestPlatformFiles::copyRefuses_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<uint>("error");
    // Copying a file onto itself, directly or through a link, is reported as a sharing violation.
    QTest::newRow("onto itself") << "file.txt" << "file.txt" << uint(ERROR_SHARING_VIOLATION);
    QTest::newRow("onto itself through a link") << "file.txt" << "link-to-file"
                                                << uint(ERROR_SHARING_VIOLATION);
    // A folder may be neither the source nor the target of a copy.
    QTest::newRow("from a folder") << "folder" << "copy" << uint(ERROR_ACCESS_DENIED);
    QTest::newRow("onto a folder") << "file.txt" << "folder" << uint(ERROR_ACCESS_DENIED);
    // A read-only target is refused, not overwritten.
    QTest::newRow("onto a read-only file") << "file.txt" << "readonly.txt" << uint(ERROR_ACCESS_DENIED);
    QTest::newRow("into a missing folder") << "file.txt" << "nofolder\\copy.txt"
                                           << uint(ERROR_PATH_NOT_FOUND);
}

void TestPlatformFiles::copyRefuses()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(uint, error);
    // The target's content is read before the call so the refusal can be shown to leave it
    // unchanged. file.txt, the source in most rows, must keep its content as well.
    const QByteArray before = ReadTestFile(hostPath(target));
    QVERIFY(!CopyFileW(Wide(windowsPath(source)), Wide(windowsPath(target)), FALSE));
    QCOMPARE(uint(GetLastError()), error);
    QCOMPARE(ReadTestFile(hostPath(target)), before);
    QCOMPARE(ReadTestFile(hostPath(QStringLiteral("file.txt"))), QByteArray("content"));
}

void TestPlatformFiles::createDirectory()
{
    QVERIFY(CreateDirectoryW(Wide(windowsPath(QStringLiteral("new"))), nullptr));
    QVERIFY(QFileInfo(hostPath(QStringLiteral("new"))).isDir());
    // A second create of the same name fails with ERROR_ALREADY_EXISTS. A missing parent fails
    // with ERROR_PATH_NOT_FOUND instead of being created.
    QVERIFY(!CreateDirectoryW(Wide(windowsPath(QStringLiteral("new"))), nullptr));
    QCOMPARE(GetLastError(), ERROR_ALREADY_EXISTS);
    QVERIFY(!CreateDirectoryW(Wide(windowsPath(QStringLiteral("missing\\new"))), nullptr));
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
}

void TestPlatformFiles::handleReadsTimesAndSize_data()
{
    QTest::addColumn<DWORD>("desiredAccess");
    // Zero access only queries. Times and size must be readable with any of the three access
    // values.
    QTest::newRow("querying") << DWORD(0);
    QTest::newRow("reading") << GENERIC_READ;
    QTest::newRow("writing") << GENERIC_WRITE;
}

void TestPlatformFiles::handleReadsTimesAndSize()
{
    QFETCH(DWORD, desiredAccess);
    // Half a second of nanoseconds checks that the fractional part survives the tick conversion.
    const timespec written{1600000000, 500000000};
    SetModificationTime(hostPath(QStringLiteral("file.txt")), written);
    const HANDLE file = CreateFileW(Wide(windowsPath(QStringLiteral("file.txt"))), desiredAccess, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);

    FILETIME creation{};
    FILETIME access{};
    FILETIME lastWrite{};
    QVERIFY(GetFileTime(file, &creation, &access, &lastWrite));
    QCOMPARE(Ticks(lastWrite), TicksOf(written));
    // The access time matches too, because SetModificationTime set both times to the same value.
    QCOMPARE(Ticks(access), TicksOf(written));
    // The creation time is only checked to be positive, since the test never sets it.
    QVERIFY(Ticks(creation) > 0);

    LARGE_INTEGER size{};
    QVERIFY(GetFileSizeEx(file, &size));
    // 7 is the byte length of "content".
    QCOMPARE(size.QuadPart, LONGLONG(7));
    QVERIFY(CloseHandle(file));
}

void TestPlatformFiles::handleSetsTimesOnlyWithAttributeAccess()
{
    // The read-only file shows that stamping times needs attribute access, not write access to the
    // content.
    const QString path = windowsPath(QStringLiteral("readonly.txt"));
    const FILETIME time{0x12345670u, 0x01D00000u};

    // A handle opened with zero access cannot set times.
    const HANDLE queryOnly = CreateFileW(Wide(path), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(queryOnly != INVALID_HANDLE_VALUE);
    QVERIFY(!SetFileTime(queryOnly, &time, &time, &time));
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
    QVERIFY(CloseHandle(queryOnly));

    // FILE_WRITE_ATTRIBUTES alone opens even the read-only file; the share mode and the
    // no-buffering flag must not block the open.
    const HANDLE stamping = CreateFileW(Wide(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
    QVERIFY(stamping != INVALID_HANDLE_VALUE);
    // The null pointer skips the access time; only creation and last-write times are passed.
    QVERIFY(SetFileTime(stamping, &time, nullptr, &time));
    FILETIME lastWrite{};
    QVERIFY(GetFileTime(stamping, nullptr, nullptr, &lastWrite));
    QCOMPARE(Ticks(lastWrite), Ticks(time));
    // The new time reaches the host modification time, exact to the tick.
    QCOMPARE(TicksOf(ModificationTime(hostPath(QStringLiteral("readonly.txt")))), Ticks(time));
    QVERIFY(CloseHandle(stamping));
}

void TestPlatformFiles::handleOnFolderNeedsBackupSemantics_data()
{
    QTest::addColumn<DWORD>("access");
    QTest::newRow("querying") << DWORD(0);
    QTest::newRow("reading") << GENERIC_READ;
}

void TestPlatformFiles::handleOnFolderNeedsBackupSemantics()
{
    QFETCH(DWORD, access);
    const QString path = windowsPath(QStringLiteral("folder"));
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, whichever access is asked for.
    QCOMPARE(CreateFileW(Wide(path), access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
             INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);

    // With the flag the folder opens, and its last-write time matches the host modification time.
    const HANDLE folder = CreateFileW(Wide(path), access, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    QVERIFY(folder != INVALID_HANDLE_VALUE);
    FILETIME lastWrite{};
    QVERIFY(GetFileTime(folder, nullptr, nullptr, &lastWrite));
    QCOMPARE(Ticks(lastWrite), TicksOf(ModificationTime(hostPath(QStringLiteral("folder")))));
    QVERIFY(CloseHandle(folder));
}

void TestPlatformFiles::unknownHandleIsRefused()
{
    const HANDLE file =
        CreateFileW(Wide(windowsPath(QStringLiteral("file.txt"))), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Closing the same handle a second time fails with ERROR_INVALID_HANDLE.
    QVERIFY(CloseHandle(file));
    QVERIFY(!CloseHandle(file));
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);

    FILETIME time{};
    LARGE_INTEGER size{};
    // The query calls refuse both INVALID_HANDLE_VALUE and a null handle with
    // ERROR_INVALID_HANDLE.
    QVERIFY(!GetFileTime(INVALID_HANDLE_VALUE, nullptr, nullptr, &time));
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
    QVERIFY(!GetFileSizeEx(nullptr, &size));
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
}

// What a new file's descriptor wrote is read back through it from the start.
void TestPlatformFiles::newFileIsReadBackThroughItsDescriptor()
{
    const HANDLE file = CreateFileW(Wide(windowsPath(QStringLiteral("new.txt"))), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    // Turns the Win32 handle into a C runtime descriptor, so the POSIX and underscore calls below
    // act on the same open file.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), 0);
    QCOMPARE(::write(fd, "written", 7), ssize_t(7));
    char content[16] = {};
    // Right after the write the position is at the end, so a read returns zero bytes.
    QCOMPARE(_read(fd, content, sizeof content), 0);
    // After seeking to 2, the read returns the remaining five bytes; the array's zero fill ends
    // the string for the comparison.
    QCOMPARE(_lseeki64(fd, 2, SEEK_SET), std::int64_t(2));
    QCOMPARE(_read(fd, content, sizeof content), 5);
    QCOMPARE(QByteArray(content), QByteArray("itten"));
    // Seeking to the end reports the full length of 7.
    QCOMPARE(_lseeki64(fd, 0, SEEK_END), std::int64_t(7));
    QCOMPARE(_close(fd), 0);
}

QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "tst_platformfiles.moc"
