/*
 * Tests the finishing steps of a run: filling root placeholders in control scripts, choosing
 * rights for new scripts, writing the restart command autoload\setup.cmd, clearing partial files
 * left by a killed run, and removing zone-identifier streams. It also covers simulation and a full
 * disk. RunFixture gives a root with a non-ASCII name beside a package. AddFile puts a file and
 * its copy entry into the package, Install writes straight into the root, and tests call Run and
 * then inspect files and log lines. Zone streams are extended attributes here, so those tests
 * first check that the file system keeps them.
 */
#include "engine/wzsetupconsole.h"

#include "foundation/partialfile.h"
#include "platform/hostpath.h"
#include "support/enginefixture.h"
#include "support/filemode.h"
#include "support/immutablefile.h"
#include "support/packagebuilder.h"
#include "support/packageentries.h"
#include "support/smalldisk.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "foundation/errortext.h"
#include "platform/win32.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The layer keeps the stream "file:Zone.Identifier" in this extended attribute.
const char kZoneAttribute[] = "user.DosStream.Zone.Identifier:$DATA";
// Written as the stream's content. Tests check only whether the attribute is there.
const QByteArray kZoneContent("[ZoneTransfer]\r\nZoneId=3\r\n");

// Flags 0 let setxattr create the attribute or replace an existing one. A return of 0 means
// success.
bool AddZoneStream(const QString &path)
{
    return setxattr(QFile::encodeName(path).constData(), kZoneAttribute, kZoneContent.constData(),
                    static_cast<size_t>(kZoneContent.size()), 0)
           == 0;
}

// With a null buffer and size 0, getxattr returns the value's length, so any result of 0 or more
// means the attribute exists.
bool HasZoneStream(const QString &path)
{
    return getxattr(QFile::encodeName(path).constData(), kZoneAttribute, nullptr, 0) >= 0;
}

// A throw-away file is written and removed again, and the result only says whether setting the
// attribute on it worked.
bool ZoneStreamsSupported(const QString &folder)
{
    const QString probe = folder + QLatin1String("/xattr-probe");
    WriteTestFile(probe, "probe");
    const bool supported = AddZoneStream(probe);
    QFile::remove(probe);
    return supported;
}

// An installation root (with a non-ASCII name, to see the Latin-1 root in
// scripts) and a package beside it, with the engine as Init leaves it.
class RunFixture : public EngineFixture
{
public:
    RunFixture()
        : EngineFixture(QStringLiteral("wurzel_\u00e4"))
    {
        engine->isUpdate = true;
    }

    void AddFile(const QString &path, const QByteArray &content)
    {
        // Tests pass both "autoload\\setup.cmd" and "autoload/setup.cmd" for the same file, and
        // HostFile places the path under the given folder.
        WriteTestFile(HostFile(packageFiles(), path), content);
        AppendCopyEntry(*engine, path);
    }

    void Install(const QString &path, const QByteArray &content) { WriteTestFile(HostFile(root(), path), content); }
    QString InstalledPath(const QString &path) const { return HostFile(root(), path); }
    QByteArray Installed(const QString &path) const { return ReadTestFile(InstalledPath(path)); }
};

// A script that fits the small disk once, but not twice.
constexpr int kLargeScriptBytes = 700 * 1024;
// A 1 MiB tmpfs: 700 KiB fits once, but 2 x 700 KiB = 1400 KiB does not fit.
const QString kSmallDiskSize = QStringLiteral("1m");

// The engine's wording for a full disk, used to match its messages.
QString DiskFullText()
{
    return GetErrorTextW(ERROR_DISK_FULL).ToQString();
}

// Writes a file until the disk is full.
bool FillUp(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Writes 4096-byte blocks until a write is short or a flush fails. A failed open gives false,
    // and a full disk ends the loop and gives true.
    const QByteArray block(4096, 'x');
    while (file.write(block) == block.size() && file.flush()) {
    }
    return true;
}

// Filled and empty placeholders between bytes that must stay as they are.
const QByteArray kBatchScript = QByteArray("@echo off\r\n"
                                           "set \"WZ_ROOT=\"\r\n"
                                           "set \"WZ_ROOT_INSTALLER=\"\r\n"
                                           "set \"WZ_ROOT=D:\\farm\\\"\r\n"
                                           "echo \xe9\xff")
                                + '\0' + QByteArray(" done\n"
                                                    "set \"WZ_ROOT=\"");
// Line ends are mixed on purpose, so filling must keep each line's own ending.
const QByteArray kShellScript("#!/bin/csh\r\n"
                              "setenv WZ_ROOT \"\"\r\n"
                              "setenv WZ_ROOT_INSTALLER \"\"\n"
                              "setenv WZ_ROOT \"/mnt/farm/\"\r\n");

// Inserts root before the placeholder's last character, the closing quote. For example, with root
// "X\\", set "WZ_ROOT=" becomes set "WZ_ROOT=X\". Every occurrence is replaced, but a line already
// holding a value no longer matches. The script is taken by value, so the caller's copy stays as
// it was.
QByteArray Filled(QByteArray script, const QByteArray &placeholder, const QByteArray &root)
{
    return script.replace(placeholder, QByteArray(placeholder).insert(placeholder.size() - 1, root));
}

} // namespace

class TestFinishing : public QObject
{
    Q_OBJECT

private slots:
    void scriptPlaceholders();
    void rootSettingByWhoMayRead_data();
    void rootSettingByWhoMayRead();
    void restartCommandFile_data();
    void restartCommandFile();
    void restartCommandWithoutAutoloadFolder();
    void leftPartialFiles_data();
    void leftPartialFiles();
    void fullDiskWhileFilling();
    void fullDiskWhileWritingTheRestartCommand();
    void zoneStreamsOfRootAndProgramFolders();
    void fileNamedLikeAZoneStreamStays();
    void zoneCounterLines();
    void zoneStreamThatCannotBeDeleted();
    void simulateFinishesNothing();
};

void TestFinishing::scriptPlaceholders()
{
    RunFixture fixture;
    // The expected shell root //server/farm/ shows this UNC setting turned to forward slashes for
    // scripts that are not Windows batch files.
    fixture.engine->lxRootSetting = QStringLiteral("\\\\server\\farm\\");
    const QByteArray windowsRoot = WindowsPath(fixture.root()).toLatin1();
    const QByteArray linuxRoot("//server/farm/");
    const QByteArray filledBatch = Filled(Filled(kBatchScript, "set \"WZ_ROOT=\"", windowsRoot),
                                          "set \"WZ_ROOT_INSTALLER=\"", windowsRoot);
    const QByteArray filledShell = Filled(Filled(kShellScript, "setenv WZ_ROOT \"\"", linuxRoot),
                                          "setenv WZ_ROOT_INSTALLER \"\"", linuxRoot);
    const QByteArray customerShell = "# site settings\r\n" + kShellScript;

    struct Case
    {
        const char *path;
        QByteArray expected;
    };
    // The expected contents show which names get filled. The two control scripts, START.BAT and
    // the customised inhouse script are filled, while a script in a sub-folder and notes.txt are
    // copied unchanged.
    const Case cases[] = {
        {"win__wzControl.bat", filledBatch},
        {"START.BAT", filledBatch},
        {"lx__wzControl.sh", filledShell},
        {"sub\\scripts\\x.bat", kBatchScript},
        {"notes.txt", kBatchScript},
        {"lx_inhouse_start.sh", Filled(Filled(customerShell, "setenv WZ_ROOT \"\"", linuxRoot),
                                       "setenv WZ_ROOT_INSTALLER \"\"", linuxRoot)},
    };
    // Each package file gets the template that matches its extension.
    for (const Case &c : cases)
        fixture.AddFile(QLatin1String(c.path), QByteArray(c.path).endsWith(".sh") ? kShellScript : kBatchScript);
    // a customised script that the run leaves in place
    fixture.Install(QStringLiteral("lx_inhouse_start.sh"), customerShell);
    // The owner-only rights set here are checked after the run to see that they were kept.
    QFile::setPermissions(fixture.InstalledPath(QStringLiteral("lx_inhouse_start.sh")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    // The root's Latin-1 form holds a non-ASCII byte, so the filled batch lines show the root is
    // written as Latin-1 bytes.
    QVERIFY(windowsRoot.contains('\xe4'));
    for (const Case &c : cases)
        QVERIFY2(fixture.Installed(QLatin1String(c.path)) == c.expected, c.path);
    QVERIFY(fixture.engine->notUpdatedHtml.contains(QLatin1String("lx_inhouse_start.sh")));
    // ReadGroup is inside the mask so the check also fails if group read was added.
    QCOMPARE(QFile::permissions(fixture.InstalledPath(QStringLiteral("lx_inhouse_start.sh")))
                 & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The new script takes the installed script's rights, or the host's rights
// for new files, and carries the setting only where no more accounts may read
// it than may read the file it came from.
void TestFinishing::rootSettingByWhoMayRead_data()
{
    QTest::addColumn<int>("settingReaders");
    QTest::addColumn<int>("installedMode");      // 0: no installed script
    QTest::addColumn<bool>("installedForeign");  // the installed script belongs to another account
    QTest::addColumn<int>("keptMode");           // 0: no kept root setting
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("carried");
    QTest::addColumn<uint>("newMode");

    const int group = QFile::ReadGroup;
    // With no installed script the new file takes the umask: 0666 masked by 027 gives 0640, which
    // only the group may read, like the setting. With umask 022 the result is 0644, which others
    // may read too, so the setting is left out.
    QTest::newRow("group, umask 027") << group << 0 << false << 0 << 027 << true << 0640u;
    QTest::newRow("group, umask 022") << group << 0 << false << 0 << 022 << false << 0644u;
    // A kept setting file at 0640 lets the setting be carried, and the expected new mode is 0640
    // despite umask 022.
    QTest::newRow("group, umask 022, kept setting 640") << group << 0 << false << 0640 << 022 << true << 0640u;
    QTest::newRow("group, installed script 640") << group << 0640 << false << 0 << 022 << true << 0640u;
    // An installed script of another account gives no rights to copy, so the host's 0644 applies
    // and the setting is left out.
    QTest::newRow("group, another account's script 640") << group << 0640 << true << 0 << 022 << false << 0644u;
    QTest::newRow("owner only, installed script 600") << 0 << 0600 << false << 0 << 022 << true << 0600u;
}

void TestFinishing::rootSettingByWhoMayRead()
{
    QFETCH(int, settingReaders);
    QFETCH(int, installedMode);
    QFETCH(bool, installedForeign);
    QFETCH(int, keptMode);
    QFETCH(int, umask);
    QFETCH(bool, carried);
    QFETCH(uint, newMode);
    // chown to another account needs root, so that row skips otherwise.
    if (installedForeign && ::geteuid() != 0)
        QSKIP("only root can give the script to another account");
    RunFixture fixture;
    fixture.engine->lxRootSetting = QStringLiteral("/mnt/farm");
    fixture.engine->lxRootSettingSource = {QStringLiteral("\\old\\lx__wzControl.sh"), FileReaders(settingReaders)};
    fixture.AddFile(QStringLiteral("lx__wzControl.sh"), kShellScript);
    const QString installed = fixture.InstalledPath(QStringLiteral("lx__wzControl.sh"));
    if (installedMode != 0) {
        fixture.Install(QStringLiteral("lx__wzControl.sh"), kShellScript);
        QCOMPARE(::chmod(QFile::encodeName(installed).constData(), mode_t(installedMode)), 0);
        if (installedForeign)
            QCOMPARE(::chown(QFile::encodeName(installed).constData(), 65534, 65534), 0);
    }
    if (keptMode != 0) {
        const QString kept = fixture.InstalledPath(QStringLiteral("lx__wzControl.sh.wzkept~"));
        fixture.Install(QStringLiteral("lx__wzControl.sh.wzkept~"), "setenv WZ_ROOT \"/mnt/farm\"\n");
        QCOMPARE(::chmod(QFile::encodeName(kept).constData(), mode_t(keptMode)), 0);
    }

    // The umask is changed only around Run and restored at once, so later tests see the host's
    // value.
    const mode_t previous = ::umask(mode_t(umask));
    const bool done = fixture.Run();
    ::umask(previous);

    QVERIFY2(done, qPrintable(fixture.engine->errorText));
    QCOMPARE(fixture.Installed(QStringLiteral("lx__wzControl.sh")).contains("setenv WZ_ROOT \"/mnt/farm\""), carried);
    // Only the permission bits are compared.
    QCOMPARE(uint(ModeOf(installed) & 0777), newMode);
    // When the setting is not carried, exactly one notice says it was left out.
    QCOMPARE(fixture.lines.filter(QStringLiteral("is left out of")).size(), carried ? 0 : 1);
}

void TestFinishing::restartCommandFile_data()
{
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<bool>("restartClients");
    QTest::addColumn<bool>("restartServer");
    QTest::addColumn<QByteArray>("command");  // null: the earlier file stays

    QTest::newRow("server and clients") << true << true << true << QByteArray("RestartServerAndClients\r\n\r\n");
    QTest::newRow("clients") << true << true << false << QByteArray("RestartClients\r\n\r\n");
    QTest::newRow("server") << true << false << true << QByteArray("RestartServer\r\n\r\n");
    QTest::newRow("no restart") << true << false << false << QByteArray();
    QTest::newRow("fresh installation") << false << true << true << QByteArray();
}

void TestFinishing::restartCommandFile()
{
    QFETCH(bool, isUpdate);
    QFETCH(bool, restartClients);
    QFETCH(bool, restartServer);
    QFETCH(QByteArray, command);

    RunFixture fixture;
    // The earlier content matches no command the run could write, so a kept file can be told apart
    // from a rewritten one.
    const QByteArray earlier("RestartServerAndClients\r\n\r\nfrom an earlier run\r\n");
    fixture.Install(QStringLiteral("autoload\\setup.cmd"), earlier);
    fixture.engine->isUpdate = isUpdate;
    fixture.engine->restartClients = restartClients;
    fixture.engine->restartServer = restartServer;

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    // A command is written only for an update with at least one restart wanted. Otherwise the
    // earlier file must stay byte for byte.
    QCOMPARE(fixture.Installed(QStringLiteral("autoload\\setup.cmd")), command.isNull() ? earlier : command);
    QCOMPARE(fixture.lines.contains(QStringLiteral("Informing WZ to restart")), !command.isNull());
}

void TestFinishing::restartCommandWithoutAutoloadFolder()
{
    RunFixture fixture;
    fixture.engine->restartServer = true;

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    // The run must not create the missing autoload folder just to write the command.
    QVERIFY(!QFileInfo::exists(fixture.InstalledPath(QStringLiteral("autoload"))));
    const QString path = WindowsPath(fixture.root()) + QLatin1String("autoload\\setup.cmd");
    // The path holds backslashes, so it is escaped before it goes into the pattern.
    const int notice = fixture.lines.indexOf(
        QRegularExpression(QLatin1String("^Unable to write a restart command for the wzServer '")
                           + QRegularExpression::escape(path) + QLatin1String("' :.+")));
    QVERIFY2(notice >= 0, qPrintable(fixture.lines.join(QLatin1Char('\n'))));
    // The guidance line must follow the notice directly, and the run still ends with "Installation
    // Done.".
    QCOMPARE(fixture.lines.value(notice + 1),
             QStringLiteral("Please select all clients in wzControl and send a restart program to the clients.\n"
                            " After all are restarted (check the version display in the table), restart the "
                            "wzServer."));
    QVERIFY(fixture.lines.contains(QStringLiteral("Installation Done.")));
}

// A killed run leaves the partial file of a whole file it wrote; these names
// do not change, so the next run's write of the same name removes it, also a
// read-only one. A customised script is not copied, but filled again.
void TestFinishing::leftPartialFiles_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("Windows control script") << QStringLiteral("win__wzControl.bat");
    QTest::newRow("Linux control script") << QStringLiteral("lx__wzControl.sh");
    QTest::newRow("customised control script") << QStringLiteral("lx_inhouse_start.sh");
    QTest::newRow("restart command") << QStringLiteral("autoload\\setup.cmd");
}

void TestFinishing::leftPartialFiles()
{
    QFETCH(QString, path);

    RunFixture fixture;
    fixture.engine->restartServer = true;
    fixture.engine->lxRootSetting = QStringLiteral("\\\\server\\farm\\");
    fixture.AddFile(QStringLiteral("win__wzControl.bat"), kBatchScript);
    fixture.AddFile(QStringLiteral("lx__wzControl.sh"), kShellScript);
    fixture.AddFile(QStringLiteral("lx_inhouse_start.sh"), kShellScript);
    fixture.Install(QStringLiteral("lx_inhouse_start.sh"), "# site settings\r\n" + kShellScript);
    fixture.Install(QStringLiteral("autoload\\setup.cmd"), "RestartServer\r\n\r\n");
    // The partial name is derived from the Windows form of the target and then mapped back to a
    // host path.
    const QString partial = HostPath(PartialPath(WindowsPath(fixture.root()) + path));
    QVERIFY(WriteTestFile(partial, "cut off"));
    // A read-only partial file must be removed as well.
    QVERIFY(QFile::setPermissions(partial, QFile::ReadOwner));

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    QVERIFY(!QFileInfo::exists(partial));
    QVERIFY(fixture.Installed(path).size() > 0);
}

void TestFinishing::zoneStreamsOfRootAndProgramFolders()
{
    RunFixture fixture;
    if (!ZoneStreamsSupported(fixture.dir.path()))
        QSKIP("the file system here keeps no extended attributes");
    // The expected sets show streams removed from files in the root and in folders directly under
    // plugins and plugins64. Files in lib and in deeper sub-folders keep theirs.
    const QStringList cleaned = {QStringLiteral("readme.html"), QStringLiteral("plugins\\image\\jpeg.dll"),
                                 QStringLiteral("plugins64\\server_notify\\mail.dll")};
    const QStringList untouched = {QStringLiteral("lib\\tool.dll"), QStringLiteral("plugins\\image\\sub\\x.dll")};
    for (const QString &path : cleaned + untouched) {
        fixture.Install(path, "downloaded");
        QVERIFY(AddZoneStream(fixture.InstalledPath(path)));
    }

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    for (const QString &path : cleaned) {
        QVERIFY2(!HasZoneStream(fixture.InstalledPath(path)), qPrintable(path));
        // Removing the stream must leave the file's content as it was.
        QCOMPARE(fixture.Installed(path), QByteArray("downloaded"));
    }
    for (const QString &path : untouched)
        QVERIFY2(HasZoneStream(fixture.InstalledPath(path)), qPrintable(path));
}

// The host allows ':' in names: a customer's file called like a file's zone
// stream is no stream, and stays.
void TestFinishing::fileNamedLikeAZoneStreamStays()
{
    RunFixture fixture;
    if (!ZoneStreamsSupported(fixture.dir.path()))
        QSKIP("the file system here keeps no extended attributes");
    const QString streamNamed = QStringLiteral("readme.html:Zone.Identifier");
    fixture.Install(QStringLiteral("readme.html"), "downloaded");
    fixture.Install(streamNamed, "customer's");
    QVERIFY(AddZoneStream(fixture.InstalledPath(QStringLiteral("readme.html"))));

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    QCOMPARE(fixture.Installed(streamNamed), QByteArray("customer's"));
    // The real stream on readme.html is still removed.
    QVERIFY(!HasZoneStream(fixture.InstalledPath(QStringLiteral("readme.html"))));
}

void TestFinishing::zoneCounterLines()
{
    QTemporaryDir dir;
    for (int i = 0; i < 60; ++i)
        WriteTestFile(dir.path() + QStringLiteral("/first/f%1.txt").arg(i), "x");
    for (int i = 0; i < 20; ++i)
        WriteTestFile(dir.path() + QStringLiteral("/second/g%1.txt").arg(i), "x");
    // An empty sub-folder is added so the counter can show that folders are not counted.
    QDir().mkpath(dir.path() + QLatin1String("/first/folder"));
    wzSetupConsole engine;
    engine.logToStdout = false;
    QStringList lines;
    connect(&engine, &wzSetupConsole::WriteLogSignal, [&lines](const QString &line) { lines << line; });

    int counter = 0;
    engine.RemoveZoneIdentifiers(counter, dir.path() + QLatin1String("/first"));
    // Each of the 60 files counts once, and the folder adds nothing.
    QCOMPARE(counter, 60);
    // A trailing slash is accepted. The counter carries on from 60 and reaches 80.
    engine.RemoveZoneIdentifiers(counter, dir.path() + QLatin1String("/second/"));
    QCOMPARE(counter, 80);

    // The counter is right-aligned in four columns after four spaces of indent.
    static const QRegularExpression line(
        QStringLiteral("^    ( {0,3}\\d+) Deleted Internet Zone Ident ([fg]\\d+\\.txt):Zone\\.Identifier$"));
    QStringList counters;
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        counters << match.captured(1);
    }
    // One line for every 25th file counted over both calls: 0, 25 and 50 come from the first
    // folder, and 75 is the second folder's sixteenth file, 60 + 15.
    QCOMPARE(counters, QStringList({QStringLiteral("   0"), QStringLiteral("  25"), QStringLiteral("  50"),
                                    QStringLiteral("  75")}));
}

void TestFinishing::zoneStreamThatCannotBeDeleted()
{
    QTemporaryDir dir;
    if (!ZoneStreamsSupported(dir.path()))
        QSKIP("the file system here keeps no extended attributes");
    const QString path = dir.path() + QLatin1String("/locked.exe");
    WriteTestFile(path, "x");
    QVERIFY(AddZoneStream(path));
    const ImmutableFile locked(path);
    if (!locked.IsSet())
        QSKIP("chattr +i is not available here, so root could delete the stream");
    wzSetupConsole engine;
    engine.logToStdout = false;
    QStringList lines;
    connect(&engine, &wzSetupConsole::WriteLogSignal, [&lines](const QString &line) { lines << line; });

    int counter = 0;
    engine.RemoveZoneIdentifiers(counter, dir.path());

    QVERIFY(HasZoneStream(path));
    // The file is counted even though its stream could not be deleted.
    QCOMPARE(counter, 1);
    // The failure notice is the only line, so no Deleted line is written for counter 0.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(
                 QStringLiteral("     Unable to delete Internet Zone Ident 'locked.exe:Zone.Identifier' : "
                                "Unable to delete file; ")),
             qPrintable(lines.first()));
}

void TestFinishing::simulateFinishesNothing()
{
    RunFixture fixture;
    // Support is checked before simulate is set, so the stream part of the check runs only where
    // attributes work.
    const bool streams = ZoneStreamsSupported(fixture.dir.path());
    fixture.engine->simulate = true;
    fixture.engine->restartServer = true;
    // The autoload folder exists, so only simulation can explain a missing setup.cmd.
    fixture.Install(QStringLiteral("autoload\\keep.txt"), "x");
    fixture.Install(QStringLiteral("readme.html"), "downloaded");
    if (streams)
        QVERIFY(AddZoneStream(fixture.InstalledPath(QStringLiteral("readme.html"))));

    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    QVERIFY(!QFileInfo::exists(fixture.InstalledPath(QStringLiteral("autoload\\setup.cmd"))));
    QVERIFY(!fixture.lines.contains(QStringLiteral("Set Executable rights")));
    QVERIFY(!fixture.lines.contains(QStringLiteral("Informing WZ to restart")));
    if (streams)
        QVERIFY(HasZoneStream(fixture.InstalledPath(QStringLiteral("readme.html"))));
}

// The filled script cannot be written: the run fails with the reason, and the
// installed script stays as it was, with its root settings.
void TestFinishing::fullDiskWhileFilling()
{
    RunFixture fixture;
    SmallDisk disk(fixture.root(), kSmallDiskSize);
    if (!disk.IsMounted())
        QSKIP("mounting a small tmpfs needs root (CAP_SYS_ADMIN), so no full disk can be made here");
    QByteArray script = kBatchScript;
    // The script is padded to 700 KiB so the filled copy cannot fit beside the installed one on
    // the 1 MiB disk.
    script += QByteArray(kLargeScriptBytes - script.size(), ' ');
    fixture.AddFile(QStringLiteral("win__wzControl.bat"), script);
    const QByteArray installed = "@echo off\r\nset \"WZ_ROOT=D:\\farm\\\"\r\n";
    fixture.Install(QStringLiteral("win__wzControl.bat"), installed);

    QVERIFY(!fixture.Run());

    QVERIFY2(fixture.engine->errorText.contains(DiskFullText()), qPrintable(fixture.engine->errorText));
    QVERIFY2(fixture.engine->errorText.contains(QLatin1String("win__wzControl.bat")),
             qPrintable(fixture.engine->errorText));
    QVERIFY(!fixture.lines.contains(QStringLiteral("Installation Done.")));
    // A failed write must leave the installed script, with its root setting, untouched.
    QCOMPARE(fixture.Installed(QStringLiteral("win__wzControl.bat")), installed);
    // QDir::Hidden makes dot-named leftovers count too, so no partial or temporary file may remain
    // beside the script.
    QCOMPARE(QDir(fixture.root()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("win__wzControl.bat")});
}

// The earlier restart command stays, and the notice says why.
void TestFinishing::fullDiskWhileWritingTheRestartCommand()
{
    RunFixture fixture;
    SmallDisk disk(fixture.root(), kSmallDiskSize);
    if (!disk.IsMounted())
        QSKIP("mounting a small tmpfs needs root (CAP_SYS_ADMIN), so no full disk can be made here");
    fixture.Install(QStringLiteral("autoload/setup.cmd"), "RestartServer\r\n\r\n");
    // setup.cmd is installed first, and then the disk is filled so the new command cannot be
    // written.
    QVERIFY(FillUp(fixture.InstalledPath(QStringLiteral("filler.bin"))));
    fixture.engine->restartClients = true;

    // A restart command that cannot be written does not fail the run.
    QVERIFY2(fixture.Run(), qPrintable(fixture.engine->errorText));

    QCOMPARE(fixture.Installed(QStringLiteral("autoload/setup.cmd")), QByteArray("RestartServer\r\n\r\n"));
    const QString path = WindowsPath(fixture.root()) + QLatin1String("autoload\\setup.cmd");
    // The notice must hold the full Windows path and end with the disk-full reason.
    QVERIFY2(fixture.lines.contains(QLatin1String("Unable to write a restart command for the wzServer '") + path
                                    + QLatin1String("' :") + DiskFullText()),
             qPrintable(fixture.lines.join(QLatin1Char('\n'))));
    QVERIFY(fixture.lines.contains(QStringLiteral("Installation Done.")));
}

QTEST_GUILESS_MAIN(TestFinishing)
#include "tst_finishing.moc"
