// The file calls below a confined root: links on the way or at the end are
// never followed, nothing outside the root is reached, only files and folders
// are opened, and the listing hides names Windows cannot hold.

#include "platform/win32.h"

#include "support/failingcalls.h"
#include "support/packagebuilder.h"
#include "support/widetext.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// A sparse file: two blocks of data far apart, and a hole at its end.
constexpr qint64 kSparseDataAt = 1024 * 1024;
constexpr qint64 kSparseSize = 4 * 1024 * 1024;
constexpr int kSparseBlock = 4096;

bool WriteSparseFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(kSparseBlock, 'a')) == kSparseBlock
           && file.seek(kSparseDataAt) && file.write(QByteArray(kSparseBlock, 'b')) == kSparseBlock
           && file.resize(kSparseSize);
}

// The same content, in no more blocks.
bool IsSparseCopy(const QString &copy, const QString &source)
{
    struct stat copyInfo;
    struct stat sourceInfo;
    return ReadTestFile(copy) == ReadTestFile(source) && ::stat(QFile::encodeName(copy).constData(), &copyInfo) == 0
           && ::stat(QFile::encodeName(source).constData(), &sourceInfo) == 0
           && copyInfo.st_blocks <= sourceInfo.st_blocks;
}

FailingCalls Failing(std::initializer_list<long> numbers, int error)
{
    FailingCalls calls;
    for (const long number : numbers)
        calls.push_back(FailingCall{number, error, FailingCall::When::Always, 0, 0});
    return calls;
}

// glibc's fstat is newfstatat on the descriptor with AT_EMPTY_PATH.
FailingCalls FailingFstat()
{
    FailingCalls calls = Failing({SYS_fstat}, EIO);
    calls.push_back(FailingCall{SYS_newfstatat, EIO, FailingCall::When::ArgumentHasBits, 3, AT_EMPTY_PATH});
    return calls;
}

FailingCalls FailingHoleSearch()
{
    constexpr unsigned kWhence = 2;
    return {FailingCall{SYS_lseek, EINVAL, FailingCall::When::ArgumentIs, kWhence, SEEK_DATA},
            FailingCall{SYS_lseek, EINVAL, FailingCall::When::ArgumentIs, kWhence, SEEK_HOLE}};
}

} // namespace

Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(FailingCalls)

class TestPlatformConfinement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linksAreNotFollowed_data();
    void linksAreNotFollowed();
    void keptFoldersFollowTheRunsOwnChanges();
    void keptFolderMovedOutOfTheRoot();
    void keptFolderReplacedByAnother_data();
    void keptFolderReplacedByAnother();
    void failingHostCalls_data();
    void failingHostCalls();
    void linksThemselvesAreHandled();
    void hardLinkedFilesAreNotChangedInPlace_data();
    void hardLinkedFilesAreNotChangedInPlace();
    void onlyFilesAndFoldersAreOpened();
    void listingHidesForeignNames();
    void rootNamedThroughALink();
    void confinementEndsWithItsLastHolder();
    void descriptorForStdio();
    void ownPrivateFiles_data();
    void ownPrivateFiles();
    void removingFolders();
    void plainFilesBelowAFolder_data();
    void plainFilesBelowAFolder();
    void plainFilesBelowALinkedFolder();

private:
    QString Host(const QString &relative) const { return m_dir->path() + QLatin1Char('/') + relative; }
    QString RootPath(const QString &windowsRelative) const
    {
        return WindowsFolder(Host(QStringLiteral("root"))) + windowsRelative;
    }
    QByteArray Outside() const;
    // The outside secret, with a zone stream, as root/shared.txt too.
    bool LinkSecretIntoRoot() const;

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

bool TestPlatformConfinement::LinkSecretIntoRoot() const
{
    const QByteArray secret = QFile::encodeName(Host(QStringLiteral("outside/secret.txt")));
    return ::link(secret.constData(), QFile::encodeName(Host(QStringLiteral("root/shared.txt"))).constData()) == 0
           && ::setxattr(secret.constData(), "user.DosStream.Zone.Identifier:$DATA", "zone", 4, 0) == 0;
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
    QTest::addColumn<bool>("inStep");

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

    // Each call alone, and within a step that keeps the folders it resolved
    // (with every folder on the way resolved once before).
    for (const bool inStep : {false, true}) {
        const char *const step = inStep ? " in a step" : "";
        QTest::addRow("attributes through a folder link%s", step)
            << QStringLiteral("linkdir\\secret.txt") << Call(attributes) << inStep;
        QTest::addRow("attributes of a stream through a link%s", step)
            << QStringLiteral("linkfile:Zone.Identifier") << Call(attributes) << inStep;
        QTest::addRow("reading a file link%s", step) << QStringLiteral("linkfile") << Call(read) << inStep;
        QTest::addRow("reading through a folder link%s", step)
            << QStringLiteral("linkdir\\secret.txt") << Call(read) << inStep;
        QTest::addRow("writing a file link%s", step) << QStringLiteral("linkfile") << Call(write) << inStep;
        QTest::addRow("appending to a file link%s", step) << QStringLiteral("linkfile") << Call(append) << inStep;
        QTest::addRow("creating through a folder link%s", step)
            << QStringLiteral("linkdir\\new.txt") << Call(write) << inStep;
        QTest::addRow("deleting through a folder link%s", step)
            << QStringLiteral("linkdir\\secret.txt") << Call(remove) << inStep;
        QTest::addRow("deleting a stream through a link%s", step)
            << QStringLiteral("linkfile:Zone.Identifier") << Call(remove) << inStep;
        QTest::addRow("read-only through a folder link%s", step)
            << QStringLiteral("linkdir\\secret.txt") << Call(readOnly) << inStep;
        QTest::addRow("folder through a folder link%s", step)
            << QStringLiteral("linkdir\\new") << Call(makeFolder) << inStep;
        QTest::addRow("copying onto a file link's target%s", step)
            << QStringLiteral("linkdir\\secret.txt") << Call(copyTo) << inStep;
        QTest::addRow("copying from a file link%s", step) << QStringLiteral("linkfile") << Call(copyFrom) << inStep;
        QTest::addRow("moving through a folder link%s", step)
            << QStringLiteral("linkdir\\secret.txt") << Call(moveOnto) << inStep;
        QTest::addRow("listing a folder link%s", step) << QStringLiteral("linkdir\\*") << Call(list) << inStep;
        QTest::addRow("listing a link inside the root%s", step)
            << QStringLiteral("sub\\inner\\*") << Call(list) << inStep;
        QTest::addRow("climbing out%s", step)
            << QStringLiteral("sub\\..\\..\\outside\\secret.txt") << Call(read) << inStep;
        QTest::addRow("climbing out to write%s", step)
            << QStringLiteral("..\\outside\\new.txt") << Call(write) << inStep;
        QTest::addRow("stamping through a folder link%s", step)
            << QStringLiteral("linkdir\\secret.txt") << Call(stamp) << inStep;
    }
}

void TestPlatformConfinement::linksAreNotFollowed()
{
    QFETCH(QString, path);
    QFETCH(Call, call);
    QFETCH(bool, inStep);
    std::unique_ptr<KeptFolders> step;
    if (inStep) {
        step.reset(new KeptFolders);
        QVERIFY(Opens(RootPath(QStringLiteral("sub\\file.txt")), GENERIC_READ, OPEN_EXISTING));
        GetFileAttributesW(Wide(RootPath(path)));
    }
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

// A step that keeps its folders sees the folders the run itself removes,
// creates and renames as they are now.
void TestPlatformConfinement::keptFoldersFollowTheRunsOwnChanges()
{
    const KeptFolders step;
    QVERIFY(CreateDirectoryW(Wide(RootPath(QStringLiteral("step"))), nullptr));
    QVERIFY(Opens(RootPath(QStringLiteral("step\\one")), GENERIC_WRITE, CREATE_NEW));
    QVERIFY(DeleteFileW(Wide(RootPath(QStringLiteral("step\\one")))));
    QVERIFY(RemoveDirectoryW(Wide(RootPath(QStringLiteral("step")))));
    QVERIFY(CreateDirectoryW(Wide(RootPath(QStringLiteral("step"))), nullptr));
    QVERIFY(Opens(RootPath(QStringLiteral("step\\two")), GENERIC_WRITE, CREATE_NEW));
    QVERIFY(QFileInfo(Host(QStringLiteral("root/step/two"))).isFile());

    QVERIFY(MoveFileExW(Wide(RootPath(QStringLiteral("step"))), Wide(RootPath(QStringLiteral("renamed"))), 0));
    QVERIFY(!Opens(RootPath(QStringLiteral("step\\three")), GENERIC_WRITE, CREATE_NEW));
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
    QVERIFY(!QFileInfo::exists(Host(QStringLiteral("root/renamed/three"))));
    QCOMPARE(step.MovedFolder(), QString());
}

// Another account moves a folder that the step resolved out of the root and
// puts a link in its place: the step's later effects land in the moved
// folder, never where the link leads, and the step learns that the folder
// is gone from its place. Once the step has ended, the link stops every call.
void TestPlatformConfinement::keptFolderMovedOutOfTheRoot()
{
    QVERIFY(QDir().mkpath(Host(QStringLiteral("root/area/inner"))));
    {
        const KeptFolders step;
        QVERIFY(Opens(RootPath(QStringLiteral("area\\first.txt")), GENERIC_WRITE, CREATE_NEW));
        QVERIFY(Opens(RootPath(QStringLiteral("area\\inner\\first.txt")), GENERIC_WRITE, CREATE_NEW));
        QCOMPARE(step.MovedFolder(), QString());
        QVERIFY(QDir().rename(Host(QStringLiteral("root/area")), Host(QStringLiteral("outside/moved"))));
        QVERIFY(QFile::link(Host(QStringLiteral("outside")), Host(QStringLiteral("root/area"))));

        QVERIFY(Opens(RootPath(QStringLiteral("area\\secret.txt")), GENERIC_WRITE, CREATE_ALWAYS));
        QVERIFY(QFileInfo(Host(QStringLiteral("outside/moved/secret.txt"))).isFile());
        QCOMPARE(ReadTestFile(Host(QStringLiteral("outside/secret.txt"))), kSecret);
        QCOMPARE(step.MovedFolder(), RootPath(QStringLiteral("area\\")));
    }
    QVERIFY(!Opens(RootPath(QStringLiteral("area\\secret.txt")), GENERIC_WRITE, CREATE_ALWAYS));
    QCOMPARE(GetLastError(), ERROR_CANT_ACCESS_FILE);
    QCOMPARE(ReadTestFile(Host(QStringLiteral("outside/secret.txt"))), kSecret);
}

// A folder of the same name in its place is not the one the step wrote into;
// a step within the step leaves the outer one's folders kept at its end.
void TestPlatformConfinement::keptFolderReplacedByAnother_data()
{
    QTest::addColumn<bool>("innerStep");

    QTest::newRow("one step") << false;
    QTest::newRow("after an inner step") << true;
}

void TestPlatformConfinement::keptFolderReplacedByAnother()
{
    QFETCH(bool, innerStep);
    QVERIFY(QDir().mkpath(Host(QStringLiteral("root/area"))));
    const KeptFolders step;
    QVERIFY(Opens(RootPath(QStringLiteral("area\\first.txt")), GENERIC_WRITE, CREATE_NEW));
    if (innerStep) {
        const KeptFolders inner;
        QVERIFY(Opens(RootPath(QStringLiteral("sub\\second.txt")), GENERIC_WRITE, CREATE_NEW));
    }
    QVERIFY(QDir().rename(Host(QStringLiteral("root/area")), Host(QStringLiteral("outside/moved"))));
    QVERIFY(QDir().mkpath(Host(QStringLiteral("root/area"))));

    QCOMPARE(step.MovedFolder(), RootPath(QStringLiteral("area\\")));
}

// A host call that fails where it never fails for a file: the layer refuses
// what it could not check, and copies what it could not search for holes.
// The check runs with the calls failing and tells whether the layer did so.
void TestPlatformConfinement::failingHostCalls_data()
{
    QTest::addColumn<FailingCalls>("calls");
    QTest::addColumn<Call>("check");

    QTest::newRow("statx of an opened pipe")
        << Failing({SYS_statx}, EIO)
        << Call([](const QString &root) { return !Opens(root + QLatin1String("pipe"), GENERIC_READ, OPEN_EXISTING); });
    QTest::newRow("fstat of a linked file whose stream goes") << FailingFstat() << Call([](const QString &root) {
        return !DeleteFileW(Wide(root + QLatin1String("shared.txt:Zone.Identifier")));
    });
    QTest::newRow("readlink of an examined root")
        << Failing({SYS_readlink, SYS_readlinkat}, EIO) << Call([](const QString &root) {
               RootFolder folder;
               return !ExamineRootFolder(root, &folder);
           });
    QTest::newRow("readlink of a root being confined")
        << Failing({SYS_readlink, SYS_readlinkat}, EIO) << Call([](const QString &root) {
               EndConfinement();
               return !ConfineToRoot(root);
           });
    QTest::newRow("hole search of a sparse copy") << FailingHoleSearch() << Call([this](const QString &root) {
        return CopyFileW(Wide(root + QLatin1String("sparse.bin")), Wide(root + QLatin1String("copy.bin")), FALSE)
               && IsSparseCopy(Host(QStringLiteral("root/copy.bin")), Host(QStringLiteral("root/sparse.bin")));
    });
}

void TestPlatformConfinement::failingHostCalls()
{
    QFETCH(FailingCalls, calls);
    QFETCH(Call, check);
    QCOMPARE(::mkfifo(QFile::encodeName(Host(QStringLiteral("root/pipe"))).constData(), 0666), 0);
    QVERIFY(LinkSecretIntoRoot());
    QVERIFY(WriteSparseFile(Host(QStringLiteral("root/sparse.bin"))));
    const QByteArray before = Outside();

    const ChildResult result = RunWithFailingCalls(calls, [this, &check]() { return check(RootPath(QString())); });

    if (result == ChildResult::Unsupported)
        QSKIP("this host cannot make its calls fail on demand (a seccomp filter on x86-64)");
    QVERIFY(result == ChildResult::Passed);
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
    QTest::newRow("remove its stream") << Call([path](const QString &) {
        return bool(DeleteFileW(Wide(path() + QLatin1String(":Zone.Identifier"))));
    }) << true;
    // Not the root's own to copy: many names would cost a copy each.
    QTest::newRow("copy from") << Call([this, path](const QString &) {
        return bool(CopyFileW(Wide(path()), Wide(RootPath(QStringLiteral("sub\\copy.txt"))), FALSE));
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
    QVERIFY(LinkSecretIntoRoot());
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

// A reader that confines the root a run holds must not end the run's
// confinement, and no other root may take its place meanwhile.
void TestPlatformConfinement::confinementEndsWithItsLastHolder()
{
    QVERIFY(QDir().mkpath(Host(QStringLiteral("other"))));
    QVERIFY(ConfineToRoot(WindowsFolder(Host(QStringLiteral("root")))));
    EndConfinement();
    QVERIFY(!ConfineToRoot(WindowsFolder(Host(QStringLiteral("other")))));
    QCOMPARE(GetLastError(), ERROR_BUSY);

    QVERIFY(!Opens(RootPath(QStringLiteral("linkfile")), GENERIC_READ, OPEN_EXISTING));
    QCOMPARE(GetLastError(), ERROR_CANT_ACCESS_FILE);
    EndConfinement();
    QVERIFY(ConfineToRoot(WindowsFolder(Host(QStringLiteral("other")))));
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

// A file that a later run trusts: the running account's, under one name,
// that no other account may write; decided on the open file.
void TestPlatformConfinement::ownPrivateFiles_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<bool>("own");

    QTest::newRow("own, 644") << 0644u << false << false << true;
    QTest::newRow("own, 600") << 0600u << false << false << true;
    QTest::newRow("group may write") << 0664u << false << false << false;
    QTest::newRow("others may write") << 0646u << false << false << false;
    QTest::newRow("a second name") << 0644u << true << false << false;
    QTest::newRow("another account's") << 0644u << false << true << false;
}

void TestPlatformConfinement::ownPrivateFiles()
{
    QFETCH(uint, mode);
    QFETCH(bool, secondName);
    QFETCH(bool, otherOwner);
    QFETCH(bool, own);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("only root can give the file to another account");
    const QByteArray host = QFile::encodeName(Host(QStringLiteral("root/sub/file.txt")));
    QCOMPARE(::chmod(host.constData(), mode_t(mode)), 0);
    if (secondName)
        QCOMPARE(::link(host.constData(), QFile::encodeName(Host(QStringLiteral("outside/second"))).constData()), 0);
    if (otherOwner)
        QCOMPARE(::chown(host.constData(), 65534, 65534), 0);

    const HANDLE file = CreateFileW(Wide(RootPath(QStringLiteral("sub\\file.txt"))), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    QCOMPARE(IsOwnPrivateFile(file), own);
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(IsOwnPrivateFile(fd), own);
    QCOMPARE(_close(fd), 0);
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

void TestPlatformConfinement::plainFilesBelowAFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<uint>("error");
    QTest::newRow("a plain file") << QStringLiteral("sub\\file.txt") << uint(ERROR_SUCCESS);
    QTest::newRow("forward slashes") << QStringLiteral("sub/file.txt") << uint(ERROR_SUCCESS);
    QTest::newRow("a file link") << QStringLiteral("linkfile") << uint(ERROR_CANT_ACCESS_FILE);
    QTest::newRow("through a folder link") << QStringLiteral("linkdir\\secret.txt") << uint(ERROR_CANT_ACCESS_FILE);
    QTest::newRow("through a link that stays inside")
        << QStringLiteral("sub\\inner\\file.txt") << uint(ERROR_CANT_ACCESS_FILE);
    QTest::newRow("climbing out") << QStringLiteral("..\\outside\\secret.txt") << uint(ERROR_CANT_ACCESS_FILE);
    QTest::newRow("a folder") << QStringLiteral("sub") << uint(ERROR_BAD_FILE_TYPE);
    QTest::newRow("missing") << QStringLiteral("missing.txt") << uint(ERROR_FILE_NOT_FOUND);
}

// A package's files folder, outside any confined root: only what lies there
// plainly is opened.
void TestPlatformConfinement::plainFilesBelowAFolder()
{
    QFETCH(QString, path);
    QFETCH(uint, error);
    EndConfinement();
    const HANDLE folder = OpenPlainFolder(Wide(WindowsFolder(Host(QStringLiteral("root")))));
    QVERIFY(folder != INVALID_HANDLE_VALUE);
    const HANDLE file = OpenPlainFileBelow(folder, Wide(path));
    QCOMPARE(uint(GetLastError()), error);
    QVERIFY(CloseHandle(folder));
    QCOMPARE(file != INVALID_HANDLE_VALUE, error == ERROR_SUCCESS);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size{};
    QVERIFY(GetFileSizeEx(file, &size));
    QCOMPARE(size.QuadPart, LONGLONG(7));
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY);
    char content[16] = {};
    QCOMPARE(_read(fd, content, sizeof content), 7);
    QCOMPARE(QByteArray(content), QByteArray("inside\n"));
    QCOMPARE(_close(fd), 0);
}

void TestPlatformConfinement::plainFilesBelowALinkedFolder()
{
    EndConfinement();
    QVERIFY(QFile::link(Host(QStringLiteral("root")), Host(QStringLiteral("rootlink"))));
    const QString folder = WindowsFolder(Host(QStringLiteral("rootlink")));
    const HANDLE linked = OpenPlainFolder(Wide(folder));
    QCOMPARE(linked, INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_CANT_ACCESS_FILE);
    QCOMPARE(OpenPlainFileBelow(linked, Wide(QStringLiteral("sub\\file.txt"))), INVALID_HANDLE_VALUE);
    QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
}

QTEST_GUILESS_MAIN(TestPlatformConfinement)
#include "tst_platformconfinement.moc"
