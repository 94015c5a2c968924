// A console update whose system calls fail at chosen points, by the library
// that tests/syscallfaults builds: a full disk at each step of installing a
// control script names the full disk and keeps the administrator's script as
// it was; one at the restart command or the summary is noticed and leaves no
// partial file; a fresh installation that cannot keep the Linux root setting
// deletes nothing, and one that cannot empty the root fails; a lookup or read
// that fails is never taken for a missing file; a file system
// that cannot exchange two names still gets every program file moved aside
// and replaced.

#include "foundation/crc32.h"
#include "foundation/errortext.h"
#include "foundation/timevalue.h"
#include "foundation/paths.h"
#include "platform/win32.h"
#include "support/packagebuilder.h"
#include "support/programsandbox.h"
#include "support/windowspath.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>

namespace {

const QString kLinuxScript = QStringLiteral("lx__wzControl.sh");
const QString kProgram = QStringLiteral("bin/win64/wzClientconsole.exe");
const QString kOldTool = QStringLiteral("bin/win64/oldTool.exe");
const QByteArray kInstalledScript = "#!/bin/csh\nsetenv WZ_ROOT \"/mnt/farm\"\n";
const QByteArray kPackagedScript = "#!/bin/csh\nsetenv WZ_ROOT \"\"\n# 9.1.1\n";
const QByteArray kFilledScript = "#!/bin/csh\nsetenv WZ_ROOT \"/mnt/farm\"\n# 9.1.1\n";
const QByteArray kInstalledProgram = "program 9.1.0\n";
const QByteArray kPackagedProgram = "program 9.1.1\n";
const QByteArray kPackagedSettings = "settings 9.1.1\n";
const QString kCustomisedConfig = QStringLiteral("render_apps/_config/maya.ini");
const QByteArray kCustomerSettings = "customer settings\n";

// The name under which a file's copy is written before it takes its place.
QString TemporaryCopyName(const QString &fileName)
{
    const QByteArray name = fileName.toUtf8();
    return QStringLiteral(".wzcopy~%1").arg(Crc32(name.constData(), std::uint64_t(name.size())), 8, 16,
                                            QLatin1Char('0'));
}

QString DiskFullText()
{
    return GetErrorTextW(ERROR_DISK_FULL).ToQString();
}

SyscallFault Failing(const QString &call, const QString &name, int at, int error, bool andLater)
{
    SyscallFault fault;
    fault.call = call;
    fault.name = name;
    fault.at = at;
    fault.error = error;
    fault.andLater = andLater;
    return fault;
}

} // namespace

Q_DECLARE_METATYPE(SyscallFault)

class TestInjectedFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fullDiskKeepsTheScript_data();
    void fullDiskKeepsTheScript();
    void fullDiskAtAFileOnlyNoticed_data();
    void fullDiskAtAFileOnlyNoticed();
    void namesThatCannotBeExchanged();
    void freshInstallationThatCannotKeepTheRootSetting();
    void keptRootSettingThatCannotBeRemoved();
    void freshInstallationThatCannotEmptyTheRoot_data();
    void freshInstallationThatCannotEmptyTheRoot();
    void failedLookupIsNoAbsence_data();
    void failedLookupIsNoAbsence();
    void failedMoveAsideIsReported();

private:
    QString RootFile(const QString &path) const { return m_root + QLatin1Char('/') + path; }
    RunResult Update(const SyscallFault &fault) const;
    SetupProgram ProgramWithPackage(const QString &folder, bool update);

    ProgramSandbox m_sandbox;
    SetupProgram m_program;
    SetupProgram m_freshProgram;  // a fresh installation of the same files
    QString m_root;
    int m_rootCount = 0;
    int m_filledScriptWrites = 0;  // on the partial file of the filled Linux script
};

void TestInjectedFaults::initTestCase()
{
    QVERIFY(m_sandbox.IsValid());
    m_program = ProgramWithPackage(QStringLiteral("pkg"), true);
    m_freshProgram = ProgramWithPackage(QStringLiteral("pkg-fresh"), false);
    QVERIFY2(!m_program.IsNull() && !m_freshProgram.IsNull(), "the built wzSetup program could not be copied");

    init();
    SyscallFault counting = Failing(QStringLiteral("write"), TemporaryCopyName(TemporaryCopyName(kLinuxScript)), 0, 0,
                                    false);
    counting.tally = m_sandbox.Path(QStringLiteral("filled-script-writes"));
    QVERIFY(Update(counting).out.endsWith("\nInstallation Done.\n"));
    m_filledScriptWrites = ReadTestFile(counting.tally).trimmed().toInt();
    QVERIFY(m_filledScriptWrites >= 2);
}

// The program beside its package; null when either cannot be written.
SetupProgram TestInjectedFaults::ProgramWithPackage(const QString &folder, bool update)
{
    PackageBuilder package = m_sandbox.NewPackage(folder, update, QStringLiteral("9.1.1"));
    package.AddFile(kProgram, kPackagedProgram);
    package.AddFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), kPackagedSettings);
    package.AddFile(kCustomisedConfig, kPackagedSettings);
    package.AddFile(kLinuxScript, kPackagedScript);
    if (update)
        package.AddDelete(kOldTool);
    return m_sandbox.ProgramWithPackage(package);
}

// A fresh root for each case.
void TestInjectedFaults::init()
{
    m_root = m_sandbox.Path(QStringLiteral("root%1").arg(++m_rootCount));
    QVERIFY(WriteTestFile(RootFile(kProgram), kInstalledProgram));
    QVERIFY(WriteTestFile(RootFile(kOldTool), "old tool\n"));
    QVERIFY(QDir().mkpath(RootFile(QStringLiteral("bin/lx64"))));
    QVERIFY(WriteTestFile(RootFile(QStringLiteral("sub/cfg_global/globalconfig.ini")), "settings 9.1.0\n"));
    QVERIFY(WriteTestFile(RootFile(kLinuxScript), kInstalledScript));
    QVERIFY(WriteTestFile(RootFile(kCustomisedConfig), kCustomerSettings));
    QVERIFY(WriteTestFile(RootFile(QStringLiteral("render_apps/_config/wz_original/maya.ini")), "settings 9.1.0\n"));
}

// The root is also the installation whose Linux root setting the run reads.
RunResult TestInjectedFaults::Update(const SyscallFault &fault) const
{
    return m_program.Run(SetupProgram::ConsoleArguments(m_root), m_root, fault);
}

void TestInjectedFaults::fullDiskKeepsTheScript_data()
{
    QTest::addColumn<SyscallFault>("fault");
    QTest::addColumn<QString>("failure");  // <files> and <root> stand for the folders

    const QString copy = TemporaryCopyName(kLinuxScript);
    const QString copyFailure = QLatin1String("Unable to copy file\n '<files>") + kLinuxScript
                                + QLatin1String("' =>\n '<root>") + kLinuxScript + QLatin1String("' !\n%1 \n Aborting!");
    QTest::newRow("copying") << Failing(QStringLiteral("write"), copy, 1, ENOSPC, true)
                             << copyFailure.arg(DiskFullText());
    const QString fillFailure = QLatin1String("Unable to fill in the root settings of the control script\n '<root>")
                                + kLinuxScript + QLatin1String("' !\n") + DiskFullText()
                                + QLatin1String("\n Aborting!");
    QTest::newRow("filling") << Failing(QStringLiteral("open"), TemporaryCopyName(copy), 1, ENOSPC, false)
                             << fillFailure;
    // Its copy's content is copied in first; the filled script follows
    // through a stream, in its last two writes.
    QTest::newRow("handing the filled script over")
        << Failing(QStringLiteral("write"), TemporaryCopyName(copy), m_filledScriptWrites - 1, ENOSPC, false)
        << fillFailure;
    QTest::newRow("flushing the filled script")
        << Failing(QStringLiteral("write"), TemporaryCopyName(copy), m_filledScriptWrites, ENOSPC, false)
        << fillFailure;
    // A copy is stamped through its descriptor; a failed stamp drops it.
    const QString settings = QStringLiteral("sub/cfg_global/globalconfig.ini");
    const QString stampFailure =
        QLatin1String("Unable to copy file\n '<files>") + ToNativeSeparators(settings)
        + QLatin1String("' =>\n '<root>sub\\cfg_global\\globalconfig.ini' !\n")
        + GetErrorTextW(ERROR_IO_DEVICE).ToQString() + QLatin1String(" \n Aborting!");
    QTest::newRow("stamping a copy") << Failing(QStringLiteral("stamp"),
                                                TemporaryCopyName(QFileInfo(settings).fileName()), 1, EIO, true)
                                     << stampFailure;
    // Flushed to the disk before it takes the script's name, so that a power
    // loss cannot leave the script empty.
    QTest::newRow("syncing the filled script")
        << Failing(QStringLiteral("sync"), TemporaryCopyName(copy), 1, EIO, false)
        << QLatin1String("Unable to fill in the root settings of the control script\n '<root>") + kLinuxScript
               + QLatin1String("' !\n") + GetErrorTextW(ERROR_IO_DEVICE).ToQString() + QLatin1String("\n Aborting!");
    QTest::newRow("placing") << Failing(QStringLiteral("rename"), kLinuxScript, 1, ENOSPC, true)
                             << copyFailure.arg(QLatin1String("Unable to delete file; Error 112: The disk is full."));
}

void TestInjectedFaults::fullDiskKeepsTheScript()
{
    QFETCH(SyscallFault, fault);
    QFETCH(QString, failure);

    const RunResult failed = Update(fault);
    const QString expected = QLatin1String("ERROR:\n")
                             + QString(failure)
                                   .replace(QLatin1String("<files>"),
                                            WindowsPath(m_sandbox.Path(QStringLiteral("pkg/files/"))))
                                   .replace(QLatin1String("<root>"), WindowsFolder(m_root));
    QCOMPARE(failed.exitCode, 255);
    QVERIFY2(failed.out.contains(expected.toLatin1()), failed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kInstalledScript);
    QDirIterator files(m_root, {QStringLiteral(".wzcopy~*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), qPrintable(files.next()));

    const RunResult completed = Update(SyscallFault());
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kFilledScript);
}

void TestInjectedFaults::fullDiskAtAFileOnlyNoticed_data()
{
    QTest::addColumn<QString>("file");  // relative to the root
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("notice");

    const QString restartCommand = QStringLiteral("autoload/setup.cmd");
    const QString restartNotice = QStringLiteral("Unable to write a restart command for the wzServer '<root>")
                                  + WindowsPath(restartCommand) + QLatin1String("' :") + DiskFullText();
    QTest::newRow("restart command handed over") << restartCommand << 1 << restartNotice;
    QTest::newRow("restart command flushed") << restartCommand << 2 << restartNotice;
    const QString summaryNotice =
        QStringLiteral("Unable to write the update summary '<root><summary>' : ") + DiskFullText();
    QTest::newRow("summary handed over") << QStringLiteral("<summary>") << 1 << summaryNotice;
    QTest::newRow("summary flushed") << QStringLiteral("<summary>") << 2 << summaryNotice;
}

// The restart command and the summary are written through a stream: a full
// disk there is noticed, the run goes on, and no partial file stays.
void TestInjectedFaults::fullDiskAtAFileOnlyNoticed()
{
    QFETCH(QString, file);
    QFETCH(int, at);
    QFETCH(QString, notice);

    QVERIFY(QDir().mkpath(RootFile(QStringLiteral("autoload"))));
    const QString day = DateText(CTimeValue(true));
    const QString summary = QLatin1String("UpdateInfo_") + day + QLatin1String(".htm");
    file.replace(QLatin1String("<summary>"), summary);
    const QString folder = QFileInfo(RootFile(file)).path();
    const RunResult completed =
        Update(Failing(QStringLiteral("write"), TemporaryCopyName(QFileInfo(file).fileName()), at, ENOSPC, false));
    if (DateText(CTimeValue(true)) != day)
        QSKIP("the day changed during the run, and with it the summary's name");

    notice.replace(QLatin1String("<root>"), WindowsFolder(m_root)).replace(QLatin1String("<summary>"), summary);
    QVERIFY2(completed.out.contains(notice.toLatin1() + '\n'), completed.out.constData());
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QVERIFY(!QFileInfo::exists(RootFile(file)));
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".wzcopy~")).isEmpty());
}

// The two renames of Windows instead of one exchange.
void TestInjectedFaults::namesThatCannotBeExchanged()
{
    const RunResult completed =
        Update(Failing(QStringLiteral("rename"), QFileInfo(kProgram).fileName(), 2, EINVAL, false));
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kProgram)), kPackagedProgram);
    const QFileInfo program(RootFile(kProgram));
    const QStringList moved = program.dir().entryList({program.fileName() + QLatin1String(".upd*")}, QDir::Files);
    QCOMPARE(moved.size(), 1);
    QVERIFY2(!moved.first().endsWith(QLatin1String(".updrestore")), qPrintable(moved.first()));
    QCOMPARE(ReadTestFile(program.dir().filePath(moved.first())), kInstalledProgram);
}

// The emptying would delete the only place of the Linux root setting: without
// room to keep it, the run is refused before anything is deleted.
void TestInjectedFaults::freshInstallationThatCannotKeepTheRootSetting()
{
    const QString keeper = QStringLiteral("lx__wzControl.sh.wzkept~");
    const QStringList arguments = SetupProgram::ConsoleArguments(m_root);
    const SyscallFault fullDisk = Failing(QStringLiteral("open"), TemporaryCopyName(keeper), 1, ENOSPC, false);
    const RunResult refused = m_freshProgram.Run(arguments, m_root, fullDisk);
    const QByteArray expected = "Unable to keep the Linux root setting in '" + WindowsFolder(m_root).toLatin1()
                                + keeper.toLatin1() + "' !\n" + DiskFullText().toLatin1()
                                + "\nNothing has been deleted.\n";
    QCOMPARE(refused.exitCode, 255);
    QVERIFY2(refused.out.contains(expected), refused.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kProgram)), kInstalledProgram);
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kInstalledScript);

    const RunResult completed = m_freshProgram.Run(arguments, m_root);
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kFilledScript);
    QVERIFY(!QFileInfo::exists(RootFile(keeper)));
    QVERIFY(!QFileInfo::exists(RootFile(QStringLiteral("bin/lx64"))));
    QCOMPARE(ReadTestFile(RootFile(QStringLiteral("sub/cfg_global/globalconfig.ini"))), kPackagedSettings);
}

// A kept setting that stays after the run would be taken for an interrupted
// installation's: the run that cannot remove it fails and names it, and the
// next run completes.
void TestInjectedFaults::keptRootSettingThatCannotBeRemoved()
{
    const QString keeper = QStringLiteral("lx__wzControl.sh.wzkept~");
    const QStringList arguments = SetupProgram::ConsoleArguments(m_root);
    const RunResult failed =
        m_freshProgram.Run(arguments, m_root, Failing(QStringLiteral("unlink"), keeper, 1, EACCES, false));

    QCOMPARE(failed.exitCode, 255);
    const QByteArray expected =
        "ERROR:\nUnable to remove the kept Linux root setting '" + WindowsFolder(m_root).toLatin1() + keeper.toLatin1();
    QVERIFY2(failed.out.contains(expected), failed.out.constData());
    QVERIFY(!failed.out.contains("Installation Done."));
    QVERIFY(QFileInfo::exists(RootFile(keeper)));

    const RunResult completed = m_freshProgram.Run(arguments, m_root);
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kFilledScript);
    QVERIFY(!QFileInfo::exists(RootFile(keeper)));
}

void TestInjectedFaults::freshInstallationThatCannotEmptyTheRoot_data()
{
    QTest::addColumn<SyscallFault>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a directory read") << Failing(QStringLiteral("list"), QStringLiteral("/bin/win64"), 1, EIO, false)
                                      << GetErrorTextW(ERROR_IO_DEVICE).ToQString();
    QTest::newRow("describing an entry")
        << Failing(QStringLiteral("lookup"), QFileInfo(kOldTool).fileName(), 1, EIO, false)
        << GetErrorTextW(ERROR_IO_DEVICE).ToQString();
    QTest::newRow("looking up a file to delete")
        << Failing(QStringLiteral("lookup"), QFileInfo(kOldTool).fileName(), 2, EACCES, false)
        << GetErrorTextW(ERROR_ACCESS_DENIED).ToQString();
    QTest::newRow("a deletion") << Failing(QStringLiteral("unlink"), QFileInfo(kOldTool).fileName(), 1, EIO, false)
                                << GetErrorTextW(ERROR_IO_DEVICE).ToQString();
}

// What the emptying could not remove would stay beside the new installation:
// the run fails, names the reason, and the same run again completes.
void TestInjectedFaults::freshInstallationThatCannotEmptyTheRoot()
{
    QFETCH(SyscallFault, fault);
    QFETCH(QString, reason);

    const QStringList arguments = SetupProgram::ConsoleArguments(m_root);
    const RunResult failed = m_freshProgram.Run(arguments, m_root, fault);
    QCOMPARE(failed.exitCode, 255);
    const QByteArray expected = "Unable to empty the folder '" + WindowsFolder(m_root).toLatin1() + "' !\n";
    QVERIFY2(failed.out.contains(expected), failed.out.constData());
    QVERIFY2(failed.out.contains(reason.toLatin1()), failed.out.constData());
    QVERIFY(!failed.out.contains("Installation Done."));
    QCOMPARE(ReadTestFile(RootFile(kOldTool)), QByteArray("old tool\n"));

    const RunResult completed = m_freshProgram.Run(arguments, m_root);
    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    QVERIFY(!QFileInfo::exists(RootFile(kOldTool)));
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kFilledScript);
}

void TestInjectedFaults::failedLookupIsNoAbsence_data()
{
    QTest::addColumn<SyscallFault>("fault");
    QTest::addColumn<QString>("file");  // in Windows form, relative to the root
    QTest::addColumn<QString>("reason");

    const QString ioError = GetErrorTextW(ERROR_IO_DEVICE).ToQString();
    QTest::newRow("a customised file's reference copy")
        << Failing(QStringLiteral("lookup"), QStringLiteral("render_apps/_config/wz_original/maya.ini"), 1, EIO, false)
        << QStringLiteral("render_apps\\_config\\wz_original\\maya.ini") << ioError;
    QTest::newRow("a customised file")
        << Failing(QStringLiteral("lookup"), kCustomisedConfig, 1, EACCES, false)
        << QStringLiteral("render_apps\\_config\\maya.ini") << GetErrorTextW(ERROR_ACCESS_DENIED).ToQString();
    QTest::newRow("the installation's mark")
        << Failing(QStringLiteral("lookup"), QStringLiteral("sub/cfg_global/globalconfig.ini"), 1, EINTR, false)
        << QStringLiteral("sub\\cfg_global\\globalconfig.ini")
        << GetErrorTextW(std::int32_t(Win32ErrorFromErrno(EINTR))).ToQString();
    QTest::newRow("the installed version") << Failing(QStringLiteral("read"), QStringLiteral("sub/version.info"), 1, EIO,
                                                      false)
                                           << QStringLiteral("sub\\version.info") << ioError;
    QTest::newRow("the installed Linux control script")
        << Failing(QStringLiteral("read"), kLinuxScript, 1, ENOMEM, false) << kLinuxScript
        << GetErrorTextW(ERROR_NOT_ENOUGH_MEMORY).ToQString();
}

// Taken for missing, these would let the package's version replace the
// customer's, or blank the installed root setting in the new scripts for good.
void TestInjectedFaults::failedLookupIsNoAbsence()
{
    QFETCH(SyscallFault, fault);
    QFETCH(QString, file);
    QFETCH(QString, reason);

    QVERIFY(WriteTestFile(RootFile(QStringLiteral("sub/version.info")), "9.1.0\n"));
    // Only the root's calls, and not those on the package's files. Every
    // one of them fails: the clearing of old copies passes over what it
    // cannot list, and the step that decides by the file must not.
    fault.name = m_root + QLatin1Char('/') + fault.name;
    fault.andLater = true;
    const RunResult failed = Update(fault);
    QVERIFY2(failed.exitCode == 255, (failed.err + failed.out).constData());
    QVERIFY2(failed.out.contains(file.toLatin1() + "' !\n" + reason.toLatin1()), failed.out.constData());
    QCOMPARE(ReadTestFile(RootFile(kCustomisedConfig)), kCustomerSettings);
    QCOMPARE(ReadTestFile(RootFile(kLinuxScript)), kInstalledScript);
}

// A listed file that cannot be copied aside is removed all the same, and its
// partial copy with it, which no later run would write again.
void TestInjectedFaults::failedMoveAsideIsReported()
{
    const QString restoreCopy = QFileInfo(kOldTool).fileName() + QLatin1String(".updrestore");
    const RunResult completed =
        Update(Failing(QStringLiteral("write"), TemporaryCopyName(restoreCopy), 1, ENOSPC, true));

    QVERIFY2(completed.out.endsWith("\nInstallation Done.\n"), completed.out.constData());
    const QString notice = QLatin1String("Unable to move file '") + WindowsFolder(m_root) + ToNativeSeparators(kOldTool)
                           + QLatin1String("' aside: ")
                           + DiskFullText().remove(QRegularExpression(QStringLiteral("\\.+$"))) + QLatin1Char('.');
    QVERIFY2(completed.out.contains(notice.toLatin1()), completed.out.constData());
    QVERIFY(!QFileInfo::exists(RootFile(kOldTool)));
    QDirIterator files(m_root, {QStringLiteral(".wzcopy~*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), qPrintable(files.next()));
}

QTEST_GUILESS_MAIN(TestInjectedFaults)
#include "tst_injectedfaults.moc"
