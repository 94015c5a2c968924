/*
 * Checks how CleanFolder deletes a folder's contents and how EmptyFolderExcept empties a folder
 * except for one name. Every test builds a fresh tree under "root" in its own temporary folder,
 * runs the call, and compares the remaining entries with SnapshotTree. The second argument decides
 * whether the root itself is to go, and the third whether sub-folders are entered. The fourth is a
 * minimum age in minutes, where -1 means none, and the optional fifth is a list of name endings
 * that limits what goes. A second temporary folder holds link targets that must never change.
 */
#include "foundation/cleanfolder.h"

#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

bool SetAgeMinutes(const QString &path, int minutes)
{
    // The time is set that many minutes in the past, for both access and modification.
    const std::time_t seconds = std::time(nullptr) - std::time_t(minutes) * 60;
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // AT_SYMLINK_NOFOLLOW ages a link itself, not its target.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

class TestCleanFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingFolderIsClean_data();
    void missingFolderIsClean();
    void minimumAgeKeepsYoungFiles_data();
    void minimumAgeKeepsYoungFiles();
    void removesWholeTree();
    void undeletableFileKeepsItsFolders();
    void withoutRecursionSubFoldersStay();
    void keptFolderIsNoFailureWhenNotToBeRemoved();
    void endingsSelectFilesAndFolders();
    void linksAreRemovedNeverFollowed_data();
    void linksAreRemovedNeverFollowed();
    void rootThatIsALinkIsFollowed();
    void emptyingKeepsOneName();

private:
    QString Path(const QString &relative) const { return m_dir->filePath(relative); }
    QString Root() const { return Path(QStringLiteral("root")); }
    void MakeFiles(const QStringList &relativePaths);

    // This folder holds each test's tree under "root".
    std::unique_ptr<QTemporaryDir> m_dir;
    // This holds link targets outside the tree, which the tests check stay untouched.
    std::unique_ptr<QTemporaryDir> m_outside;
};

void TestCleanFolder::init()
{
    // init runs before every test function and data row. Replacing the pointers deletes the
    // previous folders, so no state carries over between tests.
    m_dir = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_outside->isValid());
}

void TestCleanFolder::MakeFiles(const QStringList &relativePaths)
{
    for (const QString &relative : relativePaths)
        QVERIFY(WriteTestFile(Path(QStringLiteral("root/") + relative), "data"));
}

void TestCleanFolder::missingFolderIsClean_data()
{
    QTest::addColumn<QString>("folder");
    // An empty path and a missing folder both count as already clean, so the call must succeed.
    QTest::newRow("empty text") << QString();
    QTest::newRow("missing") << "\\no\\such\\folder";
}

void TestCleanFolder::missingFolderIsClean()
{
    QFETCH(QString, folder);
    QVERIFY(CleanFolder(folder, true, true, -1));
}

void TestCleanFolder::minimumAgeKeepsYoungFiles_data()
{
    QTest::addColumn<int>("ageMinutes");
    QTest::addColumn<bool>("kept");
    // The limit is 60 minutes: a 10-minute-old file is kept, while a 120-minute-old one goes.
    QTest::newRow("10 minutes old") << 10 << true;
    QTest::newRow("2 hours old") << 120 << false;
}

void TestCleanFolder::minimumAgeKeepsYoungFiles()
{
    QFETCH(int, ageMinutes);
    QFETCH(bool, kept);
    MakeFiles({QStringLiteral("file.log")});
    QVERIFY(SetAgeMinutes(Path(QStringLiteral("root/file.log")), ageMinutes));

    QVERIFY(CleanFolder(Root(), true, true, 60));
    QCOMPARE(QFileInfo::exists(Path(QStringLiteral("root/file.log"))), kept);
    // The root survives exactly when its file does, because only an empty root can be removed.
    QCOMPARE(QFileInfo::exists(Root()), kept);
}

void TestCleanFolder::removesWholeTree()
{
    MakeFiles({QStringLiteral("a.txt"), QStringLiteral("readonly.txt"), QStringLiteral("sub/b.txt"),
               QStringLiteral("sub/deeper/c.txt")});
    QVERIFY(QDir().mkpath(Path(QStringLiteral("root/sub/empty"))));
    // A read-only file must still be deleted.
    QVERIFY(QFile::setPermissions(Path(QStringLiteral("root/readonly.txt")), QFile::ReadOwner));

    // This shows the Windows form of the path is accepted as well.
    QVERIFY(CleanFolder(WindowsPath(Root()), true, true, -1));
    QVERIFY(!QFileInfo::exists(Root()));
}

void TestCleanFolder::undeletableFileKeepsItsFolders()
{
    MakeFiles({QStringLiteral("a.txt"), QStringLiteral("sub/stuck.txt"), QStringLiteral("sub/b.txt"),
               QStringLiteral("other/c.txt")});
    const ImmutableFile stuck(Path(QStringLiteral("root/sub/stuck.txt")));
    if (!stuck.IsSet())
        QSKIP("chattr +i is not available here, so no file can be made undeletable");

    // One undeletable file makes the whole call fail. Its folder stays, but everything else under
    // the root still goes.
    QVERIFY(!CleanFolder(Root(), true, true, -1));
    const TreeSnapshot left = SnapshotTree(Root());
    QCOMPARE(left.keys(), (QStringList{QStringLiteral("sub"), QStringLiteral("sub/stuck.txt")}));
}

void TestCleanFolder::withoutRecursionSubFoldersStay()
{
    MakeFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("sub/c.txt")});

    // Without recursion only the top-level files go. Because "sub" stays, the root cannot be
    // removed, and the call reports failure.
    QVERIFY(!CleanFolder(Root(), true, false, -1));
    QCOMPARE(SnapshotTree(Root()).keys(), (QStringList{QStringLiteral("sub"), QStringLiteral("sub/c.txt")}));
}

void TestCleanFolder::keptFolderIsNoFailureWhenNotToBeRemoved()
{
    MakeFiles({QStringLiteral("a.txt"), QStringLiteral("sub/c.txt")});

    // When the root is to stay, leaving "sub" in place is still a success.
    QVERIFY(CleanFolder(Root(), false, false, -1));
    QCOMPARE(SnapshotTree(Root()).keys(), (QStringList{QStringLiteral("sub"), QStringLiteral("sub/c.txt")}));
    // With recursion but the root kept, everything below goes and the root remains as an empty
    // folder.
    QVERIFY(CleanFolder(Root(), false, true, -1));
    QVERIFY(QFileInfo(Root()).isDir());
    QCOMPARE(SnapshotTree(Root()).keys(), QStringList());
}

void TestCleanFolder::endingsSelectFilesAndFolders()
{
    // "x.UPD" matches ".upd" despite its case, so "onlyupd" empties and goes. A folder whose own
    // name ends in ".wz_original" goes with all it holds, even its ".txt" file.
    MakeFiles({QStringLiteral("a.upd"), QStringLiteral("keep.txt"), QStringLiteral("onlyupd/x.UPD"),
               QStringLiteral("onlyupd/y.upd"), QStringLiteral("mixed/z.upd"), QStringLiteral("mixed/z.txt"),
               QStringLiteral("nested/deeper/n.upd"), QStringLiteral("gone.wz_original/any.txt")});

    const QStringList endings = {QStringLiteral(".upd"), QStringLiteral(".wz_original")};
    QVERIFY(CleanFolder(Root(), false, true, -1, &endings));
    // A folder whose sub-folder did not match stays, even when that sub-folder went.
    QCOMPARE(SnapshotTree(Root()).keys(), (QStringList{QStringLiteral("keep.txt"), QStringLiteral("mixed"),
                                                       QStringLiteral("mixed/z.txt"), QStringLiteral("nested")}));
}

void TestCleanFolder::linksAreRemovedNeverFollowed_data()
{
    QTest::addColumn<bool>("withEndings");
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<bool>("linkRemoved");
    // Without endings everything goes. With endings, the link to the outside folder goes only when
    // its own name matches.
    QTest::newRow("whole tree") << false << "link" << true;
    QTest::newRow("endings, link name matches") << true << "link.upd" << true;
    QTest::newRow("endings, link name does not match") << true << "link" << false;
}

// A link inside the tree goes itself, whatever it leads to; nothing outside
// the tree changes, not even a file's rights.
void TestCleanFolder::linksAreRemovedNeverFollowed()
{
    QFETCH(bool, withEndings);
    QFETCH(QString, linkName);
    QFETCH(bool, linkRemoved);
    QVERIFY(WriteTestFile(m_outside->filePath(QStringLiteral("precious.upd")), "keep me"));
    QVERIFY(WriteTestFile(m_outside->filePath(QStringLiteral("deeper/precious.upd")), "keep me too"));
    QVERIFY(WriteTestFile(m_outside->filePath(QStringLiteral("readonly.upd")), "keep my rights"));
    QVERIFY(QFile::setPermissions(m_outside->filePath(QStringLiteral("readonly.upd")), QFile::ReadOwner));
    const TreeSnapshot outsideBefore = SnapshotTree(m_outside->path());
    MakeFiles({QStringLiteral("sub/a.upd")});
    // The link leads to the whole outside folder, whose ".upd" files must not be reached through
    // it. The next two links point at a read-only file and at a file that does not exist.
    QVERIFY(QFile::link(m_outside->path(), Path(QStringLiteral("root/sub/") + linkName)));
    QVERIFY(
        QFile::link(m_outside->filePath(QStringLiteral("readonly.upd")), Path(QStringLiteral("root/sub/file.upd"))));
    QVERIFY(
        QFile::link(m_outside->filePath(QStringLiteral("missing.upd")), Path(QStringLiteral("root/sub/broken.upd"))));

    const QStringList endings = {QStringLiteral(".upd")};
    // With endings, the root is not to be removed; without them, it is.
    QVERIFY(CleanFolder(Root(), !withEndings, true, -1, withEndings ? &endings : nullptr));

    QCOMPARE(SnapshotTree(m_outside->path()), outsideBefore);
    // A link to a read-only file must be removed without the target's rights being widened.
    QCOMPARE(QFile::permissions(m_outside->filePath(QStringLiteral("readonly.upd"))) & QFile::WriteOwner,
             QFile::Permissions());
    // An unmatched link keeps "sub" alive, and it must then be the only entry left there.
    QCOMPARE(QFileInfo::exists(Path(QStringLiteral("root/sub"))), !linkRemoved);
    if (!linkRemoved) {
        QCOMPARE(
            QDir(Path(QStringLiteral("root/sub"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList{linkName});
    }
}

// The root may itself be a link: it is followed, the links inside it are not.
void TestCleanFolder::rootThatIsALinkIsFollowed()
{
    MakeFiles({QStringLiteral("a.txt"), QStringLiteral("sub/b.txt")});
    QVERIFY(WriteTestFile(m_outside->filePath(QStringLiteral("precious.txt")), "keep me"));
    QVERIFY(QFile::link(m_outside->path(), Path(QStringLiteral("root/sub/link"))));
    QVERIFY(QFile::link(Root(), Path(QStringLiteral("rootlink"))));

    // Cleaning through the link empties the real root but leaves the link itself in place.
    QVERIFY(CleanFolder(Path(QStringLiteral("rootlink")), false, true, -1));
    QVERIFY(QFileInfo(Path(QStringLiteral("rootlink"))).isSymLink());
    QCOMPARE(QDir(Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    QCOMPARE(ReadTestFile(m_outside->filePath(QStringLiteral("precious.txt"))), QByteArray("keep me"));
}

// Only the named entry directly in the folder stays, whatever its case; one of
// that name further down goes with the rest.
void TestCleanFolder::emptyingKeepsOneName()
{
    MakeFiles({QStringLiteral("a.txt"), QStringLiteral("Kept.txt"), QStringLiteral("sub/kept.txt"),
               QStringLiteral("sub/deeper/c.txt")});

    // The kept name is compared without case, so "Kept.txt" stays while "sub/kept.txt" goes with
    // the rest.
    EmptyFolderExcept(WindowsFolder(Root()), QStringLiteral("kept.txt"));
    QCOMPARE(SnapshotTree(Root()).keys(), QStringList{QStringLiteral("Kept.txt")});
}

QTEST_GUILESS_MAIN(TestCleanFolder)
#include "tst_cleanfolder.moc"
