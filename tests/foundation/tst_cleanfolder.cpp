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
    const std::time_t seconds = std::time(nullptr) - std::time_t(minutes) * 60;
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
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

private:
    QString Path(const QString &relative) const { return m_dir->filePath(relative); }
    QString Root() const { return Path("root"); }
    void MakeFiles(const QStringList &relativePaths);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_outside;
};

void TestCleanFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_outside->isValid());
}

void TestCleanFolder::MakeFiles(const QStringList &relativePaths)
{
    for (const QString &relative : relativePaths)
        QVERIFY(WriteTestFile(Path("root/" + relative), "data"));
}

void TestCleanFolder::missingFolderIsClean_data()
{
    QTest::addColumn<QString>("folder");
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
    QTest::newRow("10 minutes old") << 10 << true;
    QTest::newRow("2 hours old") << 120 << false;
}

void TestCleanFolder::minimumAgeKeepsYoungFiles()
{
    QFETCH(int, ageMinutes);
    QFETCH(bool, kept);
    MakeFiles({"file.log"});
    QVERIFY(SetAgeMinutes(Path("root/file.log"), ageMinutes));

    QVERIFY(CleanFolder(Root(), true, true, 60));
    QCOMPARE(QFileInfo::exists(Path("root/file.log")), kept);
    QCOMPARE(QFileInfo::exists(Root()), kept);
}

void TestCleanFolder::removesWholeTree()
{
    MakeFiles({"a.txt", "readonly.txt", "sub/b.txt", "sub/deeper/c.txt"});
    QVERIFY(QDir().mkpath(Path("root/sub/empty")));
    QVERIFY(QFile::setPermissions(Path("root/readonly.txt"), QFile::ReadOwner));

    QVERIFY(CleanFolder(WindowsPath(Root()), true, true, -1));
    QVERIFY(!QFileInfo::exists(Root()));
}

void TestCleanFolder::undeletableFileKeepsItsFolders()
{
    MakeFiles({"a.txt", "sub/stuck.txt", "sub/b.txt", "other/c.txt"});
    const ImmutableFile stuck(Path("root/sub/stuck.txt"));
    if (!stuck.IsSet())
        QSKIP("chattr +i is not available here, so no file can be made undeletable");

    QVERIFY(!CleanFolder(Root(), true, true, -1));
    const TreeSnapshot left = SnapshotTree(Root());
    QCOMPARE(left.keys(), (QStringList{"sub", "sub/stuck.txt"}));
}

void TestCleanFolder::withoutRecursionSubFoldersStay()
{
    MakeFiles({"a.txt", "b.txt", "sub/c.txt"});

    QVERIFY(!CleanFolder(Root(), true, false, -1));
    QCOMPARE(SnapshotTree(Root()).keys(), (QStringList{"sub", "sub/c.txt"}));
}

void TestCleanFolder::keptFolderIsNoFailureWhenNotToBeRemoved()
{
    MakeFiles({"a.txt", "sub/c.txt"});

    QVERIFY(CleanFolder(Root(), false, false, -1));
    QCOMPARE(SnapshotTree(Root()).keys(), (QStringList{"sub", "sub/c.txt"}));
    QVERIFY(CleanFolder(Root(), false, true, -1));
    QVERIFY(QFileInfo(Root()).isDir());
    QCOMPARE(SnapshotTree(Root()).keys(), QStringList());
}

void TestCleanFolder::endingsSelectFilesAndFolders()
{
    MakeFiles({"a.upd", "keep.txt", "onlyupd/x.UPD", "onlyupd/y.upd", "mixed/z.upd", "mixed/z.txt",
               "nested/deeper/n.upd", "gone.wz_original/any.txt"});

    const QStringList endings = {".upd", ".wz_original"};
    QVERIFY(CleanFolder(Root(), false, true, -1, &endings));
    // A folder whose sub-folder did not match stays, even when that sub-folder went.
    QCOMPARE(SnapshotTree(Root()).keys(), (QStringList{"keep.txt", "mixed", "mixed/z.txt", "nested"}));
}

void TestCleanFolder::linksAreRemovedNeverFollowed_data()
{
    QTest::addColumn<bool>("withEndings");
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<bool>("linkRemoved");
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
    QVERIFY(WriteTestFile(m_outside->filePath("precious.upd"), "keep me"));
    QVERIFY(WriteTestFile(m_outside->filePath("deeper/precious.upd"), "keep me too"));
    QVERIFY(WriteTestFile(m_outside->filePath("readonly.upd"), "keep my rights"));
    QVERIFY(QFile::setPermissions(m_outside->filePath("readonly.upd"), QFile::ReadOwner));
    const TreeSnapshot outsideBefore = SnapshotTree(m_outside->path());
    MakeFiles({"sub/a.upd"});
    QVERIFY(QFile::link(m_outside->path(), Path("root/sub/" + linkName)));
    QVERIFY(QFile::link(m_outside->filePath("readonly.upd"), Path("root/sub/file.upd")));
    QVERIFY(QFile::link(m_outside->filePath("missing.upd"), Path("root/sub/broken.upd")));

    const QStringList endings = {".upd"};
    QVERIFY(CleanFolder(Root(), !withEndings, true, -1, withEndings ? &endings : nullptr));

    QCOMPARE(SnapshotTree(m_outside->path()), outsideBefore);
    QCOMPARE(QFile::permissions(m_outside->filePath("readonly.upd")) & QFile::WriteOwner, QFile::Permissions());
    QCOMPARE(QFileInfo::exists(Path("root/sub")), !linkRemoved);
    if (!linkRemoved) {
        QCOMPARE(QDir(Path("root/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{linkName});
    }
}

// The root may itself be a link: it is followed, the links inside it are not.
void TestCleanFolder::rootThatIsALinkIsFollowed()
{
    MakeFiles({"a.txt", "sub/b.txt"});
    QVERIFY(WriteTestFile(m_outside->filePath("precious.txt"), "keep me"));
    QVERIFY(QFile::link(m_outside->path(), Path("root/sub/link")));
    QVERIFY(QFile::link(Root(), Path("rootlink")));

    QVERIFY(CleanFolder(Path("rootlink"), false, true, -1));
    QVERIFY(QFileInfo(Path("rootlink")).isSymLink());
    QCOMPARE(QDir(Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    QCOMPARE(ReadTestFile(m_outside->filePath("precious.txt")), QByteArray("keep me"));
}

QTEST_GUILESS_MAIN(TestCleanFolder)
#include "tst_cleanfolder.moc"
