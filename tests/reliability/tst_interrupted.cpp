// A console update killed with SIGKILL at points spread over every step, then
// run again to the end. Guarantees: (a) a file the customer changed is never
// altered or lost, (b) after the second run the root equals that of an
// uninterrupted run (".upd" copies, logs and time stamps aside), (c) no
// installed file is ever left half-written, (d) the control scripts always
// hold the administrator's root settings, (e) an installed program file is
// always at its name.
//
// Three groups of kills: one watches the output and the files of a root with
// big files, to land inside their copies; the other two are stopped just
// before a chosen system call by a preloaded library (see tests/syscallfaults),
// in a root without big files: the update, and a fresh installation over the
// same installed root, which it empties. Of the guarantees, (b) and (c) hold
// for the fresh installation too, and (d) in this form: the Linux root setting
// is in its script or kept beside it until the new script holds it. The runs take seconds each (the delete step alone
// pauses 2000 ms), so all of them run at once, each in a root of its own, in
// initTestCase; the rows of the test functions then check what each one left.

#include "foundation/crc32.h"
#include "support/folderchanges.h"
#include "support/packagebuilder.h"
#include "support/programsandbox.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kMiB = 1048576;
constexpr int kRunTimeoutMs = 180000;
// A timed kill comes after the test has seen its point; on a busy machine the
// run may have ended by then, and its row is tried again on a fresh root.
constexpr int kTimedKillTries = 3;
const QDateTime kPackageTime = QDateTime::fromSecsSinceEpoch(1500000000);

// The big files, so that a kill can land inside their copies.
const QString kBigProgram = QStringLiteral("bin/win64/render.dll");
const QString kBigConfig = QStringLiteral("render_apps/_config/scene_defaults.ini");
const QString kBigConfigReference = QStringLiteral("render_apps/_config/wz_original/scene_defaults.ini");
const QString kBatchScript = QStringLiteral("win__wzControl.bat");
const QString kLinuxScript = QStringLiteral("lx__wzControl.sh");
// The administrator's setting, which the package's script leaves empty.
const QByteArray kLinuxRootSetting = "setenv WZ_ROOT \"/mnt/farm\"";
const QByteArray kEmptyBatchRoot = "set \"WZ_ROOT=\"";
// Where a fresh installation keeps the setting while it empties the root.
const QString kKeptLinuxRootSetting = QStringLiteral("lx__wzControl.sh.wzkept~");
const QString kCustomerProgramFolderFile = QStringLiteral("bin/win64/pythonSearchPaths.pth");
const int kBigProgramOldSize = 16 * kMiB + 1000;
const int kBigProgramNewSize = 14 * kMiB + 77;
const int kBigConfigOldSize = 8 * kMiB + 5;
const int kBigConfigNewSize = 7 * kMiB + 9;
const int kCustomerProgramFolderFileSize = 8 * kMiB + 3;

using Files = QMap<QString, QByteArray>;

QByteArray Content(const QString &path, const char *tag, int size = 0)
{
    const QByteArray line = QByteArray(tag) + ':' + path.toUtf8() + '\n';
    if (size <= 0)
        return line;
    QByteArray content;
    content.reserve(size);
    while (content.size() < size)
        content += line;
    content.truncate(size);
    return content;
}

QString Hash(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
}

QString ReferencePathOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash) + QLatin1String("/wz_original") + path.mid(slash);
}

// An installed 9.1.0 root and the 9.1.1 update for it: program folders with a
// few hundred files, configuration files with their reference copies (some
// changed by the customer), a delete list and the big files above.
struct Fixture
{
    Files installed;   // the root before the update
    Files packaged;    // the package's files, relative to the root
    QStringList folders;
    QStringList deleted;
    QStringList deletedFolders;
    QStringList customerFiles;

    explicit Fixture(bool withBigFiles);
    void AddProgram(const QString &path, int oldSize = 0, int newSize = 0);
    void AddConfiguration(const QString &path, bool changedByCustomer, int oldSize = 0, int newSize = 0);
};

// Without big files, the sizes are those of the small ones.
Fixture::Fixture(bool withBigFiles)
{
    const int bigFiles = withBigFiles ? 1 : 0;
    for (int i = 0; i < 100; ++i)
        AddProgram(QStringLiteral("bin/win64/mod%1.dll").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 60; ++i)
        AddProgram(QStringLiteral("bin/lx64/mod%1.so").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 40; ++i)
        AddProgram(QStringLiteral("plugins64/image/img%1.dll").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 20; ++i)
        AddProgram(QStringLiteral("plugins/server_jobs/job%1.py").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 20; ++i)
        AddProgram(QStringLiteral("docs/readme%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    AddProgram(QStringLiteral("bin/win64/wzClientconsole.exe"));
    AddProgram(QStringLiteral("bin/win64/wzShared.dll"));
    AddProgram(kBigProgram, bigFiles * kBigProgramOldSize, bigFiles * kBigProgramNewSize);
    AddProgram(QStringLiteral("sub/version.info"));
    for (int i = 0; i < 10; ++i)
        packaged.insert(QStringLiteral("bin/win64/new%1.dll").arg(i), Content(QString::number(i), "new"));

    for (int i = 0; i < 30; ++i)
        AddConfiguration(QStringLiteral("render_apps/_config/cfg%1.ini").arg(i, 3, 10, QLatin1Char('0')),
                         i >= 5 && i < 10);
    for (int i = 0; i < 10; ++i)
        AddConfiguration(QStringLiteral("sub/cfg_global/set%1.ini").arg(i, 2, 10, QLatin1Char('0')), false);
    AddConfiguration(QStringLiteral("sub/cfg_global/globalconfig.ini"), true);
    AddConfiguration(QStringLiteral("sub/cfg_user/user.ini"), true);
    AddConfiguration(kBigConfig, false, bigFiles * kBigConfigOldSize, bigFiles * kBigConfigNewSize);
    AddConfiguration(kCustomerProgramFolderFile, true, bigFiles * kCustomerProgramFolderFileSize);
    // Changed by definition: an in-house file without reference copy.
    installed.insert(QStringLiteral("render_apps/_config/studio_inhouse.ini"), "customer settings\n");
    packaged.insert(QStringLiteral("render_apps/_config/studio_inhouse.ini"), "package settings\n");
    customerFiles << QStringLiteral("render_apps/_config/studio_inhouse.ini");
    packaged.insert(QStringLiteral("render_apps/_config/newcfg.ini"), "new configuration\n");

    // The root placeholders are filled in after the copy.
    installed.insert(kBatchScript, "@echo off\r\nset \"WZ_ROOT=\\\\old\\farm\\\"\r\n");
    packaged.insert(kBatchScript, "@echo off\r\nset \"WZ_ROOT=\"\r\nrem 9.1.1\r\n");
    installed.insert(kLinuxScript, "#!/bin/csh\n" + kLinuxRootSetting + "\n");
    packaged.insert(kLinuxScript, "#!/bin/csh\nsetenv WZ_ROOT \"\"\n# 9.1.1\n");

    // The customer's own files in the program folders stay untouched.
    installed.insert(QStringLiteral("bin/win64/custom_tool.exe"), "customer tool\n");
    customerFiles << QStringLiteral("bin/win64/custom_tool.exe");

    for (int i = 0; i < 8; ++i) {
        const QString path = QStringLiteral("bin/win64/old%1.exe").arg(i);
        installed.insert(path, Content(path, "old"));
        deleted << path;
    }
    deleted << QStringLiteral("bin/lx64/gone.so");
    installed.insert(QStringLiteral("render_apps/_config/obsolete.ini"), "obsolete\n");
    installed.insert(QStringLiteral("render_apps/_config/wz_original/obsolete.ini"), "obsolete\n");
    deleted << QStringLiteral("render_apps/_config/obsolete.ini");
    // Holds nothing but a marker and reference copies, so it goes as a whole.
    installed.insert(QStringLiteral("plugins/outdated/marker.folder"), "");
    for (int i = 0; i < 5; ++i)
        installed.insert(QStringLiteral("plugins/outdated/wz_original/part%1.py").arg(i), "outdated\n");
    deletedFolders << QStringLiteral("plugins/outdated");

    folders << QStringLiteral("autoload") << QStringLiteral("sub/log");
}

void Fixture::AddProgram(const QString &path, int oldSize, int newSize)
{
    installed.insert(path, Content(path, "old", oldSize));
    packaged.insert(path, Content(path, "new", newSize));
}

// The installed copy and its reference copy came from the last package; the
// customer may have changed the installed one since.
void Fixture::AddConfiguration(const QString &path, bool changedByCustomer, int oldSize, int newSize)
{
    installed.insert(path, Content(path, changedByCustomer ? "customer" : "old", oldSize));
    installed.insert(ReferencePathOf(path), Content(path, "old", oldSize));
    packaged.insert(path, Content(path, "new", newSize));
    if (changedByCustomer)
        customerFiles << path;
}

// What a run may leave besides the installation: ".upd" copies, the
// write-test dummies (a dated line more each run) and the dated summary.
bool IsRunArtefact(const QString &path)
{
    static const QRegularExpression artefact(QStringLiteral(
        "\\.upd|^bin/win64/setupRenameTest\\.exe|^bin/lx64/setupRenameTest|^UpdateInfo_[^/]*\\.htm$"));
    return artefact.match(path).hasMatch();
}

TreeSnapshot WithoutRunArtefacts(TreeSnapshot snapshot)
{
    for (auto it = snapshot.begin(); it != snapshot.end();)
        it = IsRunArtefact(it.key()) ? snapshot.erase(it) : it + 1;
    return snapshot;
}

// Where a run is killed: after the first output line that begins with
// `line`, or, once that line was printed, at the first moment the watched file
// is in the named state; or by itself just before a system call.
struct KillPoint
{
    enum Kind { AfterLine, WhileCopying, WhenCopied, WhenNotWhole, BeforeCall };
    Kind kind;
    QString line;
    QString file;  // relative to the root
    // WhileCopying: a file of that name below this size; WhenCopied: the size
    // reached; WhenNotWhole: the file's whole size.
    int size = 0;
    SyscallFault call;
    bool mustStop = false;  // a call that every run makes: a run that ends without it fails
};

KillPoint BeforeCall(const QString &call, const QString &name, int at, bool mustStop = false)
{
    KillPoint point{KillPoint::BeforeCall, {}, {}, 0, {}, mustStop};
    point.call.call = call;
    point.call.name = name;
    point.call.at = at;
    return point;
}

// What a kill left in the root.
struct KilledState
{
    TreeSnapshot tree;
    QByteArray linuxScript;
    QByteArray batchScript;
    QByteArray keptLinuxRootSetting;
};

KilledState StateOf(const QString &root)
{
    return {SnapshotTree(root), ReadTestFile(root + QLatin1Char('/') + kLinuxScript),
            ReadTestFile(root + QLatin1Char('/') + kBatchScript),
            ReadTestFile(root + QLatin1Char('/') + kKeptLinuxRootSetting)};
}

struct Scenario
{
    QString name;
    KillPoint point;
    SyscallFault secondKill;  // of the run after the first kill; none: that run goes to the end
    QString root;
    bool rootFromEnvironment = false;  // every run without -wzRoot: WZ_ROOT names the root
    std::unique_ptr<QProcess> process;
    bool linePrinted = false;
    bool killed = false;
    std::vector<KilledState> kills;
    int rerunExitCode = -1;
    QByteArray rerunOutput;
    TreeSnapshot afterRerun;
};

// One package and the roots it updates: an uninterrupted run and the killed ones.
struct RunGroup
{
    RunGroup(bool withBigFiles, bool freshInstallation)
        : fixture(withBigFiles)
        , fresh(freshInstallation)
    {
    }

    SetupProgram program;
    Fixture fixture;
    bool fresh;  // a fresh installation, which empties the installed root first
    std::vector<Scenario> scenarios;
    QString referenceRoot;
    std::unique_ptr<QProcess> reference;
    TreeSnapshot expected;     // the uninterrupted run, without its artefacts
    QByteArray expectedBatch;  // its control script, which holds its root
};

// The name under which a file's copy is written before it takes its place.
QString TemporaryCopyName(const QString &fileName)
{
    const QByteArray name = fileName.toUtf8();
    return QStringLiteral(".wzcopy~%1").arg(Crc32(name.constData(), std::uint64_t(name.size())), 8, 16,
                                            QLatin1Char('0'));
}

// Any file whose name begins with the watched file's name, or is the name of
// its copy before it takes its place, and is smaller than the given size: the
// file itself or a copy of it under another name. Read with the plain calls:
// the poll must be fast to land inside a copy.
bool IsBeingCopied(const QString &root, const KillPoint &point)
{
    const QFileInfo watched(root + QLatin1Char('/') + point.file);
    const QByteArray name = QFile::encodeName(watched.fileName());
    const QByteArray copyName = QFile::encodeName(TemporaryCopyName(watched.fileName()));
    DIR *folder = ::opendir(QFile::encodeName(watched.path()).constData());
    if (!folder)
        return false;
    bool copying = false;
    while (const dirent *entry = ::readdir(folder)) {
        struct stat info;
        if ((std::strncmp(entry->d_name, name.constData(), size_t(name.size())) == 0 || copyName == entry->d_name)
            && ::fstatat(::dirfd(folder), entry->d_name, &info, 0) == 0 && info.st_size > 0
            && info.st_size < point.size) {
            copying = true;
            break;
        }
    }
    ::closedir(folder);
    return copying;
}

bool IsCopied(const QString &root, const KillPoint &point)
{
    const QFileInfo watched(root + QLatin1Char('/') + point.file);
    return watched.size() == point.size && watched.lastModified() == kPackageTime;
}

bool IsNotWhole(const QString &root, const KillPoint &point)
{
    const QFileInfo watched(root + QLatin1Char('/') + point.file);
    return !watched.exists() || watched.size() != point.size;
}

bool ReachedFileState(const Scenario &scenario)
{
    switch (scenario.point.kind) {
    case KillPoint::AfterLine:
        return true;
    case KillPoint::WhileCopying:
        return IsBeingCopied(scenario.root, scenario.point);
    case KillPoint::WhenCopied:
        return IsCopied(scenario.root, scenario.point);
    case KillPoint::WhenNotWhole:
        return IsNotWhole(scenario.root, scenario.point);
    case KillPoint::BeforeCall:
        break;
    }
    return false;
}

// Program files that the update replaces: present at every moment.
QStringList ReplacedPrograms(const Fixture &fixture)
{
    static const QRegularExpression program(QStringLiteral("^(bin|plugins64)/.*(?<!\\.py)(?<!\\.txt)$"));
    QStringList programs;
    for (const QString &path : fixture.installed.keys()) {
        if (fixture.packaged.contains(path) && program.match(path).hasMatch())
            programs << path;
    }
    return programs;
}

// A fresh installation empties the root, the customer's files and the program
// files too; the Linux root setting must stay in the root all the while.
QStringList FreshInstallationKillFaults(const KilledState &kill)
{
    QStringList faults;
    if (!kill.linuxScript.contains(kLinuxRootSetting) && !kill.keptLinuxRootSetting.contains(kLinuxRootSetting))
        faults << QLatin1String("(d) Linux root setting lost by a kill: ") + QString::fromLatin1(kill.linuxScript);
    if (kill.batchScript.contains(kEmptyBatchRoot))
        faults << QLatin1String("(d) batch root emptied by a kill");
    return faults;
}

// What a kill must never leave: (a) a customer's file altered or lost, (c) a
// half-written file, (d) a control script without its root settings, (e) a
// program file missing at its name.
QStringList KillFaults(const RunGroup &group, const TreeSnapshot &expected, const KilledState &kill)
{
    const Fixture &fixture = group.fixture;
    QStringList faults;
    // (c) Every installed file holds a whole version: the old one, the
    // package's, or what the uninterrupted run left.
    for (auto it = kill.tree.cbegin(); it != kill.tree.cend(); ++it) {
        const QString &path = it.key();
        QStringList whole;
        if (fixture.installed.contains(path))
            whole << Hash(fixture.installed.value(path));
        if (fixture.packaged.contains(path) && path != kLinuxScript && path != kBatchScript)
            whole << Hash(fixture.packaged.value(path));
        if (expected.contains(path))
            whole << expected.value(path);
        if (!whole.isEmpty() && !whole.contains(it.value()))
            faults << QLatin1String("(c) half-written after a kill: ") + path;
    }
    if (group.fresh)
        return faults + FreshInstallationKillFaults(kill);

    // (a) A customer's file is never altered, and never lost: when it is not
    // in its place, its content is still somewhere in the root.
    for (const QString &path : fixture.customerFiles) {
        const QString customer = Hash(fixture.installed.value(path));
        if (kill.tree.contains(path) && kill.tree.value(path) != customer)
            faults << QLatin1String("(a) altered by a kill: ") + path;
        if (!kill.tree.values().contains(customer))
            faults << QLatin1String("(a) lost by a kill: ") + path;
    }

    // (d) The scripts hold the old settings or the new text with them filled.
    if (!kill.linuxScript.contains(kLinuxRootSetting))
        faults << QLatin1String("(d) Linux root setting lost by a kill: ") + QString::fromLatin1(kill.linuxScript);
    if (kill.batchScript.contains(kEmptyBatchRoot))
        faults << QLatin1String("(d) batch root emptied by a kill");

    // (e) A program file may be renamed aside, but never leaves its name empty.
    for (const QString &path : ReplacedPrograms(fixture)) {
        if (!kill.tree.contains(path))
            faults << QLatin1String("(e) missing after a kill: ") + path;
    }
    return faults;
}

// Returns once one of the runs prints or ends, a watched folder changes, or
// after timeoutMs.
void WaitForChange(const std::vector<Scenario *> &scenarios, const FolderChanges &changes, int timeoutMs)
{
    QEventLoop loop;
    for (const Scenario *scenario : scenarios) {
        QObject::connect(scenario->process.get(), &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(scenario->process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                         &loop, &QEventLoop::quit);
    }
    changes.QuitOnChange(loop);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    changes.Drain();
}

} // namespace

class TestInterrupted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedUpdateCompletesOnRerun_data();
    void killedUpdateCompletesOnRerun();
    void killedBeforeSystemCall_data();
    void killedBeforeSystemCall();
    void killedFreshInstallationKeepsRootSetting_data();
    void killedFreshInstallationKeepsRootSetting();

private:
    QString Path(const QString &relative) const { return m_sandbox.Path(relative); }
    void PrepareGroup(RunGroup &group, const QString &folder);
    void WritePackage(const RunGroup &group, const QString &folder);
    void WriteInstallation(const Fixture &fixture, const QString &root);
    std::unique_ptr<QProcess> StartUpdate(const RunGroup &group, const QString &root,
                                          const SyscallFault &fault = SyscallFault(), bool rootFromEnvironment = false);
    void AddScenario(RunGroup &group, const QString &name, const KillPoint &point);
    void AddTimedScenarios();
    void AddSystemCallScenarios(int changingCalls);
    void AddFreshInstallationScenarios(int changingCalls);
    int CountChangingCalls(RunGroup &group);
    void KillAtPoints(const FolderChanges &changes);
    void RetryMissedKills(FolderChanges &changes);
    void WatchFolders(FolderChanges &changes);
    void RecordKillAndRerun(RunGroup &group);
    void RerunAfterSecondKill(RunGroup &group);
    void FinishReference(RunGroup &group);
    void TestRows(const RunGroup &group);
    void CheckScenario(const RunGroup &group, int index);
    TreeSnapshot ExpectedFor(const RunGroup &group, const Scenario &scenario) const;

    ProgramSandbox m_sandbox;
    RunGroup m_timed{true, false};
    RunGroup m_syscall{false, false};
    RunGroup m_fresh{false, true};
};

void TestInterrupted::WritePackage(const RunGroup &group, const QString &folder)
{
    const Fixture &fixture = group.fixture;
    PackageBuilder package(Path(folder));
    package.SetKey(QStringLiteral("Update"), group.fresh ? QStringLiteral("0") : QStringLiteral("1"));
    // Not "9.": that would clear "sub\cfg_user" as a whole.
    package.SetKey(QStringLiteral("thisVersionFrom"), QStringLiteral("8.9+"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    for (const QString &path : fixture.folders)
        package.AddFolder(path);
    // The big files lie in the middle of the list, so that the copy step is
    // well under way when it reaches them.
    QStringList paths = fixture.packaged.keys();
    for (const QString &big : {kBigProgram, kBigConfig}) {
        paths.removeOne(big);
        paths.insert(paths.size() / 2, big);
    }
    for (const QString &path : paths)
        package.AddFile(path, fixture.packaged.value(path));
    for (const QString &path : fixture.deleted)
        package.AddDelete(path);
    for (const QString &path : fixture.deletedFolders)
        package.AddDelete(path, true);
    QVERIFY(package.Write());
    for (const QString &big : {kBigProgram, kBigConfig}) {
        QFile file(Path(folder + QLatin1String("/files/")) + big);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(kPackageTime, QFileDevice::FileModificationTime));
    }
}

void TestInterrupted::WriteInstallation(const Fixture &fixture, const QString &root)
{
    for (auto it = fixture.installed.cbegin(); it != fixture.installed.cend(); ++it)
        QVERIFY(WriteTestFile(root + QLatin1Char('/') + it.key(), it.value()));
    QVERIFY(QDir().mkpath(root + QLatin1String("/autoload")));
}

// The root is also the installation that WZ_ROOT names, whose Linux root
// setting the run reads.
std::unique_ptr<QProcess> TestInterrupted::StartUpdate(const RunGroup &group, const QString &root,
                                                       const SyscallFault &fault, bool rootFromEnvironment)
{
    auto process = std::make_unique<QProcess>();
    const QStringList arguments =
        rootFromEnvironment ? QStringList{QStringLiteral("-console")} : SetupProgram::ConsoleArguments(root);
    group.program.Start(*process, arguments, root, fault);
    return process;
}

void TestInterrupted::AddScenario(RunGroup &group, const QString &name, const KillPoint &point)
{
    Scenario scenario;
    scenario.name = name;
    scenario.point = point;
    scenario.root = Path(QStringLiteral("root%1").arg(m_timed.scenarios.size() + m_syscall.scenarios.size()
                                                      + m_fresh.scenarios.size()));
    group.scenarios.push_back(std::move(scenario));
}

void TestInterrupted::AddTimedScenarios()
{
    RunGroup &group = m_timed;
    const QString renaming = QStringLiteral("Renaming Executables");
    const QString copying = QStringLiteral("Copying new files...");
    AddScenario(group, QStringLiteral("after line 1, renaming"), {KillPoint::AfterLine, renaming, {}, 0, {}});
    AddScenario(group, QStringLiteral("during the renaming passes"),
                {KillPoint::AfterLine, QStringLiteral("Renaming Executables (149/"), {}, 0, {}});
    AddScenario(group, QStringLiteral("while the big program is copied to be renamed"),
                {KillPoint::WhileCopying, renaming, kBigProgram, kBigProgramOldSize, {}});
    AddScenario(group, QStringLiteral("when a customer's file in a program folder is not whole"),
                {KillPoint::WhenNotWhole, renaming, kCustomerProgramFolderFile, kCustomerProgramFolderFileSize, {}});
    AddScenario(group, QStringLiteral("while clearing logs"),
                {KillPoint::AfterLine, QStringLiteral("Clear OLD log and all dump files"), {}, 0, {}});
    AddScenario(group, QStringLiteral("while removing files"),
                {KillPoint::AfterLine, QStringLiteral("Removing files..."), {}, 0, {}});
    AddScenario(group, QStringLiteral("while removing folders and pausing"),
                {KillPoint::AfterLine, QStringLiteral("Removing folders..."), {}, 0, {}});
    AddScenario(group, QStringLiteral("at the start of the copy step"), {KillPoint::AfterLine, copying, {}, 0, {}});
    AddScenario(group, QStringLiteral("while the big program is installed"),
                {KillPoint::WhileCopying, copying, kBigProgram, kBigProgramNewSize, {}});
    AddScenario(group, QStringLiteral("while a big reference copy is written"),
                {KillPoint::WhileCopying, copying, kBigConfigReference, kBigConfigNewSize, {}});
    AddScenario(group, QStringLiteral("when a big reference copy is complete"),
                {KillPoint::WhenCopied, copying, kBigConfigReference, kBigConfigNewSize, {}});
    AddScenario(group, QStringLiteral("while finishing"),
                {KillPoint::AfterLine, QStringLiteral("Set Executable rights"), {}, 0, {}});
}

// Named calls of the renaming, copy and finishing steps, then calls spread
// evenly over the whole run, some of them followed by a second kill.
void TestInterrupted::AddSystemCallScenarios(int changingCalls)
{
    struct NamedCall
    {
        const char *call;
        QString name;
        int at;
        const char *what;
        bool mustStop = false;
    };
    const QString client = QStringLiteral("wzClientconsole.exe");
    const QString shared = QStringLiteral("wzShared.dll");
    const QString linuxCopy = TemporaryCopyName(kLinuxScript);
    const QString batchCopy = TemporaryCopyName(kBatchScript);
    const QString config = QStringLiteral("cfg000.ini");
    const NamedCall calls[] = {
        {"rename", client, 1, "a program's copy beside it is put in place"},
        {"rename", client, 2, "the copy and the program exchange names"},
        {"rename", client, 3, "the program takes its .upd name"},
        {"rename", client, 4, "the program's package version takes its place"},
        {"rename", shared, 2, "the shared library is moved aside first"},
        {"rename", shared, 5, "the shared library is moved aside again"},
        {"write", linuxCopy, 1, "the Linux script's copy is written"},
        {"open", TemporaryCopyName(linuxCopy), 1, "the Linux script with its setting is begun beside its copy"},
        {"rename", linuxCopy, 1, "the Linux script with its setting replaces its copy"},
        {"rename", kLinuxScript, 1, "the Linux script's copy takes its place"},
        {"rename", batchCopy, 1, "the batch script with its root replaces its copy"},
        {"rename", kBatchScript, 1, "the batch script's copy takes its place"},
        {"rename", config, 1, "a configuration file's package version takes its place"},
        {"rename", config, 2, "its reference copy takes its place"},
        {"unlink", QString(), 1, "the first file is deleted"},
        {"mkdir", QString(), 1, "the first folder is created"},
        {"write", TemporaryCopyName(QStringLiteral("setup.cmd")), 1, "the restart command is handed to its stream",
         true},
        {"write", TemporaryCopyName(QStringLiteral("setup.cmd")), 2, "the restart command's stream is flushed", true},
        {"rename", QStringLiteral("setup.cmd"), 1, "the restart command takes its place"},
        {"rename", QStringLiteral("UpdateInfo_"), 1, "the summary takes its place"},
    };
    for (const NamedCall &call : calls) {
        const QString name = call.name.isEmpty() ? QString() : QLatin1Char(' ') + call.name;
        AddScenario(m_syscall,
                    QStringLiteral("%1 %2%3 (%4)").arg(QLatin1String(call.call)).arg(call.at).arg(name,
                                                                                             QLatin1String(call.what)),
                    BeforeCall(QLatin1String(call.call), call.name, call.at, call.mustStop));
    }

    constexpr int kSpreadPoints = 16;
    for (int i = 1; i <= kSpreadPoints; ++i) {
        const int at = changingCalls * i / (kSpreadPoints + 1);
        AddScenario(m_syscall, QStringLiteral("file-changing call %1 of %2").arg(at).arg(changingCalls),
                    BeforeCall(QStringLiteral("any"), QString(), at));
    }

    // Killed once more in the run after the kill, at another point of its own.
    constexpr int kTwiceKilled = 6;
    for (int i = 1; i <= kTwiceKilled; ++i) {
        const int first = changingCalls * (2 * i - 1) / (2 * kTwiceKilled);
        const int second = changingCalls * i / (kTwiceKilled + 1);
        AddScenario(m_syscall,
                    QStringLiteral("file-changing call %1, then call %2 of the next run").arg(first).arg(second),
                    BeforeCall(QStringLiteral("any"), QString(), first));
        m_syscall.scenarios.back().secondKill = BeforeCall(QStringLiteral("any"), QString(), second).call;
    }
}

// Named calls from the emptying of the root to the new Linux script in its
// place, then calls spread evenly over the whole run; every one of them comes.
void TestInterrupted::AddFreshInstallationScenarios(int changingCalls)
{
    const QString kept = kKeptLinuxRootSetting;
    const QString keptCopy = TemporaryCopyName(kept);
    const QString linuxCopy = TemporaryCopyName(kLinuxScript);
    struct NamedCall
    {
        const char *call;
        QString name;
        int at;
        const char *what;
    };
    const NamedCall calls[] = {
        {"open", keptCopy, 1, "the kept root setting is begun"},
        {"write", keptCopy, 1, "the kept root setting is written"},
        {"rename", keptCopy, 1, "the kept root setting takes its place"},
        {"any", QString(), 2, "the second file-changing call"},
        {"unlink", kLinuxScript, 1, "the old Linux script is deleted"},
        {"unlink", QString(), 2, "the emptying goes on"},
        {"rename", linuxCopy, 1, "the new Linux script with its setting replaces its copy"},
        {"rename", linuxCopy, 2, "the new Linux script takes its place"},
        {"unlink", kept, 1, "the kept root setting goes"},
    };
    for (const NamedCall &call : calls) {
        const QString name = call.name.isEmpty() ? QString() : QLatin1Char(' ') + call.name;
        AddScenario(m_fresh,
                    QStringLiteral("%1 %2%3 (%4)").arg(QLatin1String(call.call)).arg(call.at).arg(name,
                                                                                             QLatin1String(call.what)),
                    BeforeCall(QLatin1String(call.call), call.name, call.at, true));
    }
    constexpr int kSpreadPoints = 12;
    for (int i = 1; i <= kSpreadPoints; ++i) {
        const int at = changingCalls * i / (kSpreadPoints + 1);
        AddScenario(m_fresh, QStringLiteral("file-changing call %1 of %2").arg(at).arg(changingCalls),
                    BeforeCall(QStringLiteral("any"), QString(), at, true));
    }
    // The root that WZ_ROOT names, without -wzRoot: once its markers are gone
    // only the kept setting tells the next run where the root is.
    constexpr int kPointsWithoutOption = 4;
    for (int i = 1; i <= kPointsWithoutOption; ++i) {
        const int at = changingCalls * i / (kPointsWithoutOption + 1);
        AddScenario(m_fresh, QStringLiteral("file-changing call %1 of %2, without -wzRoot").arg(at).arg(changingCalls),
                    BeforeCall(QStringLiteral("any"), QString(), at, true));
        m_fresh.scenarios.back().rootFromEnvironment = true;
    }
    AddScenario(m_fresh, QStringLiteral("rename 1 %1 (the new Linux script is filled), without -wzRoot").arg(linuxCopy),
                BeforeCall(QStringLiteral("rename"), linuxCopy, 1, true));
    m_fresh.scenarios.back().rootFromEnvironment = true;
}

// The uninterrupted run of a system-call group, counting its file-changing calls.
int TestInterrupted::CountChangingCalls(RunGroup &group)
{
    SyscallFault counting;
    counting.call = QStringLiteral("any");
    counting.tally = group.referenceRoot + QLatin1String("-changing-calls");
    group.reference = StartUpdate(group, group.referenceRoot, counting);
    if (!group.reference->waitForFinished(kRunTimeoutMs))
        return 0;
    return ReadTestFile(counting.tally).trimmed().toInt();
}

// Reads every run's output as it comes and kills each at its point; a run
// stopped before a system call kills itself. Looks at a watched file whenever
// its folder changes, so that a kill lands inside a copy.
void TestInterrupted::KillAtPoints(const FolderChanges &changes)
{
    const QDeadlineTimer deadline(kRunTimeoutMs);
    for (;;) {
        std::vector<Scenario *> watched;
        for (RunGroup *group : {&m_timed, &m_syscall, &m_fresh}) {
            for (Scenario &scenario : group->scenarios) {
                QProcess &process = *scenario.process;
                if (scenario.killed || process.state() == QProcess::NotRunning
                    || scenario.point.kind == KillPoint::BeforeCall)
                    continue;
                while (!scenario.linePrinted && process.canReadLine())
                    scenario.linePrinted = process.readLine().startsWith(scenario.point.line.toLatin1());
                if (scenario.linePrinted && ReachedFileState(scenario)) {
                    process.kill();
                    scenario.killed = true;
                    continue;
                }
                watched.push_back(&scenario);
            }
        }
        if (watched.empty() || deadline.hasExpired())
            break;
        WaitForChange(watched, changes, int(deadline.remainingTime()));
    }
    for (RunGroup *group : {&m_timed, &m_syscall, &m_fresh}) {
        for (Scenario &scenario : group->scenarios) {
            scenario.process->waitForFinished(kRunTimeoutMs);
            if (scenario.point.kind == KillPoint::BeforeCall)
                scenario.killed = scenario.process->exitStatus() == QProcess::CrashExit;
        }
    }
}

// Timed rows whose run ended before their kill run again on a fresh root,
// with fewer runs beside them, until each was killed or had all its tries.
void TestInterrupted::RetryMissedKills(FolderChanges &changes)
{
    for (int tried = 1; tried < kTimedKillTries; ++tried) {
        std::vector<Scenario *> missed;
        for (Scenario &scenario : m_timed.scenarios) {
            if (!scenario.killed && scenario.point.kind != KillPoint::WhenNotWhole)
                missed.push_back(&scenario);
        }
        if (missed.empty())
            return;
        for (Scenario *scenario : missed) {
            QVERIFY(QDir(scenario->root).removeRecursively());
            WriteInstallation(m_timed.fixture, scenario->root);
        }
        // The new folders are watched before any run starts to change them.
        WatchFolders(changes);
        for (Scenario *scenario : missed) {
            scenario->linePrinted = false;
            scenario->process = StartUpdate(m_timed, scenario->root);
        }
        KillAtPoints(changes);
    }
}

// The folders of the files that kill points watch.
void TestInterrupted::WatchFolders(FolderChanges &changes)
{
    QVERIFY(changes.IsValid());
    for (const Scenario &scenario : m_timed.scenarios) {
        if (!scenario.point.file.isEmpty()) {
            const QString folder = QFileInfo(scenario.root + QLatin1Char('/') + scenario.point.file).path();
            QVERIFY2(changes.Watch(folder), qPrintable(folder));
        }
    }
}

// Records what the kill left and starts the next run: one killed again, or
// one that goes to the end.
void TestInterrupted::RecordKillAndRerun(RunGroup &group)
{
    for (Scenario &scenario : group.scenarios) {
        scenario.kills.push_back(StateOf(scenario.root));
        const bool killAgain = scenario.kills.size() == 1 && !scenario.secondKill.IsNone();
        scenario.process = StartUpdate(group, scenario.root, killAgain ? scenario.secondKill : SyscallFault(),
                                       scenario.rootFromEnvironment);
    }
}

// A second run that ended before its kill point is the run to the end.
void TestInterrupted::RerunAfterSecondKill(RunGroup &group)
{
    for (Scenario &scenario : group.scenarios) {
        if (scenario.secondKill.IsNone())
            continue;
        scenario.process->waitForFinished(kRunTimeoutMs);
        if (scenario.process->exitStatus() != QProcess::CrashExit)
            continue;
        scenario.kills.push_back(StateOf(scenario.root));
        scenario.process = StartUpdate(group, scenario.root, SyscallFault(), scenario.rootFromEnvironment);
    }
}

void TestInterrupted::FinishReference(RunGroup &group)
{
    for (Scenario &scenario : group.scenarios) {
        QProcess &process = *scenario.process;
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(kRunTimeoutMs);
        if (ended && process.exitStatus() == QProcess::NormalExit)
            scenario.rerunExitCode = process.exitCode();
        scenario.rerunOutput = process.readAllStandardOutput();
        scenario.afterRerun = SnapshotTree(scenario.root);
    }
    QVERIFY(group.reference->state() == QProcess::NotRunning || group.reference->waitForFinished(kRunTimeoutMs));
    const QByteArray output = group.reference->readAllStandardOutput();
    QVERIFY2(group.reference->exitStatus() == QProcess::NormalExit && group.reference->exitCode() == 0,
             output.constData());
    group.expected = WithoutRunArtefacts(SnapshotTree(group.referenceRoot));
    group.expectedBatch = ReadTestFile(group.referenceRoot + QLatin1Char('/') + kBatchScript);
}

void TestInterrupted::PrepareGroup(RunGroup &group, const QString &folder)
{
    group.program = m_sandbox.CopyProgram(folder);
    QVERIFY2(!group.program.IsNull(), "the built wzSetup program could not be copied");
    WritePackage(group, folder);
    group.referenceRoot = Path(folder + QLatin1String("-reference"));
    WriteInstallation(group.fixture, group.referenceRoot);
}

void TestInterrupted::initTestCase()
{
    QVERIFY(m_sandbox.IsValid());
    PrepareGroup(m_timed, QStringLiteral("pkg"));
    PrepareGroup(m_syscall, QStringLiteral("pkg-small"));
    PrepareGroup(m_fresh, QStringLiteral("pkg-fresh"));
    const int changingCalls = CountChangingCalls(m_syscall);
    const int freshChangingCalls = CountChangingCalls(m_fresh);
    QVERIFY2(changingCalls > 0 && freshChangingCalls > 0,
             "the uninterrupted runs' file-changing calls could not be counted");

    AddTimedScenarios();
    AddSystemCallScenarios(changingCalls);
    AddFreshInstallationScenarios(freshChangingCalls);
    for (RunGroup *group : {&m_timed, &m_syscall, &m_fresh}) {
        for (const Scenario &scenario : group->scenarios)
            WriteInstallation(group->fixture, scenario.root);
    }
    WriteInstallation(m_timed.fixture, m_timed.referenceRoot);

    FolderChanges changes;
    WatchFolders(changes);
    // The uninterrupted run goes alongside the killed ones.
    m_timed.reference = StartUpdate(m_timed, m_timed.referenceRoot);
    for (RunGroup *group : {&m_timed, &m_syscall, &m_fresh}) {
        for (Scenario &scenario : group->scenarios)
            scenario.process = StartUpdate(*group, scenario.root, scenario.point.call, scenario.rootFromEnvironment);
    }
    KillAtPoints(changes);
    RetryMissedKills(changes);
    RecordKillAndRerun(m_timed);
    RecordKillAndRerun(m_syscall);
    RecordKillAndRerun(m_fresh);
    RerunAfterSecondKill(m_syscall);
    FinishReference(m_timed);
    FinishReference(m_syscall);
    FinishReference(m_fresh);
}

// The uninterrupted run's root, with the root text of the batch script's
// placeholder that of the scenario's root: the root as given, or as WZ_ROOT
// names it, with its separator.
TreeSnapshot TestInterrupted::ExpectedFor(const RunGroup &group, const Scenario &scenario) const
{
    TreeSnapshot expected = group.expected;
    const QString root = scenario.rootFromEnvironment ? WindowsFolder(scenario.root) : WindowsPath(scenario.root);
    const QByteArray batch =
        QByteArray(group.expectedBatch).replace(WindowsPath(group.referenceRoot).toLatin1(), root.toLatin1());
    expected.insert(kBatchScript, Hash(batch));
    return expected;
}

void TestInterrupted::TestRows(const RunGroup &group)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(group.scenarios.size()); ++i)
        QTest::newRow(qPrintable(group.scenarios[std::size_t(i)].name)) << i;
}

void TestInterrupted::killedUpdateCompletesOnRerun_data()
{
    TestRows(m_timed);
}

void TestInterrupted::killedUpdateCompletesOnRerun()
{
    QFETCH(int, index);
    CheckScenario(m_timed, index);
}

void TestInterrupted::killedBeforeSystemCall_data()
{
    TestRows(m_syscall);
}

void TestInterrupted::killedBeforeSystemCall()
{
    QFETCH(int, index);
    CheckScenario(m_syscall, index);
}

void TestInterrupted::killedFreshInstallationKeepsRootSetting_data()
{
    TestRows(m_fresh);
}

void TestInterrupted::killedFreshInstallationKeepsRootSetting()
{
    QFETCH(int, index);
    CheckScenario(m_fresh, index);
}

void TestInterrupted::CheckScenario(const RunGroup &group, int index)
{
    const Scenario &scenario = group.scenarios[std::size_t(index)];
    const Fixture &fixture = group.fixture;
    const TreeSnapshot expected = ExpectedFor(group, scenario);
    QStringList faults;
    if (!scenario.killed && scenario.point.mustStop)
        faults << QLatin1String("the first run ended without the call it was to be killed at");
    // A file that stays whole throughout is what a WhenNotWhole point watches for.
    const KillPoint::Kind kind = scenario.point.kind;
    if (!scenario.killed && kind != KillPoint::BeforeCall && kind != KillPoint::WhenNotWhole)
        faults << QStringLiteral("each of its %1 runs ended before the test could kill it").arg(kTimedKillTries);

    for (const KilledState &kill : scenario.kills)
        faults << KillFaults(group, expected, kill);
    // A customer's file is kept by the run to the end.
    for (const QString &path : group.fresh ? QStringList() : fixture.customerFiles) {
        if (scenario.afterRerun.value(path) != Hash(fixture.installed.value(path)))
            faults << QLatin1String("(a) not kept by the last run: ") + path;
    }

    if (scenario.rerunExitCode != 0 || !scenario.rerunOutput.endsWith("\nInstallation Done.\n"))
        faults << QLatin1String("last run failed: ") + QString::fromLatin1(scenario.rerunOutput);
    if (scenario.rerunOutput.contains("Not updated: render_apps\\_config\\cfg000.ini"))
        faults << QLatin1String("last run took the package's version for the customer's");

    // (b) The same root as after an uninterrupted run.
    for (const QString &difference : Differences(WithoutRunArtefacts(scenario.afterRerun), expected))
        faults << QLatin1String("(b) after the last run: ") + difference;

    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    if (!scenario.killed && kind == KillPoint::BeforeCall)
        QSKIP("the first run ended without reaching its kill point");
    if (!scenario.secondKill.IsNone() && scenario.kills.size() < 2)
        QSKIP("the second run ended without reaching its kill point");
}

QTEST_GUILESS_MAIN(TestInterrupted)
#include "tst_interrupted.moc"
