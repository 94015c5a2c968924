// A console update and a fresh installation over an installed root, with one
// lookup, read, directory read or close of the root failing at a time, by the
// library that tests/syscallfaults builds. Either the run fails with a message
// that names the reason and loses nothing (the customer's files, the
// customised configuration and the Linux root setting stay), or it succeeds
// and leaves the root as an uninterrupted run does (but for what the delete
// list names as left in place): a failure is never taken for an absence.
//
// Each run takes seconds (the delete step alone pauses 2000 ms), so the runs
// go several at a time, and when a run makes more such calls than
// kMostSweptCalls, every k-th call is failed (from the first, k the smallest
// step that keeps to that number), so that the sweep stays within minutes
// also in the sanitizer build. A few other errno values fail calls at points
// spread evenly over the run.

#include "foundation/errortext.h"
#include "platform/win32.h"
#include "support/packagebuilder.h"
#include "support/programsandbox.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace {

constexpr int kMostSweptCalls = 120;
constexpr int kOtherErrnoPoints = 4;
constexpr int kMostRunsAtOnce = 6;
constexpr int kRunTimeoutMs = 180000;
const QString kSweptCalls = QStringLiteral("lookup,read,list,close");

const QString kLinuxScript = QStringLiteral("lx__wzControl.sh");
const QString kBatchScript = QStringLiteral("win__wzControl.bat");
const QString kKeptRootSetting = QStringLiteral("lx__wzControl.sh.wzkept~");
const QByteArray kLinuxRootSetting = "setenv WZ_ROOT \"/mnt/farm\"";
const QByteArray kEmptyBatchRoot = "set \"WZ_ROOT=\"";
const QString kCustomerTool = QStringLiteral("bin/win64/custom_tool.exe");
const QString kCustomisedConfig = QStringLiteral("render_apps/_config/maya.ini");
const QString kDeletedFile = QStringLiteral("bin/win64/oldTool.exe");
const QString kDeletedFolder = QStringLiteral("plugins/removed");

using Files = QMap<QString, QByteArray>;

QString ReferencePathOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash) + QLatin1String("/wz_original") + path.mid(slash);
}

// An installed 9.1.0 root: program files, configuration files with their
// reference copies (one changed by the customer), the customer's own tool,
// a plug-in folder that the package no longer has, and the control scripts.
Files InstalledFiles()
{
    Files files;
    for (const char *program : {"bin/win64/wzClientconsole.exe", "bin/win64/wzShared.dll", "bin/lx64/wzClient",
                                "plugins64/image/img.dll", "bin/win64/oldTool.exe"})
        files.insert(QLatin1String(program), QByteArray("old ") + program + '\n');
    for (const char *config :
         {"render_apps/_config/maya.ini", "render_apps/_config/nuke.ini", "sub/cfg_global/globalconfig.ini"}) {
        files.insert(QLatin1String(config), QByteArray("old ") + config + '\n');
        files.insert(ReferencePathOf(QLatin1String(config)), QByteArray("old ") + config + '\n');
    }
    files.insert(kCustomisedConfig, "customer settings\n");
    files.insert(kCustomerTool, "customer tool\n");
    files.insert(QStringLiteral("plugins/removed/removed.py"), "removed plug-in\n");
    files.insert(QStringLiteral("sub/version.info"), "9.1.0\n");
    files.insert(kLinuxScript, "#!/bin/csh\n" + kLinuxRootSetting + "\n");
    files.insert(kBatchScript, "@echo off\r\nset \"WZ_ROOT=\\\\old\\farm\\\"\r\n");
    return files;
}

Files PackagedFiles()
{
    Files files;
    for (const char *path : {"bin/win64/wzClientconsole.exe", "bin/win64/wzShared.dll", "bin/lx64/wzClient",
                             "plugins64/image/img.dll", "render_apps/_config/maya.ini", "render_apps/_config/nuke.ini",
                             "sub/cfg_global/globalconfig.ini", "bin/win64/newTool.exe"})
        files.insert(QLatin1String(path), QByteArray("new ") + path + '\n');
    files.insert(QStringLiteral("sub/version.info"), "9.1.1\n");
    files.insert(kLinuxScript, "#!/bin/csh\nsetenv WZ_ROOT \"\"\n# 9.1.1\n");
    files.insert(kBatchScript, "@echo off\r\nset \"WZ_ROOT=\"\r\nrem 9.1.1\r\n");
    return files;
}

// What a run may leave besides the installation: ".upd" copies, the
// write-test dummies (a dated line more each run) and the dated summary.
TreeSnapshot WithoutRunArtefacts(TreeSnapshot snapshot)
{
    static const QRegularExpression artefact(
        QStringLiteral("\\.upd|^bin/win64/setupRenameTest\\.exe|^bin/lx64/setupRenameTest|^UpdateInfo_[^/]*\\.htm$"));
    for (auto it = snapshot.begin(); it != snapshot.end();)
        it = artefact.match(it.key()).hasMatch() ? snapshot.erase(it) : it + 1;
    return snapshot;
}

QString Hash(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
}

// The reason a failed call gives, as the program's messages show it.
QString ReasonText(int error)
{
    QString reason = GetErrorTextW(std::int32_t(Win32ErrorFromErrno(error))).ToQString();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

struct SweptRun
{
    QString name;
    int at = 0;
    int error = 0;
    QString root;
    std::unique_ptr<QProcess> process;
    int exitCode = -1;  // stays -1 when the run did not end normally
    QByteArray out;
    QByteArray err;
    TreeSnapshot after;
};

// The delete list removes what it can and goes on: what stays, it names.
bool IsNamedLeftover(const QString &difference, const SweptRun &run)
{
    const QString fileLine = QLatin1String("extra ") + kDeletedFile;
    if (difference == fileLine)
        return run.out.contains("Unable to delete file\n '" + WindowsPath(run.root + QLatin1Char('/') + kDeletedFile).toLatin1()
                                + "' !\n");
    return difference.startsWith(QLatin1String("extra ") + kDeletedFolder)
           && run.out.contains("NOT removed [" + WindowsPath(kDeletedFolder).toLatin1() + ']');
}

// One package over the installed root: the uninterrupted run and the swept ones.
struct SweepGroup
{
    explicit SweepGroup(bool isFresh)
        : fresh(isFresh)
    {
    }

    bool fresh;
    SetupProgram program;
    int calls = 0;
    std::vector<SweptRun> runs;
    QString referenceRoot;
    TreeSnapshot expected;
    QByteArray expectedBatch;
};

} // namespace

class TestFaultSweep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedUpdateCall_data() { TestRows(m_update); }
    void failedUpdateCall() { CheckRun(m_update); }
    void failedFreshInstallationCall_data() { TestRows(m_fresh); }
    void failedFreshInstallationCall() { CheckRun(m_fresh); }

private:
    void PrepareGroup(SweepGroup &group, const QString &folder);
    void WriteInstallation(const QString &root);
    SyscallFault FaultFor(const QString &root, int at, int error) const;
    void AddRuns(SweepGroup &group, const QString &folder);
    void RunAll();
    void TestRows(const SweepGroup &group);
    void CheckRun(const SweepGroup &group);

    ProgramSandbox m_sandbox;
    SweepGroup m_update{false};
    SweepGroup m_fresh{true};
};

void TestFaultSweep::WriteInstallation(const QString &root)
{
    const Files files = InstalledFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(WriteTestFile(root + QLatin1Char('/') + it.key(), it.value()));
}

// Only the root's calls count: its path is in each of them.
SyscallFault TestFaultSweep::FaultFor(const QString &root, int at, int error) const
{
    SyscallFault fault;
    fault.call = kSweptCalls;
    fault.name = root;
    fault.at = at;
    fault.error = error;
    fault.report = true;
    return fault;
}

void TestFaultSweep::PrepareGroup(SweepGroup &group, const QString &folder)
{
    PackageBuilder package = m_sandbox.NewPackage(folder, !group.fresh, QStringLiteral("9.1.1"));
    // Not "9.": that would clear "sub\cfg_user" as a whole.
    package.SetKey(QStringLiteral("thisVersionFrom"), QStringLiteral("8.9+"));
    const Files packaged = PackagedFiles();
    for (auto it = packaged.cbegin(); it != packaged.cend(); ++it)
        package.AddFile(it.key(), it.value());
    package.AddDelete(kDeletedFile);
    package.AddDelete(kDeletedFolder, true);
    group.program = m_sandbox.ProgramWithPackage(package);
    QVERIFY2(!group.program.IsNull(), "the built wzSetup program could not be copied");

    // The uninterrupted run, counting the calls that the sweep fails.
    group.referenceRoot = m_sandbox.Path(folder + QLatin1String("-reference"));
    WriteInstallation(group.referenceRoot);
    SyscallFault counting = FaultFor(group.referenceRoot, 0, 0);
    counting.tally = group.referenceRoot + QLatin1String("-calls");
    const RunResult reference =
        group.program.Run(SetupProgram::ConsoleArguments(group.referenceRoot), group.referenceRoot, counting);
    QVERIFY2(reference.exitCode == 0 && reference.out.endsWith("\nInstallation Done.\n"), reference.out.constData());
    group.calls = ReadTestFile(counting.tally).trimmed().toInt();
    QVERIFY2(group.calls > 0, "the uninterrupted run's calls could not be counted");
    group.expected = WithoutRunArtefacts(SnapshotTree(group.referenceRoot));
    group.expectedBatch = ReadTestFile(group.referenceRoot + QLatin1Char('/') + kBatchScript);
}

void TestFaultSweep::AddRuns(SweepGroup &group, const QString &folder)
{
    const auto add = [&](int at, int error) {
        SweptRun run;
        run.at = at;
        run.error = error;
        run.name = QStringLiteral("call %1 of %2, errno %3").arg(at).arg(group.calls).arg(error);
        run.root = m_sandbox.Path(QStringLiteral("%1-%2-%3").arg(folder).arg(at, 4, 10, QLatin1Char('0')).arg(error));
        group.runs.push_back(std::move(run));
    };
    const int step = (group.calls + kMostSweptCalls - 1) / kMostSweptCalls;
    for (int at = 1; at <= group.calls; at += step)
        add(at, EIO);
    for (const int error : {EACCES, EINTR, ENOMEM}) {
        for (int i = 1; i <= kOtherErrnoPoints; ++i)
            add(group.calls * i / (kOtherErrnoPoints + 1), error);
    }
    for (const SweptRun &run : group.runs)
        WriteInstallation(run.root);
}

// A few runs at a time; the root is the installation that WZ_ROOT names too.
void TestFaultSweep::RunAll()
{
    std::vector<std::pair<SweepGroup *, SweptRun *>> pending;
    for (SweepGroup *group : {&m_update, &m_fresh}) {
        for (SweptRun &run : group->runs)
            pending.emplace_back(group, &run);
    }
    const std::size_t atOnce = std::size_t(std::clamp(QThread::idealThreadCount(), 1, kMostRunsAtOnce));
    for (std::size_t first = 0; first < pending.size(); first += atOnce) {
        const std::size_t end = std::min(pending.size(), first + atOnce);
        for (std::size_t i = first; i < end; ++i) {
            SweptRun &run = *pending[i].second;
            run.process = std::make_unique<QProcess>();
            pending[i].first->program.Start(*run.process, SetupProgram::ConsoleArguments(run.root), run.root,
                                            FaultFor(run.root, run.at, run.error));
        }
        for (std::size_t i = first; i < end; ++i) {
            SweptRun &run = *pending[i].second;
            QProcess &process = *run.process;
            if (process.waitForFinished(kRunTimeoutMs) && process.exitStatus() == QProcess::NormalExit)
                run.exitCode = process.exitCode();
            else
                process.kill();
            process.waitForFinished();
            run.out = process.readAllStandardOutput();
            run.err = process.readAllStandardError();
            run.after = SnapshotTree(run.root);
            run.process.reset();
        }
    }
}

void TestFaultSweep::initTestCase()
{
    QVERIFY(m_sandbox.IsValid());
    PrepareGroup(m_update, QStringLiteral("update"));
    PrepareGroup(m_fresh, QStringLiteral("fresh"));
    AddRuns(m_update, QStringLiteral("update"));
    AddRuns(m_fresh, QStringLiteral("fresh"));
    RunAll();
}

void TestFaultSweep::TestRows(const SweepGroup &group)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(group.runs.size()); ++i)
        QTest::newRow(qPrintable(group.runs[std::size_t(i)].name)) << i;
}

void TestFaultSweep::CheckRun(const SweepGroup &group)
{
    QFETCH(int, index);
    const SweptRun &run = group.runs[std::size_t(index)];
    const QString failedCall = QString::fromLocal8Bit(run.err).trimmed();
    QStringList faults;
    if (run.exitCode == 0) {
        // Succeeded: the root as after the uninterrupted run, with its own root in the batch script.
        TreeSnapshot expected = group.expected;
        expected.insert(kBatchScript, Hash(QByteArray(group.expectedBatch)
                                               .replace(WindowsPath(group.referenceRoot).toLatin1(),
                                                        WindowsPath(run.root).toLatin1())));
        if (!run.out.endsWith("\nInstallation Done.\n"))
            faults << QStringLiteral("succeeded without its last line");
        for (const QString &difference : Differences(WithoutRunArtefacts(run.after), expected)) {
            if (!IsNamedLeftover(difference, run))
                faults << difference;
        }
    } else if (run.exitCode == 255) {
        if (!run.out.contains(ReasonText(run.error).toLatin1()))
            faults << QStringLiteral("failed without naming the reason");
        const QByteArray linuxScript = ReadTestFile(run.root + QLatin1Char('/') + kLinuxScript);
        const QByteArray kept = ReadTestFile(run.root + QLatin1Char('/') + kKeptRootSetting);
        if (!linuxScript.contains(kLinuxRootSetting) && !kept.contains(kLinuxRootSetting))
            faults << QStringLiteral("Linux root setting lost");
        if (ReadTestFile(run.root + QLatin1Char('/') + kBatchScript).contains(kEmptyBatchRoot))
            faults << QStringLiteral("batch root emptied");
        const Files installed = InstalledFiles();
        for (const QString &path : group.fresh ? QStringList() : QStringList{kCustomerTool, kCustomisedConfig}) {
            if (run.after.value(path) != Hash(installed.value(path)))
                faults << QStringLiteral("customer's file lost or altered: ") + path;
        }
    } else {
        faults << QStringLiteral("ended abnormally (exit code %1)").arg(run.exitCode);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; ")) + QLatin1String("\n[") + failedCall
                                          + QLatin1String("]\n") + QString::fromLatin1(run.out)));
    QVERIFY2(!failedCall.isEmpty(), "no call was failed");
}

QTEST_GUILESS_MAIN(TestFaultSweep)
#include "tst_faultsweep.moc"
