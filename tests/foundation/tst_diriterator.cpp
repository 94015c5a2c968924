/*
 * Checks CDirIterator, which lists the entries of a folder given in Windows form, of a path ending
 * in a star, or of a single file, and hands them out one at a time through Next and its getters.
 * Open takes the path, whether folders are listed, and whether every entry is read at once into a
 * snapshot that Count reports. Most tests walk in both modes. Before every test and data row, init
 * builds a fresh tree of three files in dir and one file in dir/sub.
 */
#include "foundation/diriterator.h"

#include "platform/hostpath.h"
#include "support/packagebuilder.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Sets both the access and the modification time of path to whole seconds, acting on a link itself
// rather than on its target, and returns true when utimensat succeeds.
bool SetModificationTime(const QString &path, std::int64_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Entries of one walk, where index i of names and of paths describes the same entry.
struct Walk
{
    QStringList names;
    QStringList paths;
};

// Every accepted entry, in the order the iterator gives them.
Walk WalkAll(CDirIterator &it)
{
    Walk walk;
    while (it.Next()) {
        walk.names << it.FileName();
        walk.paths << it.FilePath();
    }
    return walk;
}

} // namespace

class TestDirIterator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listsFolderPatternOrFile_data();
    void listsFolderPatternOrFile();
    void endingsFilterFilesOnly();
    void snapshotSurvivesDeletion();
    void reportsTimeSizeAndKind();
    void reopeningStartsAfresh();
    void searchesLongPaths();

private:
    QString Path(const QString &relative) const { return m_dir->filePath(relative); }

    // Replaced in init, so each row starts from an unchanged tree and files a test adds are gone
    // for the next one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDirIterator::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char *name : {"dir/app.log", "dir/App2.txt", "dir/other.dmp", "dir/sub/inner.txt"})
        QVERIFY(WriteTestFile(Path(QLatin1String(name)), "data"));
}

// Each row names a path, whether folders are listed, the expected names sorted case-sensitively
// (which puts App2.txt before app.log) and the prefix every FilePath must carry. Only a trailing
// star is a pattern, and it matches without regard to case, so dir\app* yields App2.txt and
// app.log, while dir\*.log is opened as a folder of that name, which does not exist.
void TestDirIterator::listsFolderPatternOrFile_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("includeFolders");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("relativePrefix");
    const QStringList files = {QStringLiteral("App2.txt"), QStringLiteral("app.log"), QStringLiteral("other.dmp")};
    QTest::newRow("folder") << "dir" << true << (files + QStringList{QStringLiteral("sub")}) << "dir\\";
    QTest::newRow("folder with backslash")
        << "dir\\" << true << (files + QStringList{QStringLiteral("sub")}) << "dir\\";
    QTest::newRow("folder with slash") << "dir/" << true << (files + QStringList{QStringLiteral("sub")}) << "dir\\";
    QTest::newRow("folders excluded") << "dir" << false << files << "dir\\";
    QTest::newRow("star") << "dir\\*" << true << (files + QStringList{QStringLiteral("sub")}) << "dir\\";
    QTest::newRow("pattern ending in star")
        << "dir\\app*" << true << QStringList{QStringLiteral("App2.txt"), QStringLiteral("app.log")} << "dir\\";
    QTest::newRow("other pattern is a folder") << "dir\\*.log" << true << QStringList() << "dir\\*.log\\";
    QTest::newRow("single file") << "dir\\other.dmp" << false << QStringList{QStringLiteral("other.dmp")} << "dir\\";
    QTest::newRow("sub-folder") << "dir\\sub" << true << QStringList{QStringLiteral("inner.txt")} << "dir\\sub\\";
    QTest::newRow("missing folder") << "missing" << true << QStringList() << "missing\\";
}

void TestDirIterator::listsFolderPatternOrFile()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, includeFolders);
    QFETCH(QStringList, names);
    QFETCH(QString, relativePrefix);
    const QString prefix = WindowsFolder(m_dir->path()) + relativePrefix;

    for (const bool readAllFirst : {false, true}) {
        CDirIterator it;
        it.Open(WindowsFolder(m_dir->path()) + relativePath, includeFolders, readAllFirst);
        // Count reflects the snapshot: it is the number of expected entries after a read-all Open
        // and 0 after a lazy one.
        QCOMPARE(it.Count(), readAllFirst ? names.size() : 0);
        Walk walk = WalkAll(it);
        // Paths are checked against names before sorting, since sorting only the names would break
        // the pairing by index.
        for (int i = 0; i < walk.names.size(); ++i)
            QCOMPARE(walk.paths.at(i), prefix + walk.names.at(i));
        walk.names.sort();
        QCOMPARE(walk.names, names);
        // Once exhausted, Next keeps returning false and no entry is held, so IsFolder reports
        // false.
        QVERIFY(!it.Next());
        QVERIFY(!it.IsFolder());
    }
}

// Endings match without regard to case, so A.LOG and x.DMP are listed. App2.txt and a.log.txt stay
// out although an empty ending is added, and folders such as folder.log.d and sub are listed
// whatever their ending.
void TestDirIterator::endingsFilterFilesOnly()
{
    for (const char *name : {"dir/A.LOG", "dir/a.log.txt", "dir/x.DMP"})
        QVERIFY(WriteTestFile(Path(QLatin1String(name)), "data"));
    QVERIFY(QDir().mkpath(Path(QStringLiteral("dir/folder.log.d"))));

    CDirIterator it;
    it.AddNameEnding(QStringLiteral(".log"));
    it.AddNameEnding(QStringLiteral(".dmp"));
    it.AddNameEnding(QString());
    it.Open(Path(QStringLiteral("dir")), true, false);
    Walk walk = WalkAll(it);
    walk.names.sort();
    QCOMPARE(walk.names,
             (QStringList{QStringLiteral("A.LOG"), QStringLiteral("app.log"), QStringLiteral("folder.log.d"),
                          QStringLiteral("other.dmp"), QStringLiteral("sub"), QStringLiteral("x.DMP")}));
}

void TestDirIterator::snapshotSurvivesDeletion()
{
    CDirIterator it;
    it.Open(Path(QStringLiteral("dir")), false, true);
    QCOMPARE(it.Count(), 3);
    QStringList names;
    while (it.Next()) {
        // HostPath turns the Windows-form path back into one QFile can remove; every entry must
        // still come out of the snapshot after earlier files are gone.
        QVERIFY(QFile::remove(HostPath(it.FilePath())));
        names << it.FileName();
    }
    QCOMPARE(names.size(), 3);
    QCOMPARE(QDir(Path(QStringLiteral("dir"))).entryList(QDir::Files), QStringList());
}

void TestDirIterator::reportsTimeSizeAndKind()
{
    QVERIFY(WriteTestFile(Path(QStringLiteral("dir/five.bin")), "12345"));
    QVERIFY(SetModificationTime(Path(QStringLiteral("dir/five.bin")), 1700000000));
    // The link points at a folder outside the tree that lives through both modes, so the link
    // never dangles.
    QTemporaryDir outside;
    QVERIFY(QFile::link(outside.path(), Path(QStringLiteral("dir/link"))));

    for (const bool readAllFirst : {false, true}) {
        CDirIterator it;
        it.Open(Path(QStringLiteral("dir")), true, readAllFirst);
        QMap<QString, QString> kinds;
        while (it.Next()) {
            const QString kind = it.IsLink()     ? QStringLiteral("link")
                                 : it.IsFolder() ? QStringLiteral("folder")
                                                 : QStringLiteral("file");
            // A link to a folder reports both IsLink and IsFolder, which the nested condition
            // alone would call a plain link, so that case is recorded separately.
            kinds.insert(it.FileName(), it.IsFolder() && it.IsLink() ? QStringLiteral("folder link") : kind);
            if (it.FileName() == QLatin1String("five.bin")) {
                QCOMPARE(it.FileTime().seconds, std::int64_t(1700000000));
                QCOMPARE(it.FileSize(), std::int64_t(5));
            }
        }
        QCOMPARE(kinds.value(QStringLiteral("five.bin")), QStringLiteral("file"));
        QCOMPARE(kinds.value(QStringLiteral("sub")), QStringLiteral("folder"));
        QCOMPARE(kinds.value(QStringLiteral("link")), QStringLiteral("folder link"));
    }
}

void TestDirIterator::reopeningStartsAfresh()
{
    CDirIterator it;
    it.Open(Path(QStringLiteral("dir")), true, true);
    QVERIFY(it.Next());
    // Reopening while a snapshot is partly read drops it: the lazy Open counts 0 and starts at the
    // new folder's first entry.
    it.Open(Path(QStringLiteral("dir\\sub")), true, false);
    QCOMPARE(it.Count(), 0);
    QVERIFY(it.Next());
    QCOMPARE(it.FileName(), QStringLiteral("inner.txt"));
    // Opening the same folder again after one entry was read restarts the walk, so inner.txt is
    // seen once more and only once.
    it.Open(Path(QStringLiteral("dir\\sub")), true, false);
    QCOMPARE(WalkAll(it).names, QStringList{QStringLiteral("inner.txt")});
}

// Long paths are searched in the long form; a path too long for it is not
// searched at all rather than searched cut short.
void TestDirIterator::searchesLongPaths()
{
    const QString component(100, QLatin1Char('d'));
    QString relative = QStringLiteral("dir");
    // 100-unit components are appended until the Windows form of the folder is at least 300 units
    // long; the iterator must still find the file there.
    while (WindowsPath(Path(relative)).size() < 300)
        relative += QLatin1Char('/') + component;
    QVERIFY(WriteTestFile(Path(relative + QStringLiteral("/deep.txt")), "data"));
    CDirIterator it;
    it.Open(WindowsPath(Path(relative)), false, false);
    QVERIFY(it.Next());
    QCOMPARE(it.FileName(), QStringLiteral("deep.txt"));

    // Growing on to at least 520 units gives a folder that holds deeper.txt on the host, yet Next
    // must find nothing there.
    while (WindowsPath(Path(relative)).size() < 520)
        relative += QLatin1Char('/') + component;
    QVERIFY(WriteTestFile(Path(relative + QStringLiteral("/deeper.txt")), "data"));
    it.Open(WindowsPath(Path(relative)), false, false);
    QVERIFY(!it.Next());
}

QTEST_GUILESS_MAIN(TestDirIterator)
#include "tst_diriterator.moc"
