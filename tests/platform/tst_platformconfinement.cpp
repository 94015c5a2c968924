// The file calls below a confined root: links on the way or at the end are
// never followed, nothing outside the root is reached, only files and folders
// are opened, and the listing hides names Windows cannot hold.

#include "platform/win32.h"

#include "support/packagebuilder.h"
#include "support/widetext.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QByteArray kSecret = "outside the root\n";

using Call = std::function<bool(const QString &root)>;

bool Opens(const QString &path, DWORD access, DWORD disposition)
{
    const HANDLE file = CreateFileW(Wide(path), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Call)

class TestPlatformConfinement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linksAreNotFollowed_data();
    void linksAreNotFollowed();
    void linksThemselvesAreHandled();
    void hardLinkedFilesAreNotChangedInPlace_data();
    void hardLinkedFilesAreNotChangedInPlace();
    void onlyFilesAndFoldersAreOpened();
    void listingHidesForeignNames();
    void rootNamedThroughALink();
    void descriptorForStdio();
    void removingFolders();

private:
    QString Host(const QString &relative) const { return m_dir->path() + QLatin1Char('/') + relative; }
    QString RootPath(const QString &windowsRelative) const
    {
        return WindowsFolder(Host(QStringLiteral("root"))) + windowsRelative;
    }
    QByteArray Outside() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlatformConfinement::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(WriteTestFile(Host(QStringLiteral("outside/secret.txt")), kSecret));
    QVERIFY(WriteTestFile(Host(QStringLiteral("root/sub/file.txt")), "inside\n"));
    QVERIFY(QFile::link(Host(QStringLiteral("outside")), Host(QStringLiteral("root/linkdir"))));
    QVERIFY(QFile::link(QStringLiteral("../outside/secret.txt"), Host(QStringLiteral("root/linkfile"))));
    QVERIFY(QFile::link(QStringLiteral("../sub"), Host(QStringLiteral("root/sub/inner"))));
    QVERIFY(ConfineToRoot(WindowsFolder(Host(QStringLiteral("root")))));
}

void TestPlatformConfinement::cleanup()
{
    EndConfinement();
    // Qt cannot remove a name that is not UTF-8.
    ::unlink((QFile::encodeName(Host(QStringLiteral("root/sub/"))) + "bad\xff").constData());
}

QByteArray TestPlatformConfinement::Outside() const
{
    QByteArray state;
    const QFileInfoList entries =
        QDir(Host(QStringLiteral("outside"))).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        state += entry.fileName().toUtf8() + ' ' + QByteArray::number(entry.lastModified().toMSecsSinceEpoch()) + ' '
                 + QByteArray::number(qint64(entry.permissions())) + ' ' + ReadTestFile(entry.filePath()) + '\n';
    char value[64];
    const ssize_t size = ::getxattr(QFile::encodeName(Host(QStringLiteral("outside/secret.txt"))).constData(),
                                    "user.DosStream.Zone.Identifier:$DATA", value, sizeof value);
    return state + QByteArray(value, int(qMax<ssize_t>(size, 0)));
}

void TestPlatformConfinement::linksAreNotFollowed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Call>("call");

    const auto attributes = [](const QString &path) {
        return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
    };
    const auto read = [](const QString &path) { return Opens(path, GENERIC_READ, OPEN_EXISTING); };
    const auto write = [](const QString &path) { return Opens(path, GENERIC_WRITE, CREATE_ALWAYS); };
    const auto append = [](const QString &path) { return Opens(path, FILE_APPEND_DATA, OPEN_ALWAYS); };
    const auto remove = [](const QString &path) { return bool(DeleteFileW(Wide(path))); };
    const auto readOnly = [](const QString &path) {
        return bool(SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_READONLY));
    };
    const auto makeFolder = [](const QString &path) { return bool(CreateDirectoryW(Wide(path), nullptr)); };
    const auto copyTo = [this](const QString &path) {
        return bool(CopyFileW(Wide(RootPath(QStringLiteral("sub\\file.txt"))), Wide(path), FALSE));
    };
    const auto copyFrom = [this](const QString &path) {
        return bool(CopyFileW(Wide(path), Wide(RootPath(QStringLiteral("copy.txt"))), FALSE));
    };
    const auto moveOnto = [this](const QString &path) {
        return bool(MoveFileExW(Wide(RootPath(QStringLiteral("sub\\file.txt"))), Wide(path),
                                MOVEFILE_REPLACE_EXISTING));
    };
    const auto list = [](const QString &path) {
        WIN32_FIND_DATAW data;
        const HANDLE search = FindFirstFileW(Wide(path), &data);
        if (search == INVALID_HANDLE_VALUE)
            return false;
        FindClose(search);
        return true;
    };
    const auto stamp = [](const QString &path) {
        const HANDLE file = CreateFileW(Wide(path), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const FILETIME time{0, 0x01d00000};
        const bool stamped = SetFileTime(file, nullptr, &time, &time);
        CloseHandle(file);
        return stamped;
    };

    QTest::newRow("attributes through a folder link") << QStringLiteral("linkdir\\secret.txt") << Call(attributes);
    QTest::newRow("attributes of a stream through a link")
        << QStringLiteral("linkfile:Zone.Identifier") << Call(attributes);
    QTest::newRow("reading a file link") << QStringLiteral("linkfile") << Call(read);
    QTest::newRow("reading through a folder link") << QStringLiteral("linkdir\\secret.txt") << Call(read);
    QTest::newRow("writing a file link") << QStringLiteral("linkfile") << Call(write);
    QTest::newRow("appending to a file link") << QStringLiteral("linkfile") << Call(append);
    QTest::newRow("creating through a folder link") << QStringLiteral("linkdir\\new.txt") << Call(write);
    QTest::newRow("deleting through a folder link") << QStringLiteral("linkdir\\secret.txt") << Call(remove);
    QTest::newRow("deleting a stream through a link") << QStringLiteral("linkfile:Zone.Identifier") << Call(remove);
    QTest::newRow("read-only through a folder link") << QStringLiteral("linkdir\\secret.txt") << Call(readOnly);
    QTest::newRow("folder through a folder link") << QStringLiteral("linkdir\\new") << Call(makeFolder);
    QTest::newRow("copying onto a file link's target") << QStringLiteral("linkdir\\secret.txt") << Call(copyTo);
    QTest::newRow("copying from a file link") << QStringLiteral("linkfile") << Call(copyFrom);
    QTest::newRow("moving through a folder link") << QStringLiteral("linkdir\\secret.txt") << Call(moveOnto);
    QTest::newRow("listing a folder link") << QStringLiteral("linkdir\\*") << Call(list);
    QTest::newRow("listing a link inside the root") << QStringLiteral("sub\\inner\\*") << Call(list);
    QTest::newRow("climbing out") << QStringLiteral("sub\\..\\..\\outside\\secret.txt") << Call(read);
    QTest::newRow("climbing out to write") << QStringLiteral("..\\outside\\new.txt") << Call(write);
    QTest::newRow("stamping through a folder link") << QStringLiteral("linkdir\\secret.txt") << Call(stamp);
}

void TestPlatformConfinement::linksAreNotFollowed()
{
    QFETCH(QString, path);
    QFETCH(Call, call);
    QCOMPARE(::setxattr(QFile::encodeName(Host(QStringLiteral("outside/secret.txt"))).constData(),
                        "user.DosStream.Zone.Identifier:$DATA", "zone", 4, 0),
             0);
    const QByteArray before = Outside();

    QVERIFY(!call(RootPath(path)));

    const DWORD error = GetLastError();
    QVERIFY2(error == ERROR_CANT_ACCESS_FILE || error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND,
             QByteArray::number(uint(error)).constData());
    QCOMPARE(Outside(), before);
}

// A link is described, stamped, renamed and deleted as itself.
// A name in the root that shares its file with a name outside.
void TestPlatformConfinement::hardLinkedFilesAreNotChangedInPlace_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<bool>("refused");

    const auto path = [this]() { return RootPath(QStringLiteral("shared.txt")); };
    QTest::newRow("write") << Call([path](const QString &) { return Opens(path(), GENERIC_WRITE, OPEN_EXISTING); })
                           << true;
    QTest::newRow("empty") << Call([path](const QString &) { return Opens(path(), GENERIC_WRITE, CREATE_ALWAYS); })
                           << true;
    QTest::newRow("append")
        << Call([path](const QString &) { return Opens(path(), FILE_APPEND_DATA, OPEN_ALWAYS); }) << true;
    QTest::newRow("copy onto") << Call([this, path](const QString &) {
        return bool(CopyFileW(Wide(RootPath(QStringLiteral("sub\\file.txt"))), Wide(path()), FALSE));
    }) << true;
    QTest::newRow("stamp") << Call([path](const QString &) {
        const HANDLE file = CreateFileW(Wide(path()), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const FILETIME time{0, 0x01d00000};
        const bool stamped = SetFileTime(file, &time, &time, &time);
        const DWORD error = GetLastError();
        CloseHandle(file);
        SetLastError(error);
        return stamped;
    }) << true;
    QTest::newRow("make read-only") << Call([path](const QString &) {
        return bool(SetFileAttributesW(Wide(path()), FILE_ATTRIBUTE_READONLY));
    }) << true;
    QTest::newRow("read") << Call([path](const QString &) { return Opens(path(), GENERIC_READ, OPEN_EXISTING); })
                          << false;
    QTest::newRow("replace by a rename") << Call([this, path](const QString &) {
        return bool(MoveFileExW(Wide(RootPath(QStringLiteral("sub\\file.txt"))), Wide(path()),
                                MOVEFILE_REPLACE_EXISTING));
    }) << false;
}

void TestPlatformConfinement::hardLinkedFilesAreNotChangedInPlace()
{
    QFETCH(Call, call);
    QFETCH(bool, refused);
    QCOMPARE(::link(QFile::encodeName(Host(QStringLiteral("outside/secret.txt"))).constData(),
                    QFile::encodeName(Host(QStringLiteral("root/shared.txt"))).constData()),
             0);
    const QByteArray before = Outside();

    QCOMPARE(call(QString()), !refused);
    if (refused)
        QCOMPARE(GetLastError(), ERROR_TOO_MANY_LINKS);
    QCOMPARE(Outside(), before);
}

void TestPlatformConfinement::linksThemselvesAreHandled()
{
    const QByteArray before = Outside();
    const DWORD attributes = GetFileAttributesW(Wide(RootPath(QStringLiteral("linkdir"))));
    QCOMPARE(attributes, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    QVERIFY(MoveFileExW(Wide(RootPath(QStringLiteral("linkfile"))), Wide(RootPath(QStringLiteral("moved"))), 0));
    QVERIFY(QFileInfo(Host(QStringLiteral("root/moved"))).isSymLink());
    QVERIFY(DeleteFileW(Wide(RootPath(QStringLiteral("moved")))));
    QVERIFY(DeleteFileW(Wide(RootPath(QStringLiteral("linkdir")))));
    QVERIFY(!QFileInfo::exists(Host(QStringLiteral("root/linkdir"))));
    QCOMPARE(Outside(), before);
    QCOMPARE(ReadTestFile(Host(QStringLiteral("outside/secret.txt"))), kSecret);
}

// A pipe would block the run and a device give data without end.
void TestPlatformConfinement::onlyFilesAndFoldersAreOpened()
{
    QCOMPARE(::mkfifo(QFile::encodeName(Host(QStringLiteral("root/pipe"))).constData(), 0666), 0);
    QVERIFY(!Opens(RootPath(QStringLiteral("pipe")), GENERIC_READ, OPEN_EXISTING));
    QCOMPARE(GetLastError(), ERROR_BAD_FILE_TYPE);
    QVERIFY(!Opens(RootPath(QStringLiteral("pipe")), GENERIC_WRITE, CREATE_ALWAYS));
    QCOMPARE(GetLastError(), ERROR_BAD_FILE_TYPE);
    QVERIFY(!CopyFileW(Wide(RootPath(QStringLiteral("pipe"))), Wide(RootPath(QStringLiteral("copy"))), FALSE));
    QCOMPARE(GetLastError(), ERROR_BAD_FILE_TYPE);
    // Outside the root, where links are followed, a device is refused all the same.
    QVERIFY(!Opens(QStringLiteral("\\dev\\zero"), GENERIC_READ, OPEN_EXISTING));
    QCOMPARE(GetLastError(), ERROR_BAD_FILE_TYPE);
    // A name taken in the meantime is never written through.
    QVERIFY(!Opens(RootPath(QStringLiteral("linkfile")), GENERIC_WRITE, CREATE_NEW));
    QCOMPARE(GetLastError(), ERROR_FILE_EXISTS);
}

void TestPlatformConfinement::listingHidesForeignNames()
{
    const QList<QByteArray> foreign = {"a\\b", "star*", "what?", "bad\xff"};
    for (const QByteArray &name : foreign) {
        const int fd = ::creat((QFile::encodeName(Host(QStringLiteral("root/sub/"))) + name).constData(), 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(Wide(RootPath(QStringLiteral("sub\\*"))), &data);
    QVERIFY(search != INVALID_HANDLE_VALUE);
    QStringList names;
    do
        names << QString::fromUtf16(data.cFileName);
    while (FindNextFileW(search, &data));
    FindClose(search);
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("file.txt"),
                                 QStringLiteral("inner")}));
    // The folder keeps them, and so is not empty.
    QVERIFY(!RemoveDirectoryW(Wide(RootPath(QStringLiteral("sub")))));
    QCOMPARE(GetLastError(), ERROR_DIR_NOT_EMPTY);
}

// The root may be named through a link of its own; paths through that name
// are confined all the same.
void TestPlatformConfinement::rootNamedThroughALink()
{
    EndConfinement();
    QVERIFY(QFile::link(Host(QStringLiteral("root")), Host(QStringLiteral("rootlink"))));
    const QString root = WindowsFolder(Host(QStringLiteral("rootlink")));
    QVERIFY(ConfineToRoot(root));
    QVERIFY(Opens(root + QLatin1String("sub\\file.txt"), GENERIC_READ, OPEN_EXISTING));
    QVERIFY(!Opens(root + QLatin1String("linkfile"), GENERIC_READ, OPEN_EXISTING));
    QCOMPARE(GetLastError(), ERROR_CANT_ACCESS_FILE);
    QVERIFY(!Opens(RootPath(QStringLiteral("linkfile")), GENERIC_READ, OPEN_EXISTING));
    QCOMPARE(GetLastError(), ERROR_CANT_ACCESS_FILE);
    QVERIFY(LockConfinedRoot());
}

void TestPlatformConfinement::descriptorForStdio()
{
    const HANDLE file = CreateFileW(Wide(RootPath(QStringLiteral("sub\\file.txt"))), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY);
    QVERIFY(fd >= 0);
    QFile content;
    QVERIFY(content.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(content.readAll(), QByteArray("inside\n"));
    // The handle went over to the descriptor.
    QVERIFY(!CloseHandle(file));
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);

    const HANDLE query = CreateFileW(Wide(RootPath(QStringLiteral("sub\\file.txt"))), 0, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(query != INVALID_HANDLE_VALUE);
    QCOMPARE(_open_osfhandle(reinterpret_cast<std::intptr_t>(query), _O_RDONLY), -1);
    QVERIFY(CloseHandle(query));
}

void TestPlatformConfinement::removingFolders()
{
    QVERIFY(!RemoveDirectoryW(Wide(RootPath(QStringLiteral("sub")))));
    QCOMPARE(GetLastError(), ERROR_DIR_NOT_EMPTY);
    QVERIFY(!RemoveDirectoryW(Wide(RootPath(QStringLiteral("linkdir")))));
    QVERIFY(QFileInfo(Host(QStringLiteral("root/linkdir"))).isSymLink());
    QVERIFY(QDir().mkpath(Host(QStringLiteral("root/empty"))));
    QVERIFY(RemoveDirectoryW(Wide(RootPath(QStringLiteral("empty")))));
    QCOMPARE(GetLastError(), ERROR_SUCCESS);
}

QTEST_GUILESS_MAIN(TestPlatformConfinement)
#include "tst_platformconfinement.moc"
