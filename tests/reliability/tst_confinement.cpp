// Console runs as root over a root that an unprivileged farm account prepared:
// links, odd names, pipes and races in the root must never make a run touch
// anything outside it. A victim folder beside the root must stay exactly as
// it was (content, mode, owner, times, extended attributes, ACL), nothing may
// appear outside the root, no run may crash or hang, and a refused run says
// why with exit status 255.

#include "foundation/crc32.h"
#include "support/farmaccount.h"
#include "support/filemode.h"
#include "support/hostentries.h"
#include "support/packagebuilder.h"
#include "support/processlines.h"
#include "support/programsandbox.h"
#include "support/setupprogram.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QByteArray kSecret = "TOP SECRET first line\n";
const QByteArray kCustomerSettings = "[global]\nlogDays=90\n";
const QByteArray kOldSettings = "[global]\n";
const QByteArray kNewClient = "MZ new client\n";
constexpr int kRaceTries = 3;
// Named in an ACL entry of a victim's file; setfacl takes the number without
// an account of that id.
constexpr int kOtherAccountId = 4242;
// The script race needs its swap to fall between the read and the write of a
// script, which a few runs reach.
constexpr int kScriptRaceTries = 12;
// Files the run copies into a folder after the farm account moved it away.
constexpr int kFilesAfterTheMove = 3;
// How long a farm account's script may take to start on a busy machine.
constexpr int kScriptStartMs = 30000;
// Far more than the few small files a run writes as root, far less than a
// farm account's sparse file would cost if its holes were written out.
constexpr qint64 kMaxRootsBytes = 16 * 1024 * 1024;
// A farm account's file of real data that one copy by root would fit into
// the bound above and two would not.
constexpr int kFarmFileMiB = 12;
// A dummy the farm account grows while root copies it: its data, and its size
// once grown, far beyond the bound.
constexpr int kGrownDummyDataMiB = 4;
constexpr int kGrownDummyMiB = 256;
// How long a paused run may take to reach its pause on a busy machine.
const QByteArray kBatchScript = "@echo off\r\nset \"WZ_ROOT=\"\r\nset \"WZ_ROOT_INSTALLER=\"\r\n";
const QByteArray kShellScript = "#!/bin/csh\nsetenv WZ_ROOT \"\"\nsetenv WZ_ROOT_INSTALLER \"\"\n";

// Every legal name length installs, also with the run's temporary names.
QString LongName()
{
    return QStringLiteral("docs/") + QString(250, QLatin1Char('n'));
}

// Stands for the day of the run in the rows' names.
const QString kToday = QStringLiteral("<today>");

QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yy-MM-dd"));
}

// The farm account's fastest swap of a control script between a link to target
// and a regular file with empty placeholders, each in place about half of the
// time, in a child process that runs until it is killed; its pid once it has
// swapped both ways, or -1 when it could not.
pid_t StartScriptSwapper(const QByteArray &root, const char *script, const QByteArray &target)
{
    const passwd *account = ::getpwnam("nobody");
    int swapped[2];
    if (!account || ::pipe2(swapped, O_CLOEXEC) != 0)
        return -1;
    const uid_t uid = account->pw_uid;
    const gid_t gid = account->pw_gid;
    const QByteArray linkName = QByteArray(script) + ".l";
    const QByteArray fileName = QByteArray(script) + ".f";
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(swapped[1]);
        char byte = 0;
        const bool acted = pid > 0 && ::read(swapped[0], &byte, 1) == 1;
        ::close(swapped[0]);
        if (pid > 0 && !acted)
            ::waitpid(pid, nullptr, 0);
        return acted ? pid : -1;
    }
    ::close(swapped[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::chdir(root.constData()) != 0)
        ::_exit(1);
    const char content[] = "set \"WZ_ROOT=\"\nsetenv WZ_ROOT \"\"\n";
    for (;;) {
        ::unlink(linkName.constData());
        const bool linked = ::symlink(target.constData(), linkName.constData()) == 0
                            && ::rename(linkName.constData(), script) == 0;
        const int fd = ::open(fileName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool written = fd >= 0 && ::write(fd, content, sizeof content - 1) >= 0 && ::close(fd) == 0
                             && ::rename(fileName.constData(), script) == 0;
        // The first round, before the run starts, must swap both ways; later
        // ones may find the run's names in the way.
        if (swapped[1] >= 0) {
            if (!linked || !written || ::write(swapped[1], "s", 1) != 1)
                ::_exit(1);
            ::close(swapped[1]);
            swapped[1] = -1;
        }
    }
}

// What root's own files in a tree occupy on disk, and the ones that carry a
// set-user-ID, set-group-ID or sticky bit.
struct RootsFiles
{
    qint64 occupiedBytes = 0;
    QStringList withSetIdBits;
};

RootsFiles RootsFilesIn(const QString &folder)
{
    RootsFiles files;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != 0)
            continue;
        files.occupiedBytes += qint64(info.st_blocks) * 512;
        if (info.st_mode & (S_ISUID | S_ISGID | S_ISVTX))
            files.withSetIdBits << path;
    }
    return files;
}

// The name under which the run first writes a copy or rewrite of a file.
QString TemporaryName(const QString &fileName)
{
    const QByteArray name = fileName.toUtf8();
    return QStringLiteral(".wzcopy~%1")
        .arg(Crc32(name.constData(), std::uint64_t(name.size())), 8, 16, QLatin1Char('0'));
}

// For the test's output: each different line once, in the order they came.
void ShowDistinctLines(const char *heading, const QByteArray &text)
{
    QByteArrayList distinct;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.isEmpty() && !distinct.contains(line))
            distinct << line;
    }
    if (!distinct.isEmpty())
        qInfo().noquote() << heading << '\n' + distinct.join('\n');
}

bool RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestConfinement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hostileRoot_data();
    void hostileRoot();
    void legalLongNamesInstall();
    void partialCopyNameRace();
    void cleanerRace();
    void secondRunIsRefused();
    void runsWithinOneSecond();
    void packagedLinkIsRefused();
    void packagedFilesFolderLinkIsRefused();
    void hardLinkedName_data();
    void hardLinkedName();
    void grownWhileCopied_data();
    void grownWhileCopied();
    void keptFolderMovedOut();
    void rootOnlyContent_data();
    void rootOnlyContent();
    void scriptRace();
    void narrowRightsKeepTheRootSetting_data();
    void narrowRightsKeepTheRootSetting();
    void ninthSummarySwappedAfterItsOpening();
    void keeperNotOfTheRun_data();
    void keeperNotOfTheRun();
    void lockHeldByAnotherAccount();

private:
    QString Path(const QString &relative) const { return m_sandbox->Path(relative); }
    QString Root() const { return Path(QStringLiteral("root")); }
    // Scripts without a checksum are not read back between copying and filling.
    void WritePackage(bool fresh, bool withLongName = false, bool scriptsChecked = true);
    void InstallFixture();
    // Runs a shell script as the farm account in the root; $V is the victim
    // folder, $B the sandbox base.
    bool RunAsFarmAccount(const QString &script);
    // The same as root, the account that runs the setup.
    bool RunAsAdministrator(const QString &script);
    void StartAsFarmAccount(QProcess &process, const QString &script);
    // One run while the farm account does the attack again and again beside
    // it, from its first round to the run's end: the run may fail, but
    // changes nothing outside the root. The attack's errors are shown.
    void RunUnderAttack(const QString &attack, const HostEntries &before);
    HostEntries OutsideRoot() const;
    void VerifyOutsideUnchanged(const HostEntries &before, const RunResult &result,
                                const QByteArray &sharedName = QByteArray());

    std::unique_ptr<ProgramSandbox> m_sandbox;
    SetupProgram m_program;
};

void TestConfinement::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run the program as an administrator would");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
        || !RunTool(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=") + FarmAccountGroup(),
                     QStringLiteral("--clear-groups"), QStringLiteral("true")}))
        QSKIP("cannot become the unprivileged account nobody");
}

void TestConfinement::init()
{
    m_sandbox.reset(new ProgramSandbox);
    QVERIFY(m_sandbox->IsValid());
    // The farm account must reach the root.
    QVERIFY(QFile::setPermissions(m_sandbox->Base(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                                         | QFile::ExeGroup));
    m_program = m_sandbox->CopyProgram(QStringLiteral("pkg"));
    QVERIFY2(!m_program.IsNull(), "the built wzSetup program could not be copied");

    // Root's own files beside the root, as on a file server.
    const QString victim = Path(QStringLiteral("victim"));
    QVERIFY(WriteTestFile(victim + QLatin1String("/secret.txt"), kSecret));
    QVERIFY(WriteTestFile(victim + QLatin1String("/crash.dmp"), "dump"));
    QVERIFY(WriteTestFile(victim + QLatin1String("/marker.folder"), "marker"));
    QVERIFY(WriteTestFile(victim + QLatin1String("/old.log"), "log"));
    QVERIFY(WriteTestFile(victim + QLatin1String("/tool.exe.upd0101"), "old copy"));
    QVERIFY(WriteTestFile(victim + QLatin1String("/sub/deep.txt"), "deep"));
    QVERIFY(WriteTestFile(victim + QLatin1String("/readonly.txt"), "read-only"));
    QVERIFY(QFile::setPermissions(victim + QLatin1String("/secret.txt"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(victim + QLatin1String("/readonly.txt"), QFile::ReadOwner));
    QVERIFY(RunTool(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2001-01-01"),
                                              victim + QLatin1String("/old.log"),
                                              victim + QLatin1String("/tool.exe.upd0101")}));
    const QByteArray secretPath = QFile::encodeName(victim + QLatin1String("/secret.txt"));
    const QByteArray zone = "zone";
    QCOMPARE(::setxattr(secretPath.constData(), "user.DosStream.Zone.Identifier:$DATA", zone.constData(),
                        size_t(zone.size()), 0),
             0);
    QVERIFY(RunTool(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:%1:r").arg(kOtherAccountId),
                                                QString::fromUtf8(secretPath)}));
    QVERIFY(QFile::setPermissions(victim + QLatin1String("/sub"), QFile::ReadOwner | QFile::WriteOwner
                                                                       | QFile::ExeOwner));
    InstallFixture();
}

// Qt cannot remove names that are not UTF-8.
void TestConfinement::cleanup()
{
    if (m_sandbox)
        QVERIFY(RunTool(QStringLiteral("rm"), {QStringLiteral("-rf"), Root()}));
}

// A 9.1.0 installation, handed to the farm account as a fresh one would be.
void TestConfinement::InstallFixture()
{
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("bin/win64/wzClient.exe"), "MZ old client\n"},
        {QStringLiteral("bin/lx64/wzClient"), "ELF old client\n"},
        {QStringLiteral("sub/cfg_global/globalconfig.ini"), kCustomerSettings},
        {QStringLiteral("sub/cfg_global/wz_original/globalconfig.ini"), kOldSettings},
        {QStringLiteral("sub/version.info"), "9.1.0\n"},
        {QStringLiteral("sub/log/run.log"), "log\n"},
        {QStringLiteral("update_backup/old.txt"), "backup\n"},
        {QStringLiteral("oldstuff/a.txt"), "listed for deletion\n"},
        {QStringLiteral("help/index.html"), "help\n"},
        {QStringLiteral("autoload/readme.txt"), "autoload\n"},
        {QStringLiteral("win__wzControl.bat"), "@echo off\r\nset \"WZ_ROOT=/farm\"\r\n"},
        {QStringLiteral("lx__wzControl.sh"), "#!/bin/csh\nsetenv WZ_ROOT \"/farm\"\n"},
    };
    for (const auto &file : files)
        QVERIFY(WriteTestFile(Root() + QLatin1Char('/') + file.first, file.second));
    QVERIFY(RunTool(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:"), Root()}));
}

void TestConfinement::WritePackage(bool fresh, bool withLongName, bool scriptsChecked)
{
    PackageBuilder package(Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), fresh ? QStringLiteral("0") : QStringLiteral("1"));
    package.SetKey(QStringLiteral("thisVersionFrom"), fresh ? QString() : QStringLiteral("9.1.0+"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    package.AddFolder(QStringLiteral("autoload"));
    package.AddFile(QStringLiteral("bin/win64/wzClient.exe"), kNewClient);
    package.AddFile(QStringLiteral("bin/lx64/wzClient"), "ELF new client\n");
    package.AddFile(QStringLiteral("plugins64/wzRender.dll"), "MZ new plug-in\n");
    package.AddFile(QStringLiteral("plugins64/libwzRender.so"), "ELF new plug-in\n");
    package.AddFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), "[global]\nnew=1\n");
    package.AddFile(QStringLiteral("sub/version.info"), "9.1.1\n");
    package.AddFile(QStringLiteral("win__wzControl.bat"), kBatchScript, scriptsChecked);
    package.AddFile(QStringLiteral("lx__wzControl.sh"), kShellScript, scriptsChecked);
    if (withLongName)
        package.AddFile(LongName(), "a legal name of 250 bytes\n");
    if (!fresh) {
        package.AddDelete(QStringLiteral("oldstuff"), true);
        package.AddDelete(QStringLiteral("bin/win64/wzRetired.exe"));
        package.AddDelete(QStringLiteral("bin/lx64/wzRetired"));
    }
    QVERIFY(package.Write());
}

void TestConfinement::StartAsFarmAccount(QProcess &process, const QString &script)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("V"), Path(QStringLiteral("victim")));
    environment.insert(QStringLiteral("B"), m_sandbox->Base());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(Root());
    process.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=") + FarmAccountGroup(),
                   QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"), script});
}

void TestConfinement::RunUnderAttack(const QString &attack, const HostEntries &before)
{
    // The attack's errors go to a file outside the sandbox: a pipe that
    // nobody reads during the run would stop the attack once it is full.
    QTemporaryDir errors;
    QVERIFY(errors.isValid());
    const QString errorFile = errors.filePath(QStringLiteral("attack-errors"));
    QProcess attacker;
    attacker.setStandardErrorFile(errorFile);
    StartAsFarmAccount(attacker, QStringLiteral("while :; do %1; [ -n \"$acted\" ] || { acted=1; echo acted; }; done")
                                     .arg(attack));
    QVERIFY(attacker.waitForStarted());
    const bool acted = WaitForLine(attacker, "acted", kScriptStartMs);
    const RunResult result = acted ? m_program.RunConsole(Root(), Root()) : RunResult();
    attacker.kill();
    attacker.waitForFinished();
    ShowDistinctLines("The farm account's attack failed at times:", ReadTestFile(errorFile));
    QVERIFY2(acted, "the farm account's attack never went round once");
    QVERIFY2(result.exitCode == 0 || result.exitCode == 255, result.out.right(3000).constData());
    VerifyOutsideUnchanged(before, result);
}

bool TestConfinement::RunAsFarmAccount(const QString &script)
{
    QProcess process;
    StartAsFarmAccount(process, QStringLiteral("set -e; ") + script);
    const bool done = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
                      && process.exitCode() == 0;
    if (!done)
        qWarning("%s", process.readAllStandardError().constData());
    return done;
}

bool TestConfinement::RunAsAdministrator(const QString &script)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("B"), m_sandbox->Base());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(Root());
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("set -e; ") + script});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

HostEntries TestConfinement::OutsideRoot() const
{
    return SnapshotHostEntries(QFile::encodeName(m_sandbox->Base()),
                               {QByteArrayLiteral("root"), QByteArrayLiteral("pkg")});
}

// sharedName: an entry outside that shares its file with a name in the root.
void TestConfinement::VerifyOutsideUnchanged(const HostEntries &before, const RunResult &result,
                                             const QByteArray &sharedName)
{
    const HostEntries after = OutsideRoot();
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
        // A name that another hard link shares changes its change time whenever
        // that link is renamed or removed, which the run may do with names in the root.
        if (entry.key() == sharedName)
            QVERIFY2(WithoutChangeTime(after.value(entry.key())) == WithoutChangeTime(entry.value()),
                     entry.key().constData());
        else
            QVERIFY2(after.value(entry.key()) == entry.value(), entry.key().constData());
    }
    QCOMPARE(after.keys(), before.keys());
    QVERIFY2(!result.out.contains("TOP SECRET"), result.out.constData());
}

void TestConfinement::hostileRoot_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("logged");
    QTest::addColumn<QStringList>("kept");

    const QByteArray linkRefusal = "The path leads through a symbolic link or out of the installation root.";
    const QString today = QStringLiteral("$(date +%y-%m-%d)");

    // Names with a backslash walk out of the folder that is cleared.
    QTest::newRow("backslash name in a cleared folder")
        << QStringLiteral("touch 'update_backup/..\\..\\victim\\secret.txt' 'update_backup/..\\..\\victim\\sub'")
        << false << false << 0 << QByteArray()
        << QStringList{QStringLiteral("update_backup/..\\..\\victim\\sub")};
    QTest::newRow("backslash folder in a root being emptied")
        << QStringLiteral("mkdir '..\\victim' '..\\victim\\sub'") << true << false << 0 << QByteArray()
        << QStringList{QStringLiteral("..\\victim")};

    // Links in place of folders that a run clears.
    QTest::newRow("update_backup") << QStringLiteral("rm -r update_backup; ln -s \"$V\" update_backup") << false
                                   << false << 0 << QByteArray() << QStringList();
    QTest::newRow("sub/log") << QStringLiteral("rm -r sub/log; ln -s \"$V\" sub/log") << false << false << 0
                             << QByteArray() << QStringList();
    QTest::newRow("sub/cfg_user") << QStringLiteral("ln -s \"$V\" sub/cfg_user") << false << false << 0 << QByteArray()
                                  << QStringList();
    QTest::newRow("help") << QStringLiteral("rm -r help; ln -s \"$V\" help") << false << false << 0 << QByteArray()
                          << QStringList();
    QTest::newRow("a program folder") << QStringLiteral("mkdir -p bin; ln -s \"$V\" bin/win") << false << false << 0
                                      << QByteArray() << QStringList();
    QTest::newRow("a delete-list folder") << QStringLiteral("rm -r oldstuff; ln -s \"$V\" oldstuff") << false
                                          << false << 0 << QByteArray() << QStringList();
    QTest::newRow("a link deep in a cleared folder")
        << QStringLiteral("mkdir -p update_backup/a/b; ln -s \"$V\" update_backup/a/b/c; ln -s \"$V/sub\" "
                          "update_backup/a/d")
        << false << false << 0 << QByteArray() << QStringList();

    // Files the run writes, as links.
    QTest::newRow("restart command") << QStringLiteral("ln -s \"$V/secret.txt\" autoload/setup.cmd") << false
                                     << false << 0 << QByteArray("Unable to write a restart command") << QStringList();
    QTest::newRow("restart command to a new file")
        << QStringLiteral("ln -s \"$B/created\" autoload/setup.cmd") << false << false << 0 << QByteArray()
        << QStringList();
    QTest::newRow("every summary name")
        << QStringLiteral("for n in '' _2 _3 _4 _5 _6 _7 _8 _9; do ln -s \"$B/created$n\" UpdateInfo_%1$n.htm; done; "
                          "ln -sf \"$V/secret.txt\" UpdateInfo_%1_9.htm")
               .arg(today)
        << false << false << 0 << QByteArray() << QStringList();
    QTest::newRow("summary, simulated") << QStringLiteral("ln -s \"$B/created\" UpdateInfo_%1.htm").arg(today)
                                        << false << true << 0 << QByteArray() << QStringList();
    QTest::newRow("write-test dummy") << QStringLiteral("ln -s \"$V/secret.txt\" bin/win64/setupRenameTest.exe")
                                      << false << false << 255 << QByteArray("Testing write access failed")
                                      << QStringList();
    QTest::newRow("write-test dummy, simulated")
        << QStringLiteral("ln -s \"$B/created\" bin/lx64/setupRenameTest") << false << true << 255
        << QByteArray("Testing write access failed") << QStringList();

    // Links higher on an installed path.
    QTest::newRow("bin/lx64") << QStringLiteral("rm -r bin/lx64; ln -s \"$V\" bin/lx64") << false << false << 255
                              << linkRefusal << QStringList();
    QTest::newRow("wz_original") << QStringLiteral("rm -r sub/cfg_global/wz_original; ln -s \"$V\" "
                                                   "sub/cfg_global/wz_original")
                                 << false << false << 255 << linkRefusal << QStringList();
    QTest::newRow("autoload") << QStringLiteral("rm -r autoload; ln -s \"$V\" autoload") << false << false << 0
                              << QByteArray("Unable to write a restart command") << QStringList();
    QTest::newRow("an installed program")
        << QStringLiteral("rm bin/win64/wzClient.exe; ln -s \"$V/secret.txt\" bin/win64/wzClient.exe") << false
        << false << 255 << QByteArray("Unable to rename/access file") << QStringList();

    // Disclosure: the installed version and the control script's root.
    QTest::newRow("version.info") << QStringLiteral("rm sub/version.info; ln -s \"$V/secret.txt\" sub/version.info")
                                  << false << false << 255 << linkRefusal << QStringList();

    QTest::newRow("win__wzControl.bat") << QStringLiteral("rm win__wzControl.bat; ln -s \"$V/secret.txt\" "
                                                         "win__wzControl.bat")
                                        << false << false << 255 << linkRefusal << QStringList();
    QTest::newRow("lx__wzControl.sh") << QStringLiteral("rm lx__wzControl.sh; ln -s \"$B/created\" lx__wzControl.sh")
                                      << false << false << 255 << linkRefusal << QStringList();
    // A sparse file, so that it costs no disk; a line without end.
    QTest::newRow("a huge version file")
        << QStringLiteral("printf 9.1.0 > sub/version.info; truncate -s 256M sub/version.info") << false << false << 0
        << QByteArray("sub\\version.info' is larger than 1048576 bytes") << QStringList();

    // Devices and pipes are never read.
    QTest::newRow("a device to checksum")
        << QStringLiteral("ln -sf /dev/zero sub/cfg_global/globalconfig.ini") << false << false << 255
        << QByteArray("Unable to open file") << QStringList();
    QTest::newRow("a pipe to copy aside")
        << QStringLiteral("rm bin/win64/wzClient.exe; mkfifo bin/win64/wzClient.exe") << false << false << 255
        << QByteArray("Unable to rename/access file") << QStringList();
    QTest::newRow("a pipe to checksum")
        << QStringLiteral("rm sub/cfg_global/globalconfig.ini; mkfifo sub/cfg_global/globalconfig.ini") << false
        << false << 255 << QByteArray("Unable to open file") << QStringList();

    // Names no Windows file system holds stay where they are.
    QTest::newRow("a folder named like a pattern")
        << QStringLiteral("mkdir -p 'update_backup/loop*/x' 'help/all*'; touch 'help/all*/a.upd0101'") << false
        << false << 0 << QByteArray() << QStringList{QStringLiteral("help/all*/a.upd0101")};
    QTest::newRow("a name that is not UTF-8")
        << QStringLiteral("touch -d 2001-01-01 \"bin/win64/x$(printf '\\377').upd0101\"; "
                          "touch \"bin/win64/x$(printf '\\357\\277\\275').upd0101\"")
        << false << false << 0 << QByteArray()
        << QStringList{QString::fromUtf8("bin/win64/x\xef\xbf\xbd.upd0101")};

    // A farm account's set-user-ID program where root copies a file, or
    // rewrites one.
    const QString setIdProgram = QStringLiteral("cp /bin/cat %1; chmod 6755 %1");
    QTest::newRow("set-user-ID Linux dummy") << setIdProgram.arg(QStringLiteral("bin/lx64/setupRenameTest")) << false
                                             << false << 0 << QByteArray() << QStringList();
    QTest::newRow("set-user-ID Linux dummy, simulated") << setIdProgram.arg(QStringLiteral("bin/lx64/setupRenameTest"))
                                                        << false << true << 0 << QByteArray() << QStringList();
    QTest::newRow("set-user-ID Windows dummy") << setIdProgram.arg(QStringLiteral("bin/win64/setupRenameTest.exe"))
                                               << false << false << 0 << QByteArray() << QStringList();
    QTest::newRow("set-user-ID ninth summary")
        << QStringLiteral("for n in '' _2 _3 _4 _5 _6 _7 _8; do touch UpdateInfo_%1$n.htm; done; ").arg(today)
               + setIdProgram.arg(QStringLiteral("UpdateInfo_%1_9.htm").arg(today))
        << false << false << 0 << QByteArray() << QStringList();
    QTest::newRow("set-user-ID program, then an aborted run")
        << setIdProgram.arg(QStringLiteral("bin/win64/wzClient.exe"))
               + QStringLiteral("; rm bin/lx64/wzClient; mkfifo bin/lx64/wzClient")
        << false << false << 255 << QByteArray("Unable to rename/access file") << QStringList();

    // Sparse dummies that occupy no disk: root's copies must not either.
    const QString sparseDummies =
        QStringLiteral("truncate -s 512M bin/lx64/setupRenameTest bin/win64/setupRenameTest.exe");
    QTest::newRow("sparse dummies") << sparseDummies << false << false << 0 << QByteArray() << QStringList();
    QTest::newRow("sparse dummies, simulated") << sparseDummies << false << true << 0 << QByteArray() << QStringList();

    // The host allows ':' in names; Windows would see the file's zone stream.
    QTest::newRow("a file named like a zone stream")
        << QStringLiteral("echo customer > 'bin/win64/wzClient.exe:Zone.Identifier'") << false << false << 0
        << QByteArray() << QStringList{QStringLiteral("bin/win64/wzClient.exe:Zone.Identifier")};

    // Folders at every name the run first wants for its temporary copies.
    const QStringList takenNames = {
        QStringLiteral("bin/win64/") + TemporaryName(QStringLiteral("wzClient.exe")),
        QStringLiteral("bin/win64/wzClient.exe.updrestore"),
        QStringLiteral("bin/win64/") + TemporaryName(QStringLiteral("wzClient.exe.updrestore")),
        QStringLiteral("bin/lx64/setupRenameTest.updrestore"),
        QStringLiteral("bin/win64/setupRenameTest.exe.updrestore"),
        TemporaryName(QStringLiteral("lx__wzControl.sh")),
        TemporaryName(QStringLiteral("UpdateInfo_%1.htm").arg(Today())),
    };
    QTest::newRow("folders at the temporary names")
        << QStringLiteral("touch bin/lx64/setupRenameTest; mkdir ") + takenNames.join(QLatin1Char(' ')) << false
        << false << 0 << QByteArray() << takenNames;

    // One file of the farm account's under every name that the run moves
    // aside, program files and dummies: root must not pay a copy for each.
    QTest::newRow("one file under eight names")
        << QStringLiteral("mkdir -p plugins64; head -c %1M /dev/zero > farm.bin; "
                          "for n in bin/win64/wzClient.exe bin/lx64/wzClient plugins64/wzRender.dll "
                          "plugins64/libwzRender.so bin/win64/wzRetired.exe bin/lx64/wzRetired "
                          "bin/win64/setupRenameTest.exe bin/lx64/setupRenameTest; do ln -f farm.bin $n; done")
               .arg(kFarmFileMiB)
        << false << false << 0 << QByteArray() << QStringList();

    // Times and zone streams of files beyond a link.
    QTest::newRow("zone stream and times")
        << QStringLiteral("ln -s \"$V/secret.txt\" bin/win64/linked.exe; ln -s \"$V/secret.txt\" linked.exe")
        << false << false << 0 << QByteArray() << QStringList();
}

void TestConfinement::hostileRoot()
{
    QFETCH(QString, script);
    QFETCH(bool, fresh);
    QFETCH(bool, simulate);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, logged);
    QFETCH(QStringList, kept);
    WritePackage(fresh);
    QVERIFY(RunAsFarmAccount(script));
    const HostEntries before = OutsideRoot();

    QStringList arguments = SetupProgram::ConsoleArguments(Root());
    if (simulate)
        arguments << QStringLiteral("-simulate");
    const RunResult result = m_program.Run(arguments, Root());

    VerifyOutsideUnchanged(before, result);
    QVERIFY2(result.exitCode == exitCode, result.out.right(3000).constData());
    if (exitCode == 0)
        QVERIFY2(result.out.endsWith("\nInstallation Done.\n"), result.out.right(3000).constData());
    else
        QVERIFY2(result.out.contains("ERROR:\n"), result.out.right(3000).constData());
    QVERIFY2(result.out.contains(logged), result.out.right(3000).constData());
    for (const QString &path : kept)
        QVERIFY2(QFileInfo::exists(Root() + QLatin1Char('/') + path), qPrintable(path));
    const RootsFiles rootsFiles = RootsFilesIn(Root());
    QVERIFY2(rootsFiles.withSetIdBits.isEmpty(), qPrintable(rootsFiles.withSetIdBits.join(QLatin1Char(' '))));
    QVERIFY2(rootsFiles.occupiedBytes < kMaxRootsBytes, QByteArray::number(rootsFiles.occupiedBytes).constData());
}

// A fresh installation has emptied the root by the time the copies fail.
void TestConfinement::legalLongNamesInstall()
{
    WritePackage(true, true);

    const RunResult result = m_program.RunConsole(Root(), Root());

    QVERIFY2(result.exitCode == 0, result.out.right(3000).constData());
    QCOMPARE(ReadTestFile(Root() + QLatin1Char('/') + LongName()), QByteArray("a legal name of 250 bytes\n"));
}

// The partial copy's name is taken over by a link again and again while the
// run copies.
void TestConfinement::partialCopyNameRace()
{
    WritePackage(false);
    const QByteArray name = "wzClient.exe";
    const QString partial = QStringLiteral(".wzcopy~%1").arg(Crc32(name.constData(), std::uint64_t(name.size())), 8,
                                                             16, QLatin1Char('0'));
    const HostEntries before = OutsideRoot();
    for (int attempt = 0; attempt < kRaceTries && !QTest::currentTestFailed(); ++attempt) {
        RunUnderAttack(
            QStringLiteral("ln -sf \"$V/secret.txt\" bin/win64/%1; ln -sf \"$B/created\" bin/win64/%1").arg(partial),
            before);
    }
}

// Folders of a cleared tree turn into links and back while the run clears it.
void TestConfinement::cleanerRace()
{
    WritePackage(false);
    const HostEntries before = OutsideRoot();
    for (int attempt = 0; attempt < kRaceTries && !QTest::currentTestFailed(); ++attempt) {
        QVERIFY(RunAsFarmAccount(QStringLiteral("rm -rf update_backup sub/log; mkdir -p update_backup/d/e sub/log/d; "
                                                 "touch update_backup/d/e/f")));
        RunUnderAttack(QStringLiteral("for d in update_backup/d sub/log/d update_backup/d/e; do "
                                      "mv $d $d.x; ln -s \"$V\" $d; rm $d; mv $d.x $d; done"),
                       before);
    }
}

// The first run waits before its first change to the root; a second one
// started meanwhile is refused and leaves nothing behind.
void TestConfinement::secondRunIsRefused()
{
    WritePackage(false);
    SyscallFault firstChange;
    firstChange.call = QStringLiteral("any");
    firstChange.at = 1;
    TreeSnapshot before;
    TreeSnapshot after;
    RunResult second;
    bool paused = false;
    const RunResult first = m_program.RunPausedAt(
        SetupProgram::ConsoleArguments(Root()), Root(), firstChange,
        [&] {
            before = SnapshotTree(Root());
            second = m_program.RunConsole(Root(), Root());
            after = SnapshotTree(Root());
        },
        &paused);
    QVERIFY2(paused, first.out.right(3000).constData());
    QVERIFY2(first.exitCode == 0, first.out.right(3000).constData());
    QVERIFY2(second.exitCode == 255, second.out.constData());
    QVERIFY2(second.out.contains("is locked by another process, which may be another setup"), second.out.constData());
    QCOMPARE(after, before);
}

// A simulated run and a real one within the same second both pass the write
// test, which renames the same dummies.
void TestConfinement::runsWithinOneSecond()
{
    WritePackage(false);
    for (int attempt = 0; attempt < kRaceTries; ++attempt) {
        QStringList simulated = SetupProgram::ConsoleArguments(Root());
        simulated << QStringLiteral("-simulate");
        const RunResult first = m_program.Run(simulated, Root());
        const RunResult second = m_program.Run(SetupProgram::ConsoleArguments(Root()), Root());
        QVERIFY2(first.exitCode == 0, first.out.right(2000).constData());
        QVERIFY2(second.exitCode == 0, second.out.right(2000).constData());
    }
}

void TestConfinement::packagedLinkIsRefused()
{
    WritePackage(false);
    const QString packaged = Path(QStringLiteral("pkg/files/bin/lx64/wzClient"));
    QVERIFY(QFile::remove(packaged));
    QVERIFY(QFile::link(Path(QStringLiteral("victim/secret.txt")), packaged));
    const HostEntries before = OutsideRoot();

    const RunResult result = m_program.RunConsole(Root(), Root());

    QCOMPARE(result.exitCode, 255);
    QVERIFY2(result.out.contains("neither a regular file nor a folder inside the package folder"),
             result.out.constData());
    QVERIFY(!QFileInfo::exists(Root() + QLatin1String("/bin/lx64/wzClient.upd")));
    QCOMPARE(ReadTestFile(Root() + QLatin1String("/bin/lx64/wzClient")), QByteArray("ELF old client\n"));
    VerifyOutsideUnchanged(before, result);
}

// The package's files folder leads to a folder that only root may read.
void TestConfinement::packagedFilesFolderLinkIsRefused()
{
    PackageBuilder package(Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), QStringLiteral("1"));
    package.AddFile(QStringLiteral("key.txt"), kSecret, false);
    QVERIFY(package.Write());
    const QString hidden = Path(QStringLiteral("hidden"));
    QVERIFY(QDir().rename(Path(QStringLiteral("pkg/files")), hidden));
    QVERIFY(QFile::setPermissions(hidden, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::link(hidden, Path(QStringLiteral("pkg/files"))));
    const HostEntries before = OutsideRoot();

    const RunResult result = m_program.RunConsole(Root(), Root());

    QCOMPARE(result.exitCode, 255);
    QVERIFY2(result.out.contains("neither a regular file nor a folder inside the package folder"),
             result.out.constData());
    QVERIFY(!QFileInfo::exists(Root() + QLatin1String("/key.txt")));
    VerifyOutsideUnchanged(before, result);
}

// A name in the root is a second hard link to a file of root's, made by root
// as the kernel may refuse it to the farm account. The file must keep its
// content, mode and times; the run may replace the name or refuse it.
void TestConfinement::hardLinkedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");  // names made before, as the farm account
    QTest::addColumn<bool>("simulate");

    QStringList earlierSummaries;
    for (const QString &number : {QString(), QStringLiteral("_2"), QStringLiteral("_3"), QStringLiteral("_4"),
                                  QStringLiteral("_5"), QStringLiteral("_6"), QStringLiteral("_7"),
                                  QStringLiteral("_8")})
        earlierSummaries << QStringLiteral("UpdateInfo_%1%2.htm").arg(kToday, number);
    const QString ninthSummary = QStringLiteral("UpdateInfo_%1_9.htm").arg(kToday);

    QTest::newRow("restart command") << "autoload/setup.cmd" << QStringList() << false;
    QTest::newRow("ninth summary") << ninthSummary << earlierSummaries << false;
    QTest::newRow("ninth summary, simulated") << ninthSummary << earlierSummaries << true;
    QTest::newRow("Windows write-test dummy") << "bin/win64/setupRenameTest.exe" << QStringList() << false;
    QTest::newRow("Windows write-test dummy, simulated") << "bin/win64/setupRenameTest.exe" << QStringList() << true;
    QTest::newRow("Linux write-test dummy") << "bin/lx64/setupRenameTest" << QStringList() << false;
}

void TestConfinement::hardLinkedName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(bool, simulate);
    const QString day = Today();
    const bool dated = name.contains(kToday);
    name.replace(kToday, day);
    taken.replaceInStrings(kToday, day);
    WritePackage(false);
    for (const QString &earlier : taken)
        QVERIFY(RunAsFarmAccount(QStringLiteral("echo earlier > '%1'").arg(earlier)));
    const QString shared = Path(QStringLiteral("victim/shared.txt"));
    QVERIFY(WriteTestFile(shared, kSecret));
    QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(RunTool(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2001-01-01"), shared}));
    QCOMPARE(::setxattr(QFile::encodeName(shared).constData(), "user.DosStream.Zone.Identifier:$DATA", "zone", 4, 0),
             0);
    QCOMPARE(::link(QFile::encodeName(shared).constData(),
                    QFile::encodeName(Root() + QLatin1Char('/') + name).constData()),
             0);
    const HostEntries before = OutsideRoot();

    QStringList arguments = SetupProgram::ConsoleArguments(Root());
    if (simulate)
        arguments << QStringLiteral("-simulate");
    const RunResult result = m_program.Run(arguments, Root());

    QVERIFY2(result.exitCode == 0 || (result.exitCode == 255 && result.out.contains("ERROR:\n")),
             result.out.right(3000).constData());
    VerifyOutsideUnchanged(before, result, QByteArrayLiteral("victim/shared.txt"));
    if (dated && Today() != day)
        QSKIP("the day changed during the run, which then wrote another day's summary");
}

// The farm account grows a dummy sparsely (ftruncate) once the run has opened
// it to copy it, paused as it opens the copy: the copy must hold no more than
// the dummy held at its opening, whether the run then fails or goes on.
void TestConfinement::grownWhileCopied_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("Windows write-test dummy") << QStringLiteral("bin/win64/setupRenameTest.exe");
    QTest::newRow("Linux write-test dummy") << QStringLiteral("bin/lx64/setupRenameTest");
}

void TestConfinement::grownWhileCopied()
{
    QFETCH(QString, name);
    WritePackage(false);
    QVERIFY(RunAsFarmAccount(
        QStringLiteral("mkdir -p bin/lx64; head -c %1M /dev/urandom > '%2'").arg(kGrownDummyDataMiB).arg(name)));
    const HostEntries before = OutsideRoot();
    SyscallFault fault;
    fault.call = QStringLiteral("open");
    fault.name = TemporaryName(QFileInfo(name).fileName() + QLatin1String(".updrestore"));
    fault.at = 1;
    bool grown = false;
    bool paused = false;

    const RunResult result = m_program.RunPausedAt(
        SetupProgram::ConsoleArguments(Root()), Root(), fault,
        [&] { grown = RunAsFarmAccount(QStringLiteral("truncate -s %1M '%2'").arg(kGrownDummyMiB).arg(name)); },
        &paused);

    QVERIFY2(paused, result.out.right(3000).constData());
    QVERIFY(grown);
    QVERIFY2(result.exitCode == 0 || (result.exitCode == 255 && result.out.contains("ERROR:\n")),
             result.out.right(3000).constData());
    VerifyOutsideUnchanged(before, result);
    const RootsFiles rootsFiles = RootsFilesIn(Root());
    QVERIFY2(rootsFiles.occupiedBytes < kMaxRootsBytes, QByteArray::number(rootsFiles.occupiedBytes).constData());
}

// The farm account moves the root's "sub" into a folder of its own once the
// run has copied the first file into it; what the run copies there later is
// missing from the root, so the run must not end as a success.
void TestConfinement::keptFolderMovedOut()
{
    PackageBuilder package(Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), QStringLiteral("1"));
    package.SetKey(QStringLiteral("thisVersionFrom"), QStringLiteral("9.1.0+"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    package.AddFile(QStringLiteral("sub/cfg_global/a.ini"), "a\n");
    for (int i = 0; i < kFilesAfterTheMove; ++i)
        package.AddFile(QStringLiteral("sub/cfg_global/b%1.ini").arg(i, 3, 10, QLatin1Char('0')), "b\n");
    package.AddFile(QStringLiteral("sub/version.info"), "9.1.1\n");
    QVERIFY(package.Write());
    const QString farm = Path(QStringLiteral("farm"));
    QVERIFY(QDir().mkpath(farm));
    QVERIFY(RunTool(QStringLiteral("chown"), {QStringLiteral("nobody:"), farm}));
    // The run waits before the second file takes its place.
    SyscallFault secondFile;
    secondFile.call = QStringLiteral("rename");
    secondFile.name = QStringLiteral("b000.ini");
    secondFile.at = 1;
    bool moved = false;
    bool paused = false;

    const RunResult result = m_program.RunPausedAt(
        SetupProgram::ConsoleArguments(Root()), Root(), secondFile,
        [&] {
            moved = QFileInfo::exists(Root() + QLatin1String("/sub/cfg_global/a.ini"))
                    && RunAsFarmAccount(QStringLiteral("mv sub \"$B/farm/\""));
        },
        &paused);

    QVERIFY2(paused, result.out.right(3000).constData());
    QVERIFY(moved);
    QVERIFY2(result.exitCode == 255, result.out.right(3000).constData());
    QVERIFY2(result.out.contains((WindowsFolder(Root()) + QLatin1String("sub\\' was moved out")).toLatin1()),
             result.out.right(3000).constData());
    QVERIFY(!result.out.contains("Installation Done."));
}

// A file that only root may read lies in a folder that the farm account may
// write; renamed to a file whose content the run takes over, what it holds
// must reach no file in the root that every account may read, nor the log.
void TestConfinement::rootOnlyContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("installed version") << QStringLiteral("sub/version.info") << QByteArray("TOP SECRET licence\n");
    QTest::newRow("control script") << QStringLiteral("lx__wzControl.sh")
                                    << QByteArray("#!/bin/csh\nsetenv WZ_ROOT \"TOP SECRET licence\"\n");
}

void TestConfinement::rootOnlyContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    WritePackage(false);
    const QString key = Root() + QLatin1String("/sub/cfg_global/licence.key");
    QVERIFY(WriteTestFile(key, content));
    QVERIFY(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(RunAsFarmAccount(QStringLiteral("mv sub/cfg_global/licence.key '%1'").arg(name)));

    const RunResult result = m_program.RunConsole(Root(), Root());

    QVERIFY2(result.exitCode == 0, result.out.right(3000).constData());
    QVERIFY2(!result.out.contains("TOP SECRET"), result.out.constData());
    QStringList disclosed;
    QDirIterator files(Root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if ((QFileInfo(path).permissions() & QFile::ReadOther) && ReadTestFile(path).contains("TOP SECRET"))
            disclosed << path;
    }
    QCOMPARE(disclosed, QStringList());
}

// The farm account keeps swapping each control script for a link to a file
// of root's and back while the run copies and fills them.
void TestConfinement::scriptRace()
{
    WritePackage(false, false, false);
    const HostEntries before = OutsideRoot();
    for (int attempt = 0; attempt < kScriptRaceTries; ++attempt) {
        const QByteArray root = QFile::encodeName(Root());
        const QByteArray secret = QFile::encodeName(Path(QStringLiteral("victim/secret.txt")));
        const pid_t swappers[] = {StartScriptSwapper(root, "win__wzControl.bat", secret),
                                  StartScriptSwapper(root, "lx__wzControl.sh", secret)};
        const RunResult result = m_program.RunConsole(Root(), Root());
        for (const pid_t swapper : swappers) {
            if (swapper > 0) {
                ::kill(swapper, SIGKILL);
                ::waitpid(swapper, nullptr, 0);
            }
        }
        QVERIFY2(swappers[0] > 0 && swappers[1] > 0, "the farm account could not swap a control script both ways");
        QVERIFY2(result.exitCode == 0 || (result.exitCode == 255 && result.out.contains("ERROR:\n")),
                 result.out.right(3000).constData());
        VerifyOutsideUnchanged(before, result);
    }
}

// Installed under umask 027, the version file and the control script are
// mode 640: an update, under that umask or the usual one, carries the root
// setting into the new script, which takes the old script's rights, and
// quotes the version only in a summary that no more accounts may read.
void TestConfinement::narrowRightsKeepTheRootSetting_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("summaryQuotesVersion");

    QTest::newRow("umask 027") << 027 << true;
    QTest::newRow("umask 022") << 022 << false;
}

void TestConfinement::narrowRightsKeepTheRootSetting()
{
    QFETCH(int, umask);
    QFETCH(bool, summaryQuotesVersion);
    WritePackage(false);
    QVERIFY(RunAsAdministrator(QStringLiteral("chown root: lx__wzControl.sh sub/version.info && "
                                              "chmod 640 lx__wzControl.sh sub/version.info")));
    const QString day = Today();

    const mode_t previous = ::umask(mode_t(umask));
    const RunResult result = m_program.RunConsole(Root(), Root());
    ::umask(previous);

    QVERIFY2(result.exitCode == 0, result.out.right(3000).constData());
    const QString script = Root() + QLatin1String("/lx__wzControl.sh");
    QVERIFY2(ReadTestFile(script).contains("setenv WZ_ROOT \"/farm\"\n"), ReadTestFile(script).constData());
    QCOMPARE(ModeOf(script) & 0777, 0640u);
    if (Today() != day)
        QSKIP("the day changed during the run, which then wrote another day's summary");
    const QString summary = Root() + QStringLiteral("/UpdateInfo_%1.htm").arg(day);
    const bool quoted = ReadTestFile(summary).contains("9.1.0</td>");
    QCOMPARE(quoted, summaryQuotesVersion);
    QVERIFY(!(ModeOf(summary) & S_IROTH) || !quoted);
    QCOMPARE(result.out.contains(QByteArrayLiteral("' does not show the installed version")), !summaryQuotesVersion);
}

// The farm account renames a file that only root may read to the ninth
// summary of the day, and its own file over that name once the run has opened
// it: the summary added to takes the rights of the file it read.
void TestConfinement::ninthSummarySwappedAfterItsOpening()
{
    WritePackage(false);
    const QString day = Today();
    const QString ninth = QStringLiteral("UpdateInfo_%1_9.htm").arg(day);
    QVERIFY(RunAsFarmAccount(QStringLiteral("for n in '' _2 _3 _4 _5 _6 _7 _8; do echo earlier > UpdateInfo_%1$n.htm; "
                                            "done; echo farm > own.htm; chmod 666 own.htm")
                                 .arg(day)));
    const QString key = Root() + QLatin1String("/sub/cfg_global/licence.key");
    QVERIFY(WriteTestFile(key, kSecret));
    QVERIFY(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(RunAsFarmAccount(QStringLiteral("mv sub/cfg_global/licence.key '%1'").arg(ninth)));

    // The run waits at its first read of the ninth summary, which it has opened then.
    SyscallFault firstRead;
    firstRead.call = QStringLiteral("read");
    firstRead.name = ninth;
    firstRead.at = 1;
    bool swapped = false;
    bool paused = false;

    const RunResult result = m_program.RunPausedAt(
        SetupProgram::ConsoleArguments(Root()), Root(), firstRead,
        [&] { swapped = RunAsFarmAccount(QStringLiteral("mv own.htm '%1'").arg(ninth)); }, &paused);

    QVERIFY2(paused, result.out.right(3000).constData());
    QVERIFY(swapped);
    QVERIFY2(result.exitCode == 0, result.out.right(3000).constData());
    const QString summary = Root() + QLatin1Char('/') + ninth;
    QVERIFY2(!(ModeOf(summary) & (S_IROTH | S_IWOTH)) || !ReadTestFile(summary).contains("TOP SECRET"),
             qPrintable(QString::number(ModeOf(summary), 8)));
    if (Today() != day)
        QSKIP("the day changed during the run, which then wrote another day's summary");
}

// A fresh installation without WZ_ROOT takes the root setting that an
// interrupted one kept only from a file of the run's own with plain text;
// anything else at the keeper's name goes with the rest of the root.
void TestConfinement::keeperNotOfTheRun_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("asFarm");
    QTest::addColumn<QByteArray>("notice");

    const QByteArray notOwn = "is not used: it is no file of this setup's own";
    QTest::newRow("the farm account's") << "echo 'setenv WZ_ROOT \"/farm/x\"' > lx__wzControl.sh.wzkept~" << true
                                        << notOwn;
    QTest::newRow("root's, with a second name")
        << "echo 'setenv WZ_ROOT \"/linked\"' > lx__wzControl.sh.wzkept~; ln lx__wzControl.sh.wzkept~ \"$B/link\""
        << false << notOwn;
    QTest::newRow("root's, others may write")
        << "echo 'setenv WZ_ROOT \"/open\"' > lx__wzControl.sh.wzkept~; chmod 666 lx__wzControl.sh.wzkept~" << false
        << notOwn;
    QTest::newRow("root's, with shell-active text")
        << "echo 'setenv WZ_ROOT \"/farm/`id`$HOME\"' > lx__wzControl.sh.wzkept~" << false
        << QByteArray("is not carried over: it holds characters that a shell expands");
    QTest::newRow("a folder") << "mkdir lx__wzControl.sh.wzkept~; echo x > lx__wzControl.sh.wzkept~/inside" << true
                              << QByteArray();
}

void TestConfinement::keeperNotOfTheRun()
{
    QFETCH(QString, script);
    QFETCH(bool, asFarm);
    QFETCH(QByteArray, notice);
    WritePackage(true);
    QVERIFY(asFarm ? RunAsFarmAccount(script) : RunAsAdministrator(script));

    const RunResult result = m_program.RunConsole(Root());

    QVERIFY2(result.exitCode == 0 && result.out.endsWith("Installation Done.\n"), result.out.right(3000).constData());
    QCOMPARE(ReadTestFile(Root() + QLatin1String("/lx__wzControl.sh")), kShellScript);
    QVERIFY(!QFileInfo::exists(Root() + QLatin1String("/lx__wzControl.sh.wzkept~")));
    QVERIFY2(result.out.contains(notice), result.out.constData());
}

// Any account that may open the root may lock it; the refusal does not claim
// that another setup holds it.
void TestConfinement::lockHeldByAnotherAccount()
{
    WritePackage(false);
    QProcess holder;
    // The shell keeps the root open, has flock lock that description and
    // becomes sleep, which keeps it: one process, which a kill ends with its lock.
    StartAsFarmAccount(holder, QStringLiteral("exec 9<. && flock -n 9 && echo locked && exec sleep 60"));
    QVERIFY(holder.waitForStarted());
    QVERIFY2(WaitForLine(holder, "locked\n", kScriptStartMs), "the farm account's flock did not take the root's lock");
    const TreeSnapshot before = SnapshotTree(Root());

    const RunResult result = m_program.RunConsole(Root(), Root());

    holder.kill();
    holder.waitForFinished();
    QCOMPARE(result.exitCode, 255);
    QVERIFY2(result.out.contains("is locked by another process, which may be another setup"), result.out.constData());
    QCOMPARE(SnapshotTree(Root()), before);
}

QTEST_GUILESS_MAIN(TestConfinement)
#include "tst_confinement.moc"
