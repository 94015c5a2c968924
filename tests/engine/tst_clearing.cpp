/*
 * Tests the engine's clearing: ClearOldUpdFiles alone on a bin/win64 tree, and the clearing step
 * of RunUpdate on a small installation. Each test builds a fresh ClearingFixture, writes files
 * below its root, backdates their modification times with SetAge, runs the engine and checks which
 * files remain; the clearing step is also checked against the fixture's logged lines. Data-driven
 * tests take their rows from the matching _data slot, one run per row.
 */
#include "engine/wzsetupconsole.h"

#include "foundation/partialfile.h"
#include "foundation/timevalue.h"
#include "support/enginefixture.h"
#include "support/packagebuilder.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>

namespace {

// Seconds in an hour and a day; every age below is in seconds.
constexpr qint64 kHour = 60 * 60;
constexpr qint64 kDay = 24 * kHour;

// Ages count from the last write.
bool SetAge(const QString &path, qint64 seconds)
{
    QFile file(path);
    // False when the file cannot be opened or its time cannot be set; the time is now minus
    // seconds, so 9 * kHour makes a file nine hours old.
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

class ClearingFixture : public EngineFixture
{
public:
    // root() passed through WindowsPath; tests use it where they build paths with backslash
    // separators.
    QString rootDir() const { return WindowsPath(root()); }

    void Install(const QString &path, qint64 ageSeconds = 0)
    {
        // A failed write or backdating is recorded as a test failure; an age of zero keeps the
        // fresh modification time.
        QVERIFY(WriteTestFile(root() + path, "content"));
        if (ageSeconds > 0)
            QVERIFY(SetAge(root() + path, ageSeconds));
    }
    bool Exists(const QString &path) const { return QFileInfo::exists(root() + path); }
};

// What the step is given to clear, with the files' ages.
struct FixtureFile
{
    const char *path;
    qint64 ageSeconds;
};

const FixtureFile kInstallation[] = {
    {"sub/log/old.log", 61 * kDay},
    {"sub/log/recent.log", 59 * kDay},
    {"sub/log/crash.DMP", 0},
    {"sub/log/keep/inner.dmp", 0},
    {"sub_artists/log/old.txt", 61 * kDay},
    {"sub_artists/log/render.wzdmp9", 0},
    {"sub_artists/log/new.log", 0},
    {"sub/log_ui/ui.log", 0},
    {"sub/log_ui/nested/x.log", 0},
    {"sub_user/prefs.ini", 0},
    {"sub_user/profiles/p.ini", 0},
    {"plugins/_wz_original/control_job/x.py", 0},
    {"sub/cfg_website_templates/t/a.html", 0},
    {"sub/cfg_user/u.ini", 0},
    {"sub/cfg_global/globalconfig.ini", 0},
    {"bin/python39/win64/cloud/c.py", 0},
    {"render_apps/renderer_exe/maya/update_backup/m.mel", 0},
    {"render_apps/_submitplugins/maya/wzSubmit_Maya.py", 0},
    {"render_apps/_submitplugins/maya/wzSubmit_Maya.py.upd0430_130509412", 9 * kHour},
    {"help/index.html.upd0101_000000001", 0},
    {"help/update_backup/old.html", 0},
};

} // namespace

class TestClearing : public QObject
{
    Q_OBJECT

private slots:
    void oldUpdCopies_data();
    void oldUpdCopies();
    void updateBackupFoldersGoWhole();
    void linkedFoldersAreLeftAlone();
    void clearingStep_data();
    void clearingStep();
    void leftPartialSummaries_data();
    void leftPartialSummaries();
};

void TestClearing::oldUpdCopies_data()
{
    QTest::addColumn<QString>("path");  // below "bin/win64/"
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("deleted");

    const QString copy = QStringLiteral("wzClient.exe.upd0430_130509412");
    // Copies are deleted from eight hours of age on: exactly 8 hours goes, a minute less stays.
    QTest::newRow("nine hours old") << copy << 9 * kHour << true;
    QTest::newRow("exactly eight hours old") << copy << 8 * kHour << true;
    QTest::newRow("a minute short of eight hours") << copy << 8 * kHour - 60 << false;
    QTest::newRow("seven hours old") << copy << 7 * kHour << false;
    QTest::newRow("in a sub-folder") << "tools/deeper/x.dll.upd1231_000000000" << 9 * kHour << true;
    QTest::newRow("in a folder named Update_Backup") << "Update_Backup/y.upd0101_1" << 9 * kHour << true;
    // Kept whatever their age: .upd followed by a further extension or by letters, by a single
    // digit, or written in capitals.
    QTest::newRow(".upd inside a text name") << "notes.upd.txt" << 30 * kDay << false;
    QTest::newRow(".updated") << "x.updated" << 30 * kDay << false;
    QTest::newRow("one digit after .upd") << "x.upd1" << 30 * kDay << false;
    QTest::newRow("mark in capitals") << "x.UPD0430_1" << 30 * kDay << false;
    // Only the name counts: a root or folder named like a copy must not doom every old file below it.
    QTest::newRow("in a folder named like a copy") << "farm.upd01/tool.dll" << 30 * kDay << false;
    QTest::newRow("copy in a folder named like a copy") << "farm.upd01/tool.dll.upd0430_1" << 9 * kHour << true;
    QTest::newRow("copy in a folder with .upd in its name") << "my.updates/x.dll.upd0430_1" << 9 * kHour << true;
}

void TestClearing::oldUpdCopies()
{
    QFETCH(QString, path);
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, deleted);

    ClearingFixture fixture;
    const QString relative = QLatin1String("bin/win64/") + path;
    fixture.Install(relative, ageSeconds);

    // The folder is given with forward slashes and no trailing separator.
    QVERIFY(fixture.engine->ClearOldUpdFiles(fixture.root() + QLatin1String("bin/win64")));
    QCOMPARE(fixture.Exists(relative), !deleted);
    // The copy's folder stays even when clearing empties it.
    QVERIFY(fixture.Exists(QFileInfo(relative).path()));
}

// Only the exact name counts; other folders are searched.
void TestClearing::updateBackupFoldersGoWhole()
{
    ClearingFixture fixture;
    // These files are fresh, so only their folder's name can get them removed.
    fixture.Install(QStringLiteral("bin/win64/update_backup/wzClient.exe"));
    fixture.Install(QStringLiteral("bin/win64/tools/update_backup/sub/a.dll"));
    fixture.Install(QStringLiteral("bin/win64/Update_Backup/b.dll"));

    // Here the folder is given with backslashes and a trailing separator.
    QVERIFY(fixture.engine->ClearOldUpdFiles(fixture.rootDir() + QLatin1String("bin\\win64\\")));

    QVERIFY(!fixture.Exists(QStringLiteral("bin/win64/update_backup")));
    QVERIFY(!fixture.Exists(QStringLiteral("bin/win64/tools/update_backup")));
    QVERIFY(fixture.Exists(QStringLiteral("bin/win64/tools")));
    QVERIFY(fixture.Exists(QStringLiteral("bin/win64/Update_Backup/b.dll")));
}

// A link may lead outside the installation, or back up into the searched tree.
void TestClearing::linkedFoldersAreLeftAlone()
{
    ClearingFixture fixture;
    // The outside folder lies beside the root, not in it, and holds an old copy and an
    // update_backup folder that would be cleared if reached.
    const QString outside = fixture.dir.path() + QLatin1String("/outside/");
    QVERIFY(WriteTestFile(outside + QLatin1String("a.dll.upd0430_130509412"), "content"));
    QVERIFY(SetAge(outside + QLatin1String("a.dll.upd0430_130509412"), 9 * kHour));
    QVERIFY(WriteTestFile(outside + QLatin1String("update_backup/b.dll"), "content"));
    QVERIFY(QDir().mkpath(fixture.root() + QLatin1String("bin/win64")));
    QVERIFY(QFile::link(outside, fixture.root() + QLatin1String("bin/win64/linked")));
    // Following this link would lead back into bin/win64 again and again.
    QVERIFY(QFile::link(fixture.root() + QLatin1String("bin"), fixture.root() + QLatin1String("bin/win64/loop")));
    QVERIFY(QFile::link(outside + QLatin1String("update_backup"),
                        fixture.root() + QLatin1String("bin/win64/update_backup")));
    // The snapshot must match after clearing: nothing reached through a link is deleted, and the
    // call must still report success.
    const TreeSnapshot before = SnapshotTree(outside);

    QVERIFY(fixture.engine->ClearOldUpdFiles(fixture.root() + QLatin1String("bin/win64")));

    QCOMPARE(SnapshotTree(outside), before);
}

void TestClearing::clearingStep_data()
{
    QTest::addColumn<bool>("clearAllLogs");
    QTest::addColumn<QString>("versionFrom");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QString>("logHeading");

    // Removed in both non-simulated rows whatever the log setting; each is a file, or a folder
    // removed with everything below it.
    const QStringList backups{QStringLiteral("sub/log_ui/ui.log"),
                              QStringLiteral("sub_user/prefs.ini"),
                              QStringLiteral("plugins/_wz_original"),
                              QStringLiteral("sub/cfg_website_templates"),
                              QStringLiteral("bin/python39/win64/cloud"),
                              QStringLiteral("render_apps/renderer_exe/maya/update_backup"),
                              QStringLiteral("render_apps/_submitplugins/maya/wzSubmit_Maya.py.upd0430_130509412"),
                              QStringLiteral("help/update_backup")};
    // Keeping old logs only: recent.log and new.log stay, and dumps directly in the log folders
    // (.DMP, .wzdmp9) go even when fresh; from version 9 sub/cfg_user also goes.
    QTest::newRow("old logs, from version 9")
        << false << "9.0(+ all higher versions)" << false
        << backups + QStringList{QStringLiteral("sub/log/old.log"), QStringLiteral("sub/log/crash.DMP"),
                                 QStringLiteral("sub_artists/log/old.txt"),
                                 QStringLiteral("sub_artists/log/render.wzdmp9"), QStringLiteral("sub/cfg_user")}
        << "Clear OLD log and all dump files";
    // Clearing all logs takes recent.log and new.log too; from version 8.5 sub/cfg_user stays.
    QTest::newRow("all logs, from version 8")
        << true << "8.5" << false
        << backups + QStringList{QStringLiteral("sub/log/old.log"), QStringLiteral("sub/log/recent.log"),
                                 QStringLiteral("sub/log/crash.DMP"), QStringLiteral("sub_artists/log/old.txt"),
                                 QStringLiteral("sub_artists/log/render.wzdmp9"),
                                 QStringLiteral("sub_artists/log/new.log")}
        << "Clear ALL log and all dump files";
    // Simulating removes nothing and writes no Clear lines.
    QTest::newRow("simulate") << true << "9.0" << true << QStringList() << QString();
}

void TestClearing::clearingStep()
{
    QFETCH(bool, clearAllLogs);
    QFETCH(QString, versionFrom);
    QFETCH(bool, simulate);
    QFETCH(QStringList, gone);
    QFETCH(QString, logHeading);

    ClearingFixture fixture;
    for (const FixtureFile &file : kInstallation)
        fixture.Install(QLatin1String(file.path), file.ageSeconds);
    fixture.engine->clearAllLogs = clearAllLogs;
    fixture.engine->thisVersionFrom = versionFrom;
    fixture.engine->simulate = simulate;

    // On failure the engine's error text is printed with the test failure.
    QVERIFY2(fixture.engine->RunUpdate(), qPrintable(fixture.engine->errorText));

    for (const QString &path : gone)
        QVERIFY2(!fixture.Exists(path), qPrintable(path));
    for (const FixtureFile &file : kInstallation) {
        const QString path = QLatin1String(file.path);
        // A file counts as removed when its path equals a gone entry or lies under it:
        // sub/cfg_user covers sub/cfg_user/u.ini, while sub/log_ui/ui.log covers nothing but
        // itself, not sub/log_ui/nested/x.log.
        const bool removed = std::any_of(gone.cbegin(), gone.cend(), [&path](const QString &goneOne) {
            return path == goneOne || path.startsWith(goneOne + QLatin1Char('/'));
        });
        QVERIFY2(fixture.Exists(path) != removed, qPrintable(path));
    }
    // The log folders stay, and so do folders whose sub-folders are not cleaned.
    for (const char *folder : {"sub/log/keep", "sub_artists/log", "sub/log_ui/nested", "sub_user/profiles"})
        QVERIFY2(fixture.Exists(QLatin1String(folder)), folder);

    if (simulate) {
        // filter matches substrings, so no logged line may contain "Clear " anywhere.
        QCOMPARE(fixture.lines.filter(QStringLiteral("Clear ")), QStringList());
        return;
    }
    const int headingAt = fixture.lines.indexOf(logHeading);
    QVERIFY(headingAt >= 0);
    // The heading must be followed directly by the .upd clearing line and the removal line.
    QCOMPARE(fixture.lines.mid(headingAt, 3), (QStringList{logHeading, QStringLiteral("Clear old .upd files"),
                                                           QStringLiteral("Removing files...")}));
}

void TestClearing::leftPartialSummaries_data()
{
    QTest::addColumn<QString>("target");  // %1 is the date of the name's day
    // nameAge sets the day in the name, fileAge the partial file's modification age, both in
    // seconds.
    QTest::addColumn<qint64>("nameAge");
    QTest::addColumn<qint64>("fileAge");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<bool>("removed");

    const QString first = QStringLiteral("UpdateInfo_%1.htm");
    QTest::newRow("first summary of an earlier day") << first << 3 * kDay << 3 * kDay << false << true;
    QTest::newRow("ninth summary of a day long ago")
        << QStringLiteral("UpdateInfo_%1_9.htm") << 400 * kDay << 400 * kDay << false << true;
    // The partial file's own age does not have to match the day in its name.
    QTest::newRow("written on the day after its name's day") << first << 3 * kDay << 2 * kDay << false << true;
    QTest::newRow("of today") << first << qint64(0) << qint64(0) << false << true;
    QTest::newRow("simulate") << first << 3 * kDay << 3 * kDay << true << false;
    // Names other than UpdateInfo_<date>.htm, and summaries below a sub-folder, keep their partial
    // files.
    QTest::newRow("of a file of the customer")
        << QStringLiteral("notes_%1.txt") << 3 * kDay << 3 * kDay << false << false;
    QTest::newRow("of a summary name in a sub-folder")
        << QStringLiteral("sub\\UpdateInfo_%1.htm") << 3 * kDay << 3 * kDay << false << false;
}

// Only the partial files of summaries go; the summaries themselves stay.
void TestClearing::leftPartialSummaries()
{
    QFETCH(QString, target);
    QFETCH(qint64, nameAge);
    QFETCH(qint64, fileAge);
    QFETCH(bool, simulate);
    QFETCH(bool, removed);

    ClearingFixture fixture;
    CTimeValue nameDay(true);
    // Moves nameDay back by nameAge seconds before its date is put into the name.
    nameDay.seconds -= nameAge;
    const QString name = target.arg(DateText(nameDay));
    // PartialPath is applied to the Windows form of the full path; the root prefix is then cut off
    // and backslashes turned into slashes, giving a path relative to root() for Install and
    // Exists.
    const QString partial = PartialPath(fixture.rootDir() + name)
                                .mid(fixture.rootDir().size())
                                .replace(QLatin1Char('\\'), QLatin1Char('/'));
    fixture.Install(partial, fileAge);
    const QString summary = QStringLiteral("UpdateInfo_%1.htm").arg(DateText(nameDay));
    // The summary itself is written fresh under the same day in every row and must survive.
    fixture.Install(summary);
    fixture.engine->simulate = simulate;

    QVERIFY2(fixture.engine->RunUpdate(), qPrintable(fixture.engine->errorText));

    QCOMPARE(fixture.Exists(partial), !removed);
    QVERIFY(fixture.Exists(summary));
}

// Runs the tests with a core application, without a GUI.
QTEST_GUILESS_MAIN(TestClearing)
#include "tst_clearing.moc"
