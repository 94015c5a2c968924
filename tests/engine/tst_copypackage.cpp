/*
 * Tests the step that copies package entries into an installation root during an update or a
 * re-install. UpdateFixture writes package files and appends copy entries, plants installed files
 * and reference copies under `wz_original` folders, runs the engine, and then inspects the root,
 * `notUpdatedHtml`, the progress lines and `errorText`. Each packaged file gets content unique to
 * its path, so a test can tell whether the package version or the customer's version ended up
 * installed. The tests cover which files are kept or replaced, which reference copies are renewed,
 * the progress line format, simulation, and the fatal failures that stop the run partway.
 */
#include "engine/wzsetupconsole.h"

#include "foundation/crc32.h"
#include "support/enginefixture.h"
#include "support/packagebuilder.h"
#include "support/packageentries.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Unique per path and ending in CRLF, so an installed file shows exactly which package entry wrote
// it.
QByteArray PackageVersion(const QString &path)
{
    return "package version of " + path.toUtf8() + "\r\n";
}

const QByteArray kCustomerVersion("changed by the customer\r\n");
const QByteArray kPreviousVersion("previous package version\r\n");

// A package and an installation root beside it, with the engine set up as
// Init and the front end leave it before a run.
class UpdateFixture : public EngineFixture
{
public:
    // Every test here starts as an update; re-install and simulation are switched on per test.
    UpdateFixture() { engine->isUpdate = true; }

    // Windows form of the root, used to fill `<root>` in the expected error texts.
    QString rootDir() const { return WindowsPath(root()); }
    QString filesDir() const { return WindowsPath(packageFiles()); }

    // Writes the file into the package and appends a copy entry carrying the given CRC, which may
    // deliberately not match the content.
    void AddFile(const QString &path, const QByteArray &content, std::int32_t crc)
    {
        WriteTestFile(HostFile(packageFiles(), path), content);
        AppendCopyEntry(*engine, path, false, crc);
    }

    void AddFile(const QString &path)
    {
        const QByteArray content = PackageVersion(path);
        // The CRC of the real content, cast because the entry stores it as a signed 32-bit value.
        AddFile(path, content, static_cast<std::int32_t>(Crc32(content.constData(), std::uint64_t(content.size()))));
    }

    // A folder entry has no package file behind it.
    void AddFolder(const QString &path) { AppendCopyEntry(*engine, path, true); }

    // Writes straight into the root, standing for either an installed file or a reference copy.
    void Install(const QString &path, const QByteArray &content) { WriteTestFile(HostFile(root(), path), content); }
    bool IsInstalled(const QString &path) const { return QFileInfo(HostFile(root(), path)).isFile(); }
    bool IsFolder(const QString &path) const { return QFileInfo(HostFile(root(), path)).isDir(); }
    QByteArray Installed(const QString &path) const { return ReadTestFile(HostFile(root(), path)); }

    // Only the files: a simulated run still creates folders.
    TreeSnapshot InstalledFiles() const
    {
        // Entries named `UpdateInfo_*` are left out of the snapshot.
        TreeSnapshot files = SnapshotTree(root(), {QStringLiteral("UpdateInfo_*")});
        for (auto it = files.begin(); it != files.end();)
            it = it.value() == QLatin1String("<folder>") ? files.erase(it) : std::next(it);
        return files;
    }

    QStringList ProgressLines() const
    {
        // Matches an indented "count/ total" pair followed by Create or Copy, for example "
        // 25/ 75 Copy ...".
        static const QRegularExpression progress(QStringLiteral("^ +\\d+/ *\\d+ (Create|Copy) "));
        return lines.filter(progress);
    }
};

// One list item per kept file, in entry order.
QString NotUpdated(const QString &path)
{
    return QLatin1String("    <li> Not updated: ") + path + QLatin1String(" </li> \n");
}

// In the expected output only `site_inhouse.ini` gets this note; `SITE_INHOUSE.ini` and the
// in-house help page get the plain item.
QString NotUpdatedInhouse(const QString &path)
{
    return QLatin1String("    <li> Not updated: ") + path
           + QLatin1String("      (IMPORTANT NOTE: This is an 'inhouse' file. You have probably modified it on "
                           "purpose) </li>\n");
}

} // namespace

class TestCopyPackage : public QObject
{
    Q_OBJECT

private slots:
    void updateKeepsWhatTheCustomerChanged();
    void reinstallReplacesUpdateOnlyAreas_data();
    void reinstallReplacesUpdateOnlyAreas();
    void progressLines_data();
    void progressLines();
    void simulateCreatesFoldersAndChangesNoFile();
    void fatalFailures_data();
    void fatalFailures();
};

void TestCopyPackage::updateKeepsWhatTheCustomerChanged()
{
    // Kept means the installed bytes survive; Replaced means the package version is installed.
    enum Outcome { Replaced, Kept };
    struct Case
    {
        const char *path;
        QByteArray installed;   // empty: not installed
        QByteArray reference;   // empty: no reference copy yet
        Outcome outcome;
        bool referenceRenewed;  // the package's version lands in the reference copy
    };
    // Installed equal to its reference copy is replaced; different is kept and listed. With no
    // reference copy, a file is replaced unless it is an `_inhouse` file (in either case) or the
    // in-house help page. Missing files are installed. Files under cfg_user, _config, _setenv\win,
    // renderer_prefs, sub_artists\cfg, and the python search path file behave like tracked config.
    // Rows with `referenceRenewed` false, such as icons.png, lib or `_setenv\additional`, never
    // get a reference copy.
    const Case cases[] = {
        {"sub\\cfg_global\\globalconfig.ini", kPreviousVersion, kPreviousVersion, Replaced, true},
        {"sub\\cfg_global\\changed.ini", kCustomerVersion, kPreviousVersion, Kept, true},
        {"sub\\cfg_global\\first.ini", kCustomerVersion, {}, Replaced, true},
        {"sub\\cfg_global\\site_inhouse.ini", kCustomerVersion, {}, Kept, true},
        {"sub\\cfg_global\\SITE_INHOUSE.ini", kCustomerVersion, {}, Kept, true},
        {"sub\\cfg_global\\equal_inhouse.ini", kPreviousVersion, kPreviousVersion, Replaced, true},
        {"sub\\cfg_global\\fresh.ini", {}, {}, Replaced, true},
        {"sub\\cfg_global\\gone.ini", {}, kPreviousVersion, Replaced, true},
        {"sub\\cfg_user\\user.ini", kCustomerVersion, kPreviousVersion, Kept, true},
        {"render_apps\\_config\\studio&co.ini", kCustomerVersion, kPreviousVersion, Kept, true},
        {"render_apps\\_setenv\\win\\env.bat", kCustomerVersion, kPreviousVersion, Kept, true},
        {"render_apps\\renderer_prefs\\maya\\win\\prefs.cfg", kCustomerVersion, kPreviousVersion, Kept, true},
        {"sub_artists\\cfg\\artist.ini", kCustomerVersion, kPreviousVersion, Kept, true},
        {"scripts\\pythonSearchPaths.pth", kCustomerVersion, kPreviousVersion, Kept, true},
        {"sub\\cfg_global\\icons.png", kCustomerVersion, {}, Replaced, false},
        {"render_apps\\_setenv\\additional\\a.bat", kCustomerVersion, {}, Replaced, false},
        {"help\\In-househelppage.html", kCustomerVersion, {}, Kept, false},
        {"help\\new\\In-househelppage.html", {}, {}, Replaced, false},
        {"lib\\tool.cfg", kCustomerVersion, {}, Replaced, false},
        {"ab", {}, {}, Replaced, false},
        {"x\\lib\\tool.cfg", {}, {}, Replaced, false},
        {"x\\cfg\\new_inhouse.ini", {}, {}, Replaced, true},
        // a run killed before it renewed the reference copy left the package's version
        {"sub\\cfg_global\\interrupted.ini", PackageVersion(QStringLiteral("sub\\cfg_global\\interrupted.ini")),
         kPreviousVersion, Replaced, true},
        {"sub\\cfg_global\\interrupted_inhouse.ini",
         PackageVersion(QStringLiteral("sub\\cfg_global\\interrupted_inhouse.ini")), {}, Replaced, true},
        // its reference copy would be the file itself, which always equals itself
        {"render_apps\\renderer_plugins\\win\\p.py", kCustomerVersion, {}, Replaced, true},
    };

    UpdateFixture fixture;
    for (const Case &c : cases) {
        const QString path = QLatin1String(c.path);
        // Every case gets a package entry, whether or not it is installed already.
        fixture.AddFile(path);
        if (!c.installed.isEmpty())
            fixture.Install(path, c.installed);
        if (!c.reference.isEmpty())
            fixture.Install(OriginalCopyPath(path, QStringLiteral("wz_original")), c.reference);
    }
    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    for (const Case &c : cases) {
        const QString path = QLatin1String(c.path);
        const QString reference = OriginalCopyPath(path, QStringLiteral("wz_original"));
        // For example, `changed.ini` keeps kCustomerVersion, while `gone.ini` gets its package
        // version even though only a reference copy existed.
        const QByteArray expected = c.outcome == Kept ? c.installed : PackageVersion(path);
        QVERIFY2(fixture.Installed(path) == expected, c.path);
        if (c.referenceRenewed)
            QVERIFY2(fixture.Installed(reference) == PackageVersion(path), c.path);
        else
            QVERIFY2(!fixture.IsInstalled(reference), c.path);
    }
    // The items follow the entry order, and '&' in a path is written as `&amp;`.
    QCOMPARE(fixture.engine->notUpdatedHtml,
             NotUpdated(QStringLiteral("sub\\cfg_global\\changed.ini"))
                 + NotUpdatedInhouse(QStringLiteral("sub\\cfg_global\\site_inhouse.ini"))
                 + NotUpdated(QStringLiteral("sub\\cfg_global\\SITE_INHOUSE.ini"))
                 + NotUpdated(QStringLiteral("sub\\cfg_user\\user.ini"))
                 + NotUpdated(QStringLiteral("render_apps\\_config\\studio&amp;co.ini"))
                 + NotUpdated(QStringLiteral("render_apps\\_setenv\\win\\env.bat"))
                 + NotUpdated(QStringLiteral("render_apps\\renderer_prefs\\maya\\win\\prefs.cfg"))
                 + NotUpdated(QStringLiteral("sub_artists\\cfg\\artist.ini"))
                 + NotUpdated(QStringLiteral("scripts\\pythonSearchPaths.pth"))
                 + NotUpdated(QStringLiteral("help\\In-househelppage.html")));

    // The next update still recognises the customer's version against the new reference copy.
    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));
    // After the first run its reference copy holds the package version, so the customer's
    // differing file is still recognised and kept.
    QCOMPARE(fixture.Installed(QStringLiteral("sub\\cfg_global\\changed.ini")), kCustomerVersion);
    // Installed by the first run, so it now matches its reference copy and stays the package
    // version.
    QCOMPARE(fixture.Installed(QStringLiteral("sub\\cfg_global\\first.ini")),
             PackageVersion(QStringLiteral("sub\\cfg_global\\first.ini")));
}

void TestCopyPackage::reinstallReplacesUpdateOnlyAreas_data()
{
    QTest::addColumn<bool>("reinstall");
    QTest::addColumn<bool>("configReplaced");
    QTest::newRow("update") << false << false;
    QTest::newRow("re-install") << true << true;
}

// An update keeps a changed `_config` file; a re-install replaces it. A changed `cfg_user` file is
// kept in both modes, while its reference copy is renewed.
void TestCopyPackage::reinstallReplacesUpdateOnlyAreas()
{
    QFETCH(bool, reinstall);
    QFETCH(bool, configReplaced);

    const QString config = QStringLiteral("render_apps\\_config\\x.ini");
    const QString user = QStringLiteral("sub\\cfg_user\\u.ini");
    UpdateFixture fixture;
    fixture.engine->reinstall = reinstall;
    for (const QString &path : {config, user}) {
        fixture.AddFile(path);
        fixture.Install(path, kCustomerVersion);
        fixture.Install(OriginalCopyPath(path, QStringLiteral("wz_original")), kPreviousVersion);
    }
    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    QCOMPARE(fixture.Installed(config), configReplaced ? PackageVersion(config) : kCustomerVersion);
    QCOMPARE(fixture.Installed(user), kCustomerVersion);
    QCOMPARE(fixture.Installed(OriginalCopyPath(user, QStringLiteral("wz_original"))), PackageVersion(user));
    // The config path appears in the report only when the file was kept.
    QCOMPARE(fixture.engine->notUpdatedHtml.contains(config), !configReplaced);
}

void TestCopyPackage::progressLines_data()
{
    QTest::addColumn<bool>("simulate");
    QTest::newRow("run") << false;
    QTest::newRow("simulate") << true;
}

void TestCopyPackage::progressLines()
{
    QFETCH(bool, simulate);

    UpdateFixture fixture;
    fixture.engine->simulate = simulate;
    // The folder entry takes position 1, so the loop positions 2 to 75 match the entry numbers in
    // the progress lines.
    fixture.AddFolder(QStringLiteral("data"));
    for (int position = 2; position <= 75; ++position) {
        switch (position) {
        case 25:
            fixture.AddFile(QStringLiteral("sub\\cfg_global\\a.ini"));
            fixture.Install(QStringLiteral("sub\\cfg_global\\a.ini"), kPreviousVersion);
            fixture.Install(QStringLiteral("sub\\cfg_global\\wz_original\\a.ini"), kPreviousVersion);
            break;
        case 50:
            fixture.AddFile(QStringLiteral("help\\In-househelppage.html"));
            fixture.Install(QStringLiteral("help\\In-househelppage.html"), kCustomerVersion);
            break;
        case 75:
            fixture.AddFile(QStringLiteral("lib\\tool.dll"));
            break;
        default:
            fixture.AddFile(QStringLiteral("data\\f%1.txt").arg(position));
        }
    }
    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    QVERIFY(fixture.lines.contains(QStringLiteral("Copying new files...")));
    // Only positions 1, 25, 50 and 75 appear, so the plain data files in between print no progress
    // line. The bracketed flags differ by kind: a tracked config file, an in-house page and a
    // library file each show their own.
    const QStringList expected = {
        QStringLiteral("       1/ 75 Create data"),
        QStringLiteral("      25/ 75 Copy sub\\cfg_global\\a.ini  (DontOverwriteIfChanged  IsOriginal)"),
        QStringLiteral("      50/ 75 Copy help\\In-househelppage.html  ( doNotOverwrite )"),
        QStringLiteral("      75/ 75 Copy lib\\tool.dll  (  IsOriginal)"),
    };
    // Identical in a real run and in a simulated one.
    QCOMPARE(fixture.ProgressLines(), expected);
}

void TestCopyPackage::simulateCreatesFoldersAndChangesNoFile()
{
    UpdateFixture fixture;
    fixture.engine->simulate = true;
    fixture.AddFolder(QStringLiteral("data\\empty"));
    fixture.AddFile(QStringLiteral("lib\\new\\tool.cfg"));
    fixture.AddFile(QStringLiteral("lib\\old.cfg"));
    fixture.Install(QStringLiteral("lib\\old.cfg"), kPreviousVersion);
    fixture.AddFile(QStringLiteral("sub\\cfg_global\\changed.ini"));
    fixture.Install(QStringLiteral("sub\\cfg_global\\changed.ini"), kCustomerVersion);
    fixture.Install(QStringLiteral("sub\\cfg_global\\wz_original\\changed.ini"), kPreviousVersion);
    fixture.AddFile(QStringLiteral("render_apps\\_config\\studio.ini"));
    fixture.Install(QStringLiteral("render_apps\\_config\\studio.ini"), kCustomerVersion);
    // Its package content and its installed content are identical.
    fixture.AddFile(QStringLiteral("win__wzControl.bat"), "set \"WZ_ROOT=\"\r\n", 0);
    fixture.Install(QStringLiteral("win__wzControl.bat"), "set \"WZ_ROOT=\"\r\n");
    // Taken after all planting, so any file the run writes, replaces or removes shows up as a
    // difference.
    const TreeSnapshot before = fixture.InstalledFiles();

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    QCOMPARE(fixture.InstalledFiles(), before);
    QVERIFY(fixture.IsFolder(QStringLiteral("data\\empty")));
    QVERIFY(fixture.IsFolder(QStringLiteral("lib\\new")));
    // Simulation still creates missing folders, including a reference folder that did not exist
    // before.
    QVERIFY(fixture.IsFolder(QStringLiteral("render_apps\\_config\\wz_original")));
    // A simulated run reports no kept files, even though `changed.ini` and `studio.ini` differ
    // from the package.
    QVERIFY(fixture.engine->notUpdatedHtml.isEmpty());
}

void TestCopyPackage::fatalFailures_data()
{
    // A file planted where the run needs a folder, or a folder planted where it needs a file; an
    // empty value means none.
    QTest::addColumn<QString>("blocker");        // a file where the run needs a folder
    QTest::addColumn<QString>("blockingFolder");  // a folder where the run needs a file
    QTest::addColumn<bool>("isFolderEntry");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("wrongCrc");
    QTest::addColumn<QString>("errorStart");
    QTest::addColumn<QString>("errorEnd");  // null: errorStart is the whole text

    // `blocked` is a file, so the folder entry below it cannot be created.
    QTest::newRow("folder entry") << "blocked" << QString() << true << "blocked\\sub" << false
                                  << "Unable to create directory\n '<root>blocked\\sub' !\n"
                                  << "\n Aborting!";
    QTest::newRow("parent folder") << "blocked" << QString() << false << "blocked\\a.txt" << false
                                   << "Unable to create directory\n '<root>blocked\\' !\n"
                                   << "\n Aborting!";
    // A file named `wz_original` stops the reference folder from being created, and the message
    // quotes the path without the line break the other rows use.
    QTest::newRow("reference folder")
        << "sub\\cfg_global\\wz_original" << QString() << false << "sub\\cfg_global\\a.ini" << false
        << "Unable to create directory '<root>sub\\cfg_global\\wz_original\\' !\n"
        << "\n Aborting!";
    // A folder sits at the target path, so the copy itself fails, and the message names both the
    // source and the target.
    QTest::newRow("copy") << QString() << "lib\\x.cfg\\inner" << false << "lib\\x.cfg" << false
                          << "Unable to copy file\n '<files>lib\\x.cfg' =>\n '<root>lib\\x.cfg' !\n"
                          << " \n Aborting!";
    // No `errorEnd`, so the whole message must match exactly.
    QTest::newRow("CRC after the copy")
        << QString() << QString() << false << "lib\\tool.cfg" << true
        << "Wrong CRC checksum for file\n '<root>lib\\tool.cfg' !\n"
           " File is corrupt, please re-download and/or reextract install package. \n Aborting!"
        << QString();
}

void TestCopyPackage::fatalFailures()
{
    QFETCH(QString, blocker);
    QFETCH(QString, blockingFolder);
    QFETCH(bool, isFolderEntry);
    QFETCH(QString, entry);
    QFETCH(bool, wrongCrc);
    QFETCH(QString, errorStart);
    QFETCH(QString, errorEnd);

    UpdateFixture fixture;
    if (!blocker.isEmpty())
        fixture.Install(blocker, "a file in the way");
    if (!blockingFolder.isEmpty())
        QVERIFY(QDir().mkpath(HostFile(fixture.root(), blockingFolder)));
    // Entries before and after the failing one show that the run stops at the failure.
    fixture.AddFile(QStringLiteral("before.txt"));
    if (isFolderEntry) {
        fixture.AddFolder(entry);
    } else if (wrongCrc) {
        // the packaged file changed after it was checked; the installed one stays
        fixture.AddFile(entry, "changed after the check", 0x1234);
        // Planted so the test can show that the installed file is not overwritten by the corrupt
        // copy.
        fixture.Install(entry, kPreviousVersion);
    } else {
        fixture.AddFile(entry);
    }
    fixture.AddFile(QStringLiteral("after.txt"));

    QVERIFY(!fixture.Run());

    const QString error = fixture.engine->errorText;
    errorStart.replace(QLatin1String("<root>"), fixture.rootDir()).replace(QLatin1String("<files>"),
                                                                          fixture.filesDir());
    // A null end means an exact compare; otherwise only the start and end are fixed, because the
    // middle differs from row to row.
    if (errorEnd.isNull()) {
        QCOMPARE(error, errorStart);
    } else {
        QVERIFY2(error.startsWith(errorStart), qPrintable(error));
        QVERIFY2(error.endsWith(errorEnd), qPrintable(error));
    }
    QVERIFY(fixture.IsInstalled(QStringLiteral("before.txt")));
    // Nothing after the failing entry is copied.
    QVERIFY(!fixture.IsInstalled(QStringLiteral("after.txt")));
    if (wrongCrc)
        QCOMPARE(fixture.Installed(entry), kPreviousVersion);
    // No file with `.wzcopy~` in its name may remain after the abort.
    const QStringList left = fixture.InstalledFiles().keys().filter(QStringLiteral(".wzcopy~"));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
    // The run stops before it writes a summary or logs completion.
    QVERIFY(fixture.engine->summaryFile.isEmpty());
    QVERIFY(!fixture.lines.contains(QStringLiteral("Installation Done.")));
}

QTEST_GUILESS_MAIN(TestCopyPackage)
#include "tst_copypackage.moc"
