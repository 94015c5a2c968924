/*
 * Qt Test cases for how the setup engine recognizes an installation folder and reads its installed
 * state. Each case makes a fresh folder with NewRoot, which keeps its Windows form with a trailing
 * backslash in m_root, and writes files there through WriteRootFile, which turns that form back
 * into a host path. Cases then call wzSetupConsole::IsInstallation, the free IsInstallationRoot or
 * ReadInstalledState on a new engine. They compare root, installedVersion, lxRootSetting and the
 * recorded sources with the table rows. Cases that change file owners or folder rights need
 * effective user id 0 and skip otherwise.
 */
#include "engine/wzsetupconsole.h"
#include "support/packagebuilder.h"
#include "support/windowspath.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Markers ending in '/' are folders, the others files.
void CreateMarkers(const QString &root, const QStringList &markers)
{
    // Marker paths are relative to the root with '/' separators; a folder marker lets a case check
    // whether a marker name must be a file.
    for (const QString &marker : markers) {
        if (marker.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(root + QLatin1Char('/') + marker));
        else
            QVERIFY(WriteTestFile(root + QLatin1Char('/') + marker, "marker"));
    }
}

} // namespace

class TestInstalledState : public QObject
{
    Q_OBJECT

private slots:
    void installationMarkers_data();
    void installationMarkers();
    void emptyRootIsNoInstallation();
    void installationTestAppendsTheSeparator();
    void debugRootFallsBackToReleaseRoot();

    void installedVersion_data();
    void installedVersion();
    void linuxRootSetting_data();
    void linuxRootSetting();
    void stateFilesOfRestrictedRights_data();
    void stateFilesOfRestrictedRights();
    void keptSettingOfThisAccountMarksTheRoot();
    void stateOfAnInstallation();
    void stateOfNoInstallation_data();
    void stateOfNoInstallation();
    void unsafeRootIsNotRead();

private:
    // Holds every case folder of the run; QTemporaryDir removes it with its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_root;  // a fresh folder per case, Windows form with a trailing backslash
    // Numbers the case folders, so data rows that all call NewRoot with the same name still get
    // distinct, empty folders.
    int m_caseCount = 0;

    void NewRoot(const QString &name = QStringLiteral("root"));
    void WriteRootFile(const QString &path, const QByteArray &content);
};

void TestInstalledState::NewRoot(const QString &name)
{
    // For example, the third call with the default name gives "<temporary dir>/3/root".
    const QString folder = QStringLiteral("%1/%2/%3").arg(m_dir.path()).arg(++m_caseCount).arg(name);
    // A failing QVERIFY here only returns from this helper; the failure is still recorded against
    // the running case.
    QVERIFY(QDir().mkpath(folder));
    m_root = WindowsFolder(folder);
}

void TestInstalledState::WriteRootFile(const QString &path, const QByteArray &content)
{
    // m_root already ends in a separator, so the relative path is appended directly after the
    // backslashes are turned back into '/'.
    QVERIFY(WriteTestFile(QString(m_root).replace(QLatin1Char('\\'), QLatin1Char('/')) + path, content));
}

// The rows set the two checks apart: IsInstallation is the engine's test and IsInstallationRoot
// the window's, and only globalconfig.ini or relink_win.cfg under sub/cfg_global satisfy both.
void TestInstalledState::installationMarkers_data()
{
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<bool>("isInstallation");
    QTest::addColumn<bool>("isInstallationRoot");

    QTest::newRow("empty folder") << QStringList() << false << false;
    QTest::newRow("globalconfig.ini") << QStringList{QStringLiteral("sub/cfg_global/globalconfig.ini")} << true << true;
    QTest::newRow("relink_win.cfg") << QStringList{QStringLiteral("sub/cfg_global/relink_win.cfg")} << true << true;
    QTest::newRow("32-bit client only") << QStringList{QStringLiteral("bin/win/wzClient.exe")} << true << false;
    // The cfg_global folder alone satisfies the window's test, while the engine's test needs one
    // of the files.
    QTest::newRow("empty cfg_global folder") << QStringList{QStringLiteral("sub/cfg_global/")} << false << true;
    // For the engine's test a folder under the 32-bit client's name counts as much as the file
    // does.
    QTest::newRow("marker that is a folder") << QStringList{QStringLiteral("bin/win/wzClient.exe/")} << true << false;
    QTest::newRow("64-bit client") << QStringList{QStringLiteral("bin/win64/wzClientconsole.exe")} << false << true;
    QTest::newRow("64-bit server") << QStringList{QStringLiteral("bin/win64/wzServerconsole.exe")} << false << true;
    QTest::newRow("control program") << QStringList{QStringLiteral("bin/win64/wzControl.exe")} << false << true;
    // The window's test needs the control program to be a file.
    QTest::newRow("control program as a folder")
        << QStringList{QStringLiteral("bin/win64/wzControl.exe/")} << false << false;
    // Names close to markers, and the state files the engine reads, mark nothing.
    QTest::newRow("unrelated files") << QStringList{QStringLiteral("sub/version.info"),
                                                    QStringLiteral("lx__wzControl.sh"),
                                                    QStringLiteral("bin/win64/other.exe")}
                                     << false << false;
}

void TestInstalledState::installationMarkers()
{
    QFETCH(QStringList, markers);
    QFETCH(bool, isInstallation);
    QFETCH(bool, isInstallationRoot);

    NewRoot();
    // Markers go through the host path, since the Windows form of m_root is only for the code
    // under test.
    CreateMarkers(QString(m_root).replace(QLatin1Char('\\'), QLatin1Char('/')), markers);

    QCOMPARE(wzSetupConsole::IsInstallation(m_root), isInstallation);
    QCOMPARE(IsInstallationRoot(m_root), isInstallationRoot);
}

void TestInstalledState::emptyRootIsNoInstallation()
{
    // An empty root is rejected by both checks instead of being taken as the current folder.
    QVERIFY(!wzSetupConsole::IsInstallation(QString()));
    QVERIFY(!IsInstallationRoot(QString()));
}

void TestInstalledState::installationTestAppendsTheSeparator()
{
    NewRoot();
    WriteRootFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), "marker");
    // chopped(1) drops the trailing backslash, so "...\root\" becomes "...\root"; the engine's
    // test still finds the marker.
    QVERIFY(wzSetupConsole::IsInstallation(m_root.chopped(1)));
    // The window's test takes the root as given.
    QVERIFY(!IsInstallationRoot(m_root.chopped(1)));
}

// Only the folder named with "_release" exists; the "_debug" path is found by the window's test
// alone, and only with that exact lower-case spelling.
void TestInstalledState::debugRootFallsBackToReleaseRoot()
{
    NewRoot(QStringLiteral("farm_release"));
    WriteRootFile(QStringLiteral("sub/cfg_global/relink_win.cfg"), "marker");
    const QString debugRoot = QString(m_root).replace(QLatin1String("_release"), QLatin1String("_debug"));

    QVERIFY(IsInstallationRoot(debugRoot));
    QVERIFY(!wzSetupConsole::IsInstallation(debugRoot));
    QVERIFY(!IsInstallationRoot(QString(m_root).replace(QLatin1String("_release"), QLatin1String("_DEBUG"))));
}

void TestInstalledState::installedVersion_data()
{
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<QString>("installedVersion");

    // A trailing rc in any letter case right after the number becomes the previous version, two
    // blanks and the number named as a candidate; the last part counts down by one with at least
    // two digits, so 05 gives 04, 5 gives 04 and 123 gives 122.
    QTest::newRow("9.1.05rc") << QByteArray("9.1.05rc\n") << "9.1.04  [9.1.05 Release Candidate]";
    QTest::newRow("9.1.5RC") << QByteArray("9.1.5RC\n") << "9.1.04  [9.1.5 Release Candidate]";
    QTest::newRow("9.1.123rc") << QByteArray("9.1.123rc\n") << "9.1.122  [9.1.123 Release Candidate]";
    // With two parts the count-down gives "9.00" for "9.1".
    QTest::newRow("9.1rc") << QByteArray("9.1rc\n") << "9.00  [9.1 Release Candidate]";
    // A last part of zero borrows from the part before it and becomes "xx": 9.1.00 gives 9.0.xx
    // and 9.10.0 gives 9.9.xx.
    QTest::newRow("9.1.00rc") << QByteArray("9.1.00rc\n") << "9.0.xx  [9.1.00 Release Candidate]";
    QTest::newRow("9.10.0rc") << QByteArray("9.10.0rc\n") << "9.9.xx  [9.10.0 Release Candidate]";
    // With nothing left to borrow from, with a blank before rc, or with no rc, the text is kept as
    // it is.
    QTest::newRow("9.0.00rc") << QByteArray("9.0.00rc\n") << "9.0.00rc";
    QTest::newRow("9.1.05 rc") << QByteArray("9.1.05 rc\n") << "9.1.05 rc";
    QTest::newRow("9.1.05") << QByteArray("9.1.05\n") << "9.1.05";
    QTest::newRow("9.1.05Rc") << QByteArray("9.1.05Rc") << "9.1.04  [9.1.05 Release Candidate]";
    // A number too large to count down keeps the text unchanged.
    QTest::newRow("number too large") << QByteArray("9.1.99999999999rc") << "9.1.99999999999rc";
    QTest::newRow("rc alone") << QByteArray("rc") << "rc";
    // Only the first line is read, with blanks and the CR trimmed; an empty first line gives an
    // empty version.
    QTest::newRow("blanks and CR LF") << QByteArray("  9.2.01 \r\n9.3\r\n") << "9.2.01";
    QTest::newRow("only the first line") << QByteArray("\n9.2.01\n") << "";
    // The explicit size 15 keeps the NUL byte and what follows in the array; reading stops at the
    // NUL.
    QTest::newRow("ends at a NUL byte") << QByteArray("9.2.01\0garbage\n", 15) << "9.2.01";
    // The file is decoded as UTF-8.
    QTest::newRow("UTF-8") << QByteArray("9.2 \xc3\xa9t\xc3\xa9\n") << QString::fromUtf8("9.2 \xc3\xa9t\xc3\xa9");
}

void TestInstalledState::installedVersion()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(QString, installedVersion);

    NewRoot();
    // The marker makes the folder an installation; without one, the version file is not taken
    // over.
    WriteRootFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), "marker");
    WriteRootFile(QStringLiteral("sub/version.info"), versionFile);

    auto engine = std::make_unique<wzSetupConsole>();
    engine->ReadInstalledState(m_root);
    QCOMPARE(engine->installedVersion, installedVersion);
}

// The rows read "setenv WZ_ROOT <value>" lines of lx__wzControl.sh: the last uncommented line wins
// and quotes are dropped. Only lower-case setenv counts, and only when the name is followed by a
// blank or a tab.
void TestInstalledState::linuxRootSetting_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("setting");

    QTest::newRow("no setting") << QByteArray("#!/bin/csh\necho hello\n") << "";
    QTest::newRow("plain") << QByteArray("setenv WZ_ROOT /mnt/farm\n") << "/mnt/farm";
    QTest::newRow("last line wins, quotes dropped")
        << QByteArray("setenv WZ_ROOT /mnt/a\nsetenv WZ_ROOT '/mnt/b'\n") << "/mnt/b";
    QTest::newRow("double quotes") << QByteArray("setenv WZ_ROOT \"/mnt/farm share\"\n") << "/mnt/farm share";
    QTest::newRow("commented line") << QByteArray("setenv WZ_ROOT /mnt/a\n#setenv WZ_ROOT /mnt/b\n") << "/mnt/a";
    QTest::newRow("underscore after the name") << QByteArray("setenv WZ_ROOT_INSTALLER /mnt/x\n") << "";
    QTest::newRow("capitals") << QByteArray("SETENV WZ_ROOT /mnt/x\n") << "";
    QTest::newRow("tab after the name") << QByteArray("setenv WZ_ROOT\t/mnt/tab\n") << "/mnt/tab";
    // Leading blanks and tabs, and trailing blanks, CR and empty lines, are trimmed away.
    QTest::newRow("indented, CR LF") << QByteArray("\t  setenv WZ_ROOT /mnt/crlf  \r\n\r\n") << "/mnt/crlf";
    // The explicit size 28 keeps the NUL byte and the junk after it; the value ends at the NUL.
    QTest::newRow("ends at a NUL byte") << QByteArray("setenv WZ_ROOT /mnt/a\0/junk\n", 28) << "/mnt/a";
    // The 0xE9 byte is not valid UTF-8 on its own, so the line is read as Latin-1 and yields the
    // character the UTF-8 pair C3 A9 encodes.
    QTest::newRow("Latin-1") << QByteArray("setenv WZ_ROOT /mnt/\xe9t\xe9\n")
                             << QString::fromUtf8("/mnt/\xc3\xa9t\xc3\xa9");
    // A C shell would run or expand these when it sources the new script.
    QTest::newRow("backquote") << QByteArray("setenv WZ_ROOT \"/mnt/`touch /tmp/x`\"\n") << "";
    QTest::newRow("dollar") << QByteArray("setenv WZ_ROOT \"/mnt/$HOME\"\n") << "";
    QTest::newRow("exclamation mark") << QByteArray("setenv WZ_ROOT \"/mnt/!!\"\n") << "";
}

void TestInstalledState::linuxRootSetting()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, setting);

    NewRoot();
    WriteRootFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), "marker");
    WriteRootFile(QStringLiteral("lx__wzControl.sh"), script);

    auto engine = std::make_unique<wzSetupConsole>();
    engine->ReadInstalledState(m_root);
    QCOMPARE(engine->lxRootSetting, setting);
}

void TestInstalledState::stateFilesOfRestrictedRights_data()
{
    QTest::addColumn<int>("permissions");

    // Read and write for the file's owner, in both owner and user terms of QFile.
    const int owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // The first row also lets the group read, the second lets nobody but the owner.
    QTest::newRow("umask 027") << (owner | QFile::ReadGroup);
    QTest::newRow("owner only") << owner;
}

// The installed state is read whoever may read its files; who may read them
// decides where it goes.
void TestInstalledState::stateFilesOfRestrictedRights()
{
    QFETCH(int, permissions);
    NewRoot();
    WriteRootFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), "marker");
    WriteRootFile(QStringLiteral("sub/version.info"), "9.1.05\n");
    WriteRootFile(QStringLiteral("lx__wzControl.sh"), "setenv WZ_ROOT /mnt/farm\n");
    // The host form of the root, used for the permission calls.
    const QString host = QString(m_root).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the two state files get the row's rights; the marker keeps its own.
    for (const char *file : {"sub/version.info", "lx__wzControl.sh"})
        QVERIFY(QFile::setPermissions(host + QLatin1String(file), QFile::Permissions(permissions)));

    auto engine = std::make_unique<wzSetupConsole>();
    engine->ReadInstalledState(m_root);

    QCOMPARE(engine->installedVersion, QStringLiteral("9.1.05"));
    QCOMPARE(engine->lxRootSetting, QStringLiteral("/mnt/farm"));
    // Each source is recorded as a Windows path under the root as given.
    QCOMPARE(engine->installedVersionSource.file, m_root + QLatin1String("sub\\version.info"));
    QCOMPARE(engine->lxRootSettingSource.file, m_root + QLatin1String("lx__wzControl.sh"));
    // The recorded readers must be the row's permission bits masked with kEveryone.
    const FileReaders readers = FileReaders(permissions) & kEveryone;
    QCOMPARE(engine->installedVersionSource.readers, readers);
    QCOMPARE(engine->lxRootSettingSource.readers, readers);
}

// A fresh installation killed after it emptied the root leaves only its kept
// setting there: the root is found again, but not by a keeper of another account.
void TestInstalledState::keptSettingOfThisAccountMarksTheRoot()
{
    NewRoot();
    WriteRootFile(QStringLiteral("lx__wzControl.sh.wzkept~"), "setenv WZ_ROOT \"/mnt/farm\"\n");
    auto engine = std::make_unique<wzSetupConsole>();
    engine->ReadInstalledState(m_root);
    // The kept copy of the script alone is enough for the engine to take the folder as the root.
    QCOMPARE(engine->root, m_root);

    // chown to another account needs effective user id 0.
    if (::geteuid() != 0)
        QSKIP("only root can give the keeper to another account");
    const QString keeper =
        QString(m_root).replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1String("lx__wzControl.sh.wzkept~");
    // Both owner and group of the kept file go to another account id; that file then no longer
    // marks the root.
    QCOMPARE(::chown(QFile::encodeName(keeper).constData(), 65534, 65534), 0);
    // A new engine, so the root found by the first run cannot carry over.
    engine = std::make_unique<wzSetupConsole>();
    engine->ReadInstalledState(m_root);
    QCOMPARE(engine->root, QString());
}

void TestInstalledState::stateOfAnInstallation()
{
    NewRoot();
    WriteRootFile(QStringLiteral("bin/win/wzClient.exe"), "marker");

    auto engine = std::make_unique<wzSetupConsole>();
    // The stale values must be cleared even though the installation has neither a version file nor
    // a script.
    engine->installedVersion = QStringLiteral("stale");
    engine->lxRootSetting = QStringLiteral("stale");
    // The root is given without its trailing backslash; the expected root has it back.
    engine->ReadInstalledState(m_root.chopped(1));

    QCOMPARE(engine->root, m_root);
    QCOMPARE(engine->installedVersion, QString());
    QCOMPARE(engine->lxRootSetting, QString());
}

void TestInstalledState::stateOfNoInstallation_data()
{
    QTest::addColumn<bool>("emptyText");

    QTest::newRow("empty folder") << false;
    QTest::newRow("empty text") << true;
}

void TestInstalledState::stateOfNoInstallation()
{
    QFETCH(bool, emptyText);

    NewRoot();
    // The version file and the script are not markers, so this folder is no installation.
    WriteRootFile(QStringLiteral("sub/version.info"), "9.1.05\n");
    WriteRootFile(QStringLiteral("lx__wzControl.sh"), "setenv WZ_ROOT /mnt/farm\n");

    auto engine = std::make_unique<wzSetupConsole>();
    engine->root = QStringLiteral("\\previous\\root\\");
    engine->installedVersion = QStringLiteral("9.0.01");
    engine->lxRootSetting = QStringLiteral("/mnt/previous");
    // An empty root is handled the same as a folder without markers.
    engine->ReadInstalledState(emptyText ? QString() : m_root);

    // The previous root is kept, while the version and the setting are cleared all the same.
    QCOMPARE(engine->root, QStringLiteral("\\previous\\root\\"));
    QCOMPARE(engine->installedVersion, QString());
    QCOMPARE(engine->lxRootSetting, QString());
}

// As root, a root whose own path another account could change (here: it lies
// in a folder every account may write) is not read at all, not even by its
// links.
void TestInstalledState::unsafeRootIsNotRead()
{
    if (::geteuid() != 0)
        QSKIP("the safe rule holds for root only");
    // The case folder is "<temporary dir>/<n>/open/root", so its parent "open" can be opened up
    // without touching the shared temporary folder.
    NewRoot(QStringLiteral("open/root"));
    const QString host = QString(m_root).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // host ends in '/', so "root/.." names "open", which every account may then write.
    QCOMPARE(::chmod(QFile::encodeName(host + QLatin1String("..")).constData(), 0777), 0);
    // The linked file lies outside the root, beside the numbered case folders.
    const QString outside = m_dir.path() + QLatin1String("/version.info");
    QVERIFY(WriteTestFile(outside, "9.9.9\n"));
    // The client marker makes the folder an installation, so the empty version comes from the rule
    // and not from a missing marker.
    WriteRootFile(QStringLiteral("bin/win/wzClient.exe"), "marker");
    QVERIFY(QDir().mkpath(host + QLatin1String("sub")));
    QVERIFY(QFile::link(outside, host + QLatin1String("sub/version.info")));

    auto engine = std::make_unique<wzSetupConsole>();
    engine->ReadInstalledState(m_root);

    QCOMPARE(engine->installedVersion, QString());
}

QTEST_GUILESS_MAIN(TestInstalledState)
#include "tst_installedstate.moc"
