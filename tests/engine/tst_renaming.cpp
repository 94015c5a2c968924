/*
 * Tests for moving installed program files aside before an update, leaving each file and a ".upd"
 * copy of it: RenameToUpd on one file, RenameFolderExecutables on one folder, CopyFileWithRetry,
 * and the rename passes RunUpdate makes over copy and delete entries or, on a reinstall, over
 * program folders. init gives each test a new EngineFixture, a root and a package folder. AddCopy
 * and AddDelete install a file and append an entry with its root-relative Windows path. Cases that
 * need a file that cannot be renamed mark it through ImmutableFile and skip when that fails. They
 * then check the error text the engine sets.
 */
#include "engine/wzsetupconsole.h"
#include "support/enginefixture.h"
#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/packageentries.h"
#include "support/updcopies.h"
#include "support/windowspath.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

QStringList FolderListing(const QString &folder)
{
    // Hidden entries are listed too and sorted by name, so a leftover temporary or copy name shows
    // up in a comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A file that cannot be renamed: a locked one, unless another reason is given.
QString WorkaroundText(const QString &path, const QString &folder,
                       const QString &reason = QStringLiteral("Error 5: Access was denied."))
{
    // The folder is passed in Windows form with its trailing backslash, as callers build it with
    // WindowsFolder or by cutting after the last backslash.
    return QStringLiteral("Unable to rename/access file '") + path + QStringLiteral("' !\n") + reason
           + QStringLiteral("\n Update failed!\n\nWorkaround instructions: \n1. Please rename the folder '")
           + folder + QStringLiteral("' .\n2. Create a new folder with the name '") + folder
           + QStringLiteral("' .\n3. Copy all files from the renamed to the new folder. \n4. Execute this update "
                            "again. \n\nIf the workaround does not work:\nPlease try to start the updater on the "
                            "fileserver into the local HDD folder.\nOtherwise please disconnect the access "
                            "connections on the fileserver\nor temporaly disable the share to disconnect all "
                            "clients.");
}

const char kNoImmutableFiles[] = "chattr +i is not available here, so no file can be kept from renaming";

// Extends the path with components of at most 200 units until it is `length` units long.
QString PathOfLength(QString path, int length)
{
    // A path of 60 units made 490 long gains 200 units plus a '/', then 200 more plus a '/', then
    // '/' and 27 units: 261, 462 and 490; a path already long enough is returned as it is.
    while (path.size() < length)
        path += QLatin1Char('/') + QString(qMin(200, length - path.size() - 1), QLatin1Char('x'));
    return path;
}

} // namespace

class TestRenaming : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void renameToUpdMovesAsideAndCopiesBack();
    void renameToUpdStampsNowWithoutStamp();
    void renameToUpdLeavesFileAndOneCopy_data();
    void renameToUpdLeavesFileAndOneCopy();
    void renameToUpdLeavesAlone_data();
    void renameToUpdLeavesAlone();
    void renameToUpdFailure_data();
    void renameToUpdFailure();
    void copyFileWithRetry();
    void renameFolderExecutables_data();
    void renameFolderExecutables();
    void renameFolderExecutablesStopsAtFailure();

    void passesRenameEligibleFiles();
    void passesLogProgress();
    void passesFailOnCopyEntry_data();
    void passesFailOnCopyEntry();
    void deleteEntryThatCannotBeRenamedIsNoFailure();
    void reinstallRenamesProgramFolders();
    void reinstallStopsAtFailure();

private:
    // Host path of a root-relative path; the root has no trailing separator.
    QString Installed(const QString &path) const { return m_root + QLatin1Char('/') + path; }
    void Install(const QString &path, const QByteArray &content = "installed");
    void AddCopy(const QString &path, bool installed = true);
    void AddDelete(const QString &path, bool installed = true);

    // Rebuilt in init and released in cleanup, so each test gets a new engine and temporary
    // folder.
    std::unique_ptr<EngineFixture> m_fixture;
    QString m_root;
};

// Qt Test calls init before each test function and cleanup after it.
void TestRenaming::init()
{
    m_fixture.reset(new EngineFixture);
    QVERIFY(m_fixture->dir.isValid());
    m_root = m_fixture->dir.path() + QLatin1String("/root");
    QVERIFY(QDir().mkpath(m_root + QLatin1String("/bin/lx64")));
    QVERIFY(QDir().mkpath(m_fixture->dir.path() + QLatin1String("/pkg/files")));
    m_fixture->engine->root = m_root;
    // The package folder is given in Windows form with a trailing backslash; packaged files lie in
    // its "files" subfolder.
    m_fixture->engine->packageFolder = WindowsPath(m_fixture->dir.path()) + QLatin1String("\\pkg\\");
}

void TestRenaming::cleanup()
{
    m_fixture.reset();
}

void TestRenaming::Install(const QString &path, const QByteArray &content)
{
    QVERIFY(WriteTestFile(Installed(path), content));
}

void TestRenaming::AddCopy(const QString &path, bool installed)
{
    // The packaged file is always written, so an entry can point at a file that is not installed
    // yet.
    QVERIFY(WriteTestFile(m_fixture->dir.path() + QLatin1String("/pkg/files/") + path, "packaged"));
    if (installed)
        Install(path);
    // The entry holds the root-relative path in Windows form.
    AppendCopyEntry(*m_fixture->engine, WindowsPath(path));
}

void TestRenaming::AddDelete(const QString &path, bool installed)
{
    if (installed)
        Install(path);
    AppendDeleteEntry(*m_fixture->engine, WindowsPath(path));
}

void TestRenaming::renameToUpdMovesAsideAndCopiesBack()
{
    const QString path = Installed(QStringLiteral("bin/win64/a.dll"));
    Install(QStringLiteral("bin/win64/a.dll"), "program");
    const QDateTime old(QDate(2001, 1, 1), QTime(12, 0), Qt::UTC);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }

    QVERIFY(m_fixture->engine->RenameToUpd(WindowsPath(path), QStringLiteral("0430_130509"), true));

    const QStringList copies = UpdCopies(path);
    QCOMPARE(copies.size(), 1);
    // The given stamp is followed by a counter of 0, or of one to three digits without a leading
    // zero.
    const QRegularExpression name(QStringLiteral("^a\\.dll\\.upd0430_130509(0|[1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = name.match(copies.first());
    QVERIFY2(match.hasMatch(), qPrintable(copies.first()));
    // The counter stays at 998 or below.
    QVERIFY(match.captured(1).toInt() <= 998);

    const QString copy = Installed(QStringLiteral("bin/win64/")) + copies.first();
    QCOMPARE(ReadTestFile(path), QByteArray("program"));
    QCOMPARE(ReadTestFile(copy), QByteArray("program"));
    // The file under its old name keeps its time; the ".upd" copy's age starts now.
    QCOMPARE(QFileInfo(path).lastModified().toUTC(), old);
    QVERIFY(QFileInfo(copy).lastModified() > QDateTime::currentDateTimeUtc().addSecs(-3600));
    QVERIFY(m_fixture->engine->errorText.isEmpty());
}

void TestRenaming::renameToUpdStampsNowWithoutStamp()
{
    const QString path = Installed(QStringLiteral("bin/win64/a.dll"));
    Install(QStringLiteral("bin/win64/a.dll"));

    // An empty stamp makes the engine build one: four digits, an underscore and six digits, the
    // shape of the stamp given above.
    QVERIFY(m_fixture->engine->RenameToUpd(WindowsPath(path), QString(), true));
    const QStringList copies = UpdCopies(path);
    QCOMPARE(copies.size(), 1);
    const QRegularExpression name(QStringLiteral("^a\\.dll\\.upd[0-9]{4}_[0-9]{6}(0|[1-9][0-9]{0,2})$"));
    QVERIFY2(name.match(copies.first()).hasMatch(), qPrintable(copies.first()));
}

// A read-only file is moved aside in two renames; a restore copy that a run
// killed after exchanging names left beside its file gives way to a new copy.
void TestRenaming::renameToUpdLeavesFileAndOneCopy_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QByteArray>("leftRestoreCopy");  // empty: none
    QTest::newRow("read-only file") << true << QByteArray();
    QTest::newRow("restore copy left beside the file") << false << QByteArray("older program");
}

void TestRenaming::renameToUpdLeavesFileAndOneCopy()
{
    QFETCH(bool, readOnly);
    QFETCH(QByteArray, leftRestoreCopy);
    const QString path = Installed(QStringLiteral("bin/win64/a.dll"));
    Install(QStringLiteral("bin/win64/a.dll"), "program");
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (!leftRestoreCopy.isEmpty())
        Install(QStringLiteral("bin/win64/a.dll.updrestore"), leftRestoreCopy);

    QVERIFY(m_fixture->engine->RenameToUpd(WindowsPath(path), QString(), true));

    const QStringList copies = UpdCopies(path);
    // Sorting by name puts "a.dll" before its copy, and nothing else may be left, not even the
    // restore copy.
    QCOMPARE(FolderListing(QFileInfo(path).path()), QStringList({QStringLiteral("a.dll")}) + copies);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(ReadTestFile(path), QByteArray("program"));
    QCOMPARE(ReadTestFile(Installed(QStringLiteral("bin/win64/")) + copies.first()), QByteArray("program"));
}

// RenameToUpd returns true and changes nothing for names containing ".upd", names ending in ".txt"
// or ".py" in any letter case, and missing files.
void TestRenaming::renameToUpdLeavesAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("contains .UPD") << "lib.UPD5.dll" << true;
    QTest::newRow("ends in .TXT") << "notes.TXT" << true;
    QTest::newRow("ends in .Py") << "script.Py" << true;
    QTest::newRow("missing file") << "missing.dll" << false;
}

void TestRenaming::renameToUpdLeavesAlone()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);

    const QString folder = Installed(QStringLiteral("bin/win64"));
    QVERIFY(QDir().mkpath(folder));
    if (exists)
        Install(QStringLiteral("bin/win64/") + name);
    const QStringList before = FolderListing(folder);

    QVERIFY(m_fixture->engine->RenameToUpd(WindowsPath(folder + QLatin1Char('/') + name), QString(), true));
    QCOMPARE(FolderListing(folder), before);
    QVERIFY(m_fixture->engine->errorText.isEmpty());
}

// The report flag decides whether errorText gets the workaround text or is left as it was.
void TestRenaming::renameToUpdFailure_data()
{
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("reason");
    const QString denied = QStringLiteral("Error 5: Access was denied.");
    QTest::newRow("locked, reported") << true << true << denied;
    QTest::newRow("locked, silent") << false << true << denied;
    // So long a path leaves no room for the names that moving the file aside needs.
    QTest::newRow("no room for the .upd name") << true << false << "Error 206: The file name is too long.";
}

void TestRenaming::renameToUpdFailure()
{
    QFETCH(bool, report);
    QFETCH(bool, locked);
    QFETCH(QString, reason);

    const QString path = locked ? Installed(QStringLiteral("bin/win64/locked.dll"))
                                : PathOfLength(Installed(QStringLiteral("bin/win64")), 490);
    const QString folder = QFileInfo(path).path();
    QVERIFY(WriteTestFile(path, "program"));
    std::unique_ptr<ImmutableFile> guard;
    if (locked) {
        guard.reset(new ImmutableFile(path));
        if (!guard->IsSet())
            QSKIP(kNoImmutableFiles);
    }
    // Preset, so the silent row can show errorText is not overwritten.
    m_fixture->engine->errorText = QStringLiteral("untouched");

    QVERIFY(!m_fixture->engine->RenameToUpd(WindowsPath(path), QString(), report));
    QCOMPARE(m_fixture->engine->errorText,
             report ? WorkaroundText(WindowsPath(path), WindowsFolder(folder), reason) : QStringLiteral("untouched"));
    // After a failure only the file itself is left in its folder, with its content unchanged.
    QCOMPARE(FolderListing(folder), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(ReadTestFile(path), QByteArray("program"));
}

void TestRenaming::copyFileWithRetry()
{
    const QString source = m_fixture->dir.path() + QLatin1String("/source.bin");
    const QString target = m_fixture->dir.path() + QLatin1String("/target.bin");
    QVERIFY(WriteTestFile(source, "payload"));

    // Success gives an empty string and the copied content; the third argument differs between the
    // two calls.
    QCOMPARE(CopyFileWithRetry(WindowsPath(source), WindowsPath(target), 1), QString());
    QCOMPARE(ReadTestFile(target), QByteArray("payload"));

    // A failure is only given after the second attempt has failed too.
    QCOMPARE(CopyFileWithRetry(WindowsPath(source + QLatin1String(".missing")), WindowsPath(target), -1),
             QStringLiteral("Source file does not exist."));
    // A failed copy leaves the earlier target as it was.
    QCOMPARE(ReadTestFile(target), QByteArray("payload"));
}

// The folder path works bare, with a trailing backslash and with a trailing slash.
void TestRenaming::renameFolderExecutables_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("no separator") << "";
    QTest::newRow("backslash") << "\\";
    QTest::newRow("slash") << "/";
}

void TestRenaming::renameFolderExecutables()
{
    QFETCH(QString, suffix);

    const QString folder = Installed(QStringLiteral("plugins/image"));
    // Files with .dll or .exe or without an extension must get a copy, while .txt and .py files,
    // existing .upd copies and files in subfolders must not.
    for (const char *name : {"a.dll", "b.exe", "noext", "notes.txt", "tool.py", "old.dll.upd0101_0000001",
                             "sub/c.dll"}) {
        Install(QStringLiteral("plugins/image/") + QLatin1String(name));
    }

    QVERIFY(m_fixture->engine->RenameFolderExecutables(WindowsPath(folder) + suffix));

    QSet<QString> stamps;
    for (const char *name : {"a.dll", "b.exe", "noext"}) {
        const QStringList copies = UpdCopies(folder + QLatin1Char('/') + QLatin1String(name));
        QCOMPARE(copies.size(), 1);
        // A copy name is the file name, ".upd" and an 11-unit stamp, so for "a.dll" the stamp
        // starts at index 9.
        stamps << copies.first().mid(int(qstrlen(name)) + 4, 11);
        QVERIFY(QFile::exists(folder + QLatin1Char('/') + QLatin1String(name)));
    }
    // All copies of one call share one stamp.
    QCOMPARE(stamps.size(), 1);
    for (const char *name : {"notes.txt", "tool.py", "old.dll.upd0101_0000001", "sub/c.dll"})
        QCOMPARE(UpdCopies(folder + QLatin1Char('/') + QLatin1String(name)), QStringList());
}

void TestRenaming::renameFolderExecutablesStopsAtFailure()
{
    const QString folder = Installed(QStringLiteral("bin/win"));
    Install(QStringLiteral("bin/win/locked.exe"));
    ImmutableFile guard(folder + QLatin1String("/locked.exe"));
    if (!guard.IsSet())
        QSKIP(kNoImmutableFiles);

    // The call fails at the locked file and names the folder in the workaround text.
    QVERIFY(!m_fixture->engine->RenameFolderExecutables(WindowsPath(folder)));
    QCOMPARE(m_fixture->engine->errorText,
             WorkaroundText(WindowsPath(folder) + QLatin1String("\\locked.exe"), WindowsFolder(folder)));
}

void TestRenaming::passesRenameEligibleFiles()
{
    // Each value is how many .upd copies the run must leave: copy entries in bin/win64 and
    // plugins64 get one and wzShared names two. Files under plugins, under Bin or under sub, .py,
    // .pyd and .txt files in any case and names containing ".upd" get none.
    const QMap<QString, int> copies{
        {QStringLiteral("bin/win64/wzShared.dll"), 2},  {QStringLiteral("bin/win64/tool.exe"), 1},
        {QStringLiteral("plugins64/image/img.dll"), 1}, {QStringLiteral("plugins/image/old.dll"), 0},
        {QStringLiteral("bin/win64/tool.py"), 0},       {QStringLiteral("bin/win64/mod.pyd"), 0},
        {QStringLiteral("Bin/win64/x.dll"), 0},         {QStringLiteral("bin/win64/notes.txt"), 0},
        {QStringLiteral("bin/win64/README.TXT"), 0},    {QStringLiteral("bin/win64/Script.Py"), 0},
        {QStringLiteral("bin/win64/lib.upd.dll"), 0},   {QStringLiteral("sub/cfg_global/a.ini"), 0},
    };
    const QMap<QString, int> deletes{
        {QStringLiteral("bin/lx64/gone.so"), 1},
        {QStringLiteral("bin/lx64/wzShared_old.so"), 2},
        {QStringLiteral("plugins/image/old2.dll"), 0},
        {QStringLiteral("bin/lx64/gone.py"), 0},
    };
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        AddCopy(it.key());
    // An entry whose file is not installed must not produce a copy.
    AddCopy(QStringLiteral("bin/win64/absent.dll"), false);
    for (auto it = deletes.cbegin(); it != deletes.cend(); ++it)
        AddDelete(it.key());

    QVERIFY2(m_fixture->engine->RunUpdate(), qPrintable(m_fixture->engine->errorText));

    for (const QMap<QString, int> &expected : {copies, deletes}) {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(UpdCopies(Installed(it.key())).size() == it.value(), qPrintable(it.key()));
    }
    QCOMPARE(UpdCopies(Installed(QStringLiteral("bin/win64/absent.dll"))), QStringList());
}

void TestRenaming::passesLogProgress()
{
    // 160 entries whose files are not installed: 60 deletes and 100 copies.
    for (int i = 0; i < 60; ++i)
        AddDelete(QStringLiteral("bin/lx64/old%1.so").arg(i), false);
    for (int i = 0; i < 100; ++i)
        AddCopy(QStringLiteral("sub/file%1.cfg").arg(i), false);

    QVERIFY2(m_fixture->engine->RunUpdate(), qPrintable(m_fixture->engine->errorText));
    // The pass logs its header and then the progress lines for indices 0, 24, 49, 99 and 149 of
    // 160 only.
    QCOMPARE(m_fixture->lines.filter(QStringLiteral("Renaming Executables")),
             (QStringList{
                 QStringLiteral("Renaming Executables"), QStringLiteral("Renaming Executables (0/160)"),
                 QStringLiteral("Renaming Executables (24/160)"), QStringLiteral("Renaming Executables (49/160)"),
                 QStringLiteral("Renaming Executables (99/160)"), QStringLiteral("Renaming Executables (149/160)")}));
}

void TestRenaming::passesFailOnCopyEntry_data()
{
    QTest::addColumn<QString>("locked");
    // The "wzShared" pass runs before any other copy entry is renamed.
    QTest::newRow("shared library") << "bin/win64/wzShared.dll";
    QTest::newRow("program file") << "plugins64/server_jobs/job.dll";
}

// A failed run takes back the ".upd" copies it made, the write-test dummies'
// too: its files are at their names again.
void TestRenaming::passesFailOnCopyEntry()
{
    QFETCH(QString, locked);

    AddCopy(QStringLiteral("bin/win64/earlier.exe"));
    AddCopy(locked);
    AddCopy(QStringLiteral("bin/win64/later.exe"));
    ImmutableFile guard(Installed(locked));
    if (!guard.IsSet())
        QSKIP(kNoImmutableFiles);

    QVERIFY(!m_fixture->engine->RunUpdate());
    const QString path = WindowsPath(Installed(locked));
    // The folder in the text is the path up to and including its last backslash.
    QCOMPARE(m_fixture->engine->errorText, WorkaroundText(path, path.left(path.lastIndexOf(QLatin1Char('\\')) + 1)));
    // Copies made before the failure are taken back, the write-test files setupRenameTest in
    // bin/win64 and bin/lx64 included.
    for (const char *file : {"bin/win64/earlier.exe", "bin/win64/later.exe", "bin/win64/setupRenameTest.exe",
                             "bin/lx64/setupRenameTest"}) {
        QVERIFY2(QFile::exists(Installed(QLatin1String(file))), file);
        QCOMPARE(UpdCopies(Installed(QLatin1String(file))), QStringList());
    }
    // The run stops before it logs its end.
    QVERIFY(!m_fixture->lines.contains(QStringLiteral("Installation Done.")));
}

void TestRenaming::deleteEntryThatCannotBeRenamedIsNoFailure()
{
    AddDelete(QStringLiteral("bin/lx64/locked.so"));
    AddDelete(QStringLiteral("bin/lx64/wzShared_locked.so"));
    ImmutableFile first(Installed(QStringLiteral("bin/lx64/locked.so")));
    ImmutableFile second(Installed(QStringLiteral("bin/lx64/wzShared_locked.so")));
    if (!first.IsSet() || !second.IsSet())
        QSKIP(kNoImmutableFiles);

    // A delete entry that cannot be moved aside, wzShared or not, leaves RunUpdate successful and
    // errorText empty.
    QVERIFY2(m_fixture->engine->RunUpdate(), qPrintable(m_fixture->engine->errorText));
    QVERIFY(m_fixture->engine->errorText.isEmpty());
}

void TestRenaming::reinstallRenamesProgramFolders()
{
    // With no entries, a reinstall must copy executables in bin/win, bin/win64, bin/lx64,
    // bin/mac64 and each plugins and plugins64 subfolder. Files in other folders, files in deeper
    // subfolders, and .txt and .py files get no copy.
    const QMap<QString, int> files{
        {QStringLiteral("bin/win/a.exe"), 1},
        {QStringLiteral("bin/win64/b.dll"), 1},
        {QStringLiteral("bin/win64/notes.txt"), 0},
        {QStringLiteral("bin/win64/s.py"), 0},
        {QStringLiteral("bin/win64/sub/c.dll"), 0},
        {QStringLiteral("bin/lx64/l"), 1},
        {QStringLiteral("bin/mac64/m.dylib"), 1},
        {QStringLiteral("plugins/server_notify/n.dll"), 1},
        {QStringLiteral("plugins64/submitter_sceneparser/p.dll"), 1},
        {QStringLiteral("bin/other/o.dll"), 0},
        {QStringLiteral("sub/x.dll"), 0},
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        Install(it.key());
    m_fixture->engine->reinstall = true;
    m_fixture->engine->isUpdate = true;

    QVERIFY2(m_fixture->engine->RunUpdate(), qPrintable(m_fixture->engine->errorText));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY2(UpdCopies(Installed(it.key())).size() == it.value(), qPrintable(it.key()));
        // Every file is still at its name after the run.
        QVERIFY2(QFile::exists(Installed(it.key())), qPrintable(it.key()));
    }
}

void TestRenaming::reinstallStopsAtFailure()
{
    Install(QStringLiteral("bin/win64/early.dll"));
    Install(QStringLiteral("plugins64/image/locked.dll"));
    Install(QStringLiteral("plugins64/server_notify/late.dll"));
    ImmutableFile guard(Installed(QStringLiteral("plugins64/image/locked.dll")));
    if (!guard.IsSet())
        QSKIP(kNoImmutableFiles);
    m_fixture->engine->reinstall = true;
    m_fixture->engine->isUpdate = true;

    // The run stops at the locked file in plugins64/image.
    QVERIFY(!m_fixture->engine->RunUpdate());
    const QString folder = WindowsPath(Installed(QStringLiteral("plugins64/image")));
    QCOMPARE(m_fixture->engine->errorText,
             WorkaroundText(folder + QLatin1String("\\locked.dll"), folder + QLatin1Char('\\')));
    // The copy made for the earlier file is taken back, and the later file is left without one.
    QVERIFY(QFile::exists(Installed(QStringLiteral("bin/win64/early.dll"))));
    QCOMPARE(UpdCopies(Installed(QStringLiteral("bin/win64/early.dll"))), QStringList());
    QCOMPARE(UpdCopies(Installed(QStringLiteral("plugins64/server_notify/late.dll"))), QStringList());
}

QTEST_GUILESS_MAIN(TestRenaming)
#include "tst_renaming.moc"
