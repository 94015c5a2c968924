// A console update killed with SIGKILL at points spread over every step, then
// run again to the end. Guarantees: (a) a file the customer changed is never
// altered or lost, (b) after the second run the root equals that of an
// uninterrupted run (".upd" copies, logs and time stamps aside), (c) no
// installed file is ever left half-written.
//
// The runs take seconds each (the delete step alone pauses 2000 ms), so all of
// them run at once, each in a root of its own, in initTestCase; the rows of
// the test function then check what each one left.

#include "support/packagebuilder.h"
#include "support/programsandbox.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kMiB = 1048576;
constexpr int kRunTimeoutMs = 180000;
const QDateTime kPackageTime = QDateTime::fromSecsSinceEpoch(1500000000);

// The big files, so that a kill can land inside their copies.
const QString kBigProgram = QStringLiteral("bin/win64/render.dll");
const QString kBigConfig = QStringLiteral("render_apps/_config/scene_defaults.ini");
const QString kBigConfigReference = QStringLiteral("render_apps/_config/wz_original/scene_defaults.ini");
const QString kBatchScript = QStringLiteral("win__wzControl.bat");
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

    Fixture();
    void AddProgram(const QString &path, int oldSize = 0, int newSize = 0);
    void AddConfiguration(const QString &path, bool changedByCustomer, int oldSize = 0, int newSize = 0);
};

Fixture::Fixture()
{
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
    AddProgram(kBigProgram, kBigProgramOldSize, kBigProgramNewSize);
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
    AddConfiguration(kBigConfig, false, kBigConfigOldSize, kBigConfigNewSize);
    AddConfiguration(kCustomerProgramFolderFile, true, kCustomerProgramFolderFileSize);
    // Changed by definition: an in-house file without reference copy.
    installed.insert(QStringLiteral("render_apps/_config/studio_inhouse.ini"), "customer settings\n");
    packaged.insert(QStringLiteral("render_apps/_config/studio_inhouse.ini"), "package settings\n");
    customerFiles << QStringLiteral("render_apps/_config/studio_inhouse.ini");
    packaged.insert(QStringLiteral("render_apps/_config/newcfg.ini"), "new configuration\n");

    // The root placeholders are filled in after the copy.
    installed.insert(kBatchScript, "@echo off\r\nset \"WZ_ROOT=\\\\old\\farm\\\"\r\n");
    packaged.insert(kBatchScript, "@echo off\r\nset \"WZ_ROOT=\"\r\nrem 9.1.1\r\n");
    installed.insert(QStringLiteral("lx__wzControl.sh"), "#!/bin/csh\nsetenv WZ_ROOT \"/mnt/farm\"\n");
    packaged.insert(QStringLiteral("lx__wzControl.sh"), "#!/bin/csh\nsetenv WZ_ROOT \"\"\n# 9.1.1\n");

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

QStringList Differences(const TreeSnapshot &actual, const TreeSnapshot &expected)
{
    QStringList differences;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            differences << QLatin1String("missing ") + it.key();
        else if (actual.value(it.key()) != it.value())
            differences << QLatin1String("other content ") + it.key();
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            differences << QLatin1String("extra ") + it.key();
    }
    return differences;
}

// Where a run is killed: after the first output line that begins with
// `line`, or, once that line was printed, at the first moment the watched file
// is in the named state.
struct KillPoint
{
    enum Kind { AfterLine, WhileCopying, WhenCopied, WhenNotWhole };
    Kind kind;
    QString line;
    QString file;  // relative to the root
    // WhileCopying: a file of that name below this size; WhenCopied: the size
    // reached; WhenNotWhole: the file's whole size.
    int size = 0;
};

struct Scenario
{
    QString name;
    KillPoint point;
    QString root;
    std::unique_ptr<QProcess> process;
    bool linePrinted = false;
    bool killed = false;
    TreeSnapshot afterKill;
    int rerunExitCode = -1;
    QByteArray rerunOutput;
    TreeSnapshot afterRerun;
};

// Any file whose name begins with the watched file's name and is smaller
// than the given size: the file itself or a copy of it under another name.
// Read with the plain calls: the poll must be fast to land inside a copy.
bool IsBeingCopied(const QString &root, const KillPoint &point)
{
    const QFileInfo watched(root + QLatin1Char('/') + point.file);
    const QByteArray name = QFile::encodeName(watched.fileName());
    DIR *folder = ::opendir(QFile::encodeName(watched.path()).constData());
    if (!folder)
        return false;
    bool copying = false;
    while (const dirent *entry = ::readdir(folder)) {
        struct stat info;
        if (std::strncmp(entry->d_name, name.constData(), size_t(name.size())) == 0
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
    }
    return false;
}

} // namespace

class TestInterrupted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedUpdateCompletesOnRerun_data();
    void killedUpdateCompletesOnRerun();

private:
    QString Path(const QString &relative) const { return m_sandbox.Path(relative); }
    void WritePackage();
    void WriteInstallation(const QString &root);
    std::unique_ptr<QProcess> StartUpdate(const QString &root);
    void KillAtPoints();
    void AddScenario(const QString &name, const KillPoint &point);
    TreeSnapshot ExpectedFor(const QString &root) const;

    ProgramSandbox m_sandbox;
    SetupProgram m_program;
    Fixture m_fixture;
    std::vector<Scenario> m_scenarios;
    QString m_referenceRoot;
    TreeSnapshot m_expected;  // an uninterrupted run, without its artefacts
    QByteArray m_expectedBatch;  // its control script, which holds its root
};

void TestInterrupted::WritePackage()
{
    PackageBuilder package(Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), QStringLiteral("1"));
    // Not "9.": that would clear "sub\cfg_user" as a whole.
    package.SetKey(QStringLiteral("thisVersionFrom"), QStringLiteral("8.9+"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    for (const QString &folder : m_fixture.folders)
        package.AddFolder(folder);
    // The big files lie in the middle of the list, so that the copy step is
    // well under way when it reaches them.
    QStringList paths = m_fixture.packaged.keys();
    for (const QString &big : {kBigProgram, kBigConfig}) {
        paths.removeOne(big);
        paths.insert(paths.size() / 2, big);
    }
    for (const QString &path : paths)
        package.AddFile(path, m_fixture.packaged.value(path));
    for (const QString &path : m_fixture.deleted)
        package.AddDelete(path);
    for (const QString &path : m_fixture.deletedFolders)
        package.AddDelete(path, true);
    QVERIFY(package.Write());
    for (const QString &big : {kBigProgram, kBigConfig}) {
        QFile file(Path(QStringLiteral("pkg/files/")) + big);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(kPackageTime, QFileDevice::FileModificationTime));
    }
}

void TestInterrupted::WriteInstallation(const QString &root)
{
    for (auto it = m_fixture.installed.cbegin(); it != m_fixture.installed.cend(); ++it)
        QVERIFY(WriteTestFile(root + QLatin1Char('/') + it.key(), it.value()));
    QVERIFY(QDir().mkpath(root + QLatin1String("/autoload")));
}

std::unique_ptr<QProcess> TestInterrupted::StartUpdate(const QString &root)
{
    auto process = std::make_unique<QProcess>();
    m_program.Start(*process, SetupProgram::ConsoleArguments(root));
    return process;
}

void TestInterrupted::AddScenario(const QString &name, const KillPoint &point)
{
    Scenario scenario;
    scenario.name = name;
    scenario.point = point;
    scenario.root = Path(QStringLiteral("root%1").arg(m_scenarios.size()));
    m_scenarios.push_back(std::move(scenario));
}

// Reads every run's output as it comes and kills each at its point.
void TestInterrupted::KillAtPoints()
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool running = false;
        for (Scenario &scenario : m_scenarios) {
            QProcess &process = *scenario.process;
            if (scenario.killed || process.state() == QProcess::NotRunning)
                continue;
            running = true;
            process.waitForReadyRead(0);
            while (!scenario.linePrinted && process.canReadLine())
                scenario.linePrinted = process.readLine().startsWith(scenario.point.line.toLatin1());
            if (scenario.linePrinted && ReachedFileState(scenario)) {
                process.kill();
                scenario.killed = true;
            }
        }
        if (!running || timer.elapsed() > kRunTimeoutMs)
            break;
    }
    for (Scenario &scenario : m_scenarios)
        scenario.process->waitForFinished(kRunTimeoutMs);
}

void TestInterrupted::initTestCase()
{
    QVERIFY(m_sandbox.IsValid());
    m_program = m_sandbox.CopyProgram(QStringLiteral("pkg"));
    QVERIFY2(!m_program.IsNull(), "the built wzSetup program could not be copied");
    WritePackage();

    const QString renaming = QStringLiteral("Renaming Executables");
    const QString copying = QStringLiteral("Copying new files...");
    AddScenario(QStringLiteral("after line 1, renaming"), {KillPoint::AfterLine, renaming, {}, 0});
    AddScenario(QStringLiteral("during the renaming passes"),
                {KillPoint::AfterLine, QStringLiteral("Renaming Executables (149/"), {}, 0});
    AddScenario(QStringLiteral("while the big program is copied to be renamed"),
                {KillPoint::WhileCopying, renaming, kBigProgram, kBigProgramOldSize});
    AddScenario(QStringLiteral("when a customer's file in a program folder is not whole"),
                {KillPoint::WhenNotWhole, renaming, kCustomerProgramFolderFile, kCustomerProgramFolderFileSize});
    AddScenario(QStringLiteral("while clearing logs"),
                {KillPoint::AfterLine, QStringLiteral("Clear OLD log and all dump files"), {}, 0});
    AddScenario(QStringLiteral("while removing files"),
                {KillPoint::AfterLine, QStringLiteral("Removing files..."), {}, 0});
    AddScenario(QStringLiteral("while removing folders and pausing"),
                {KillPoint::AfterLine, QStringLiteral("Removing folders..."), {}, 0});
    AddScenario(QStringLiteral("at the start of the copy step"), {KillPoint::AfterLine, copying, {}, 0});
    AddScenario(QStringLiteral("while the big program is installed"),
                {KillPoint::WhileCopying, copying, kBigProgram, kBigProgramNewSize});
    AddScenario(QStringLiteral("while a big reference copy is written"),
                {KillPoint::WhileCopying, copying, kBigConfigReference, kBigConfigNewSize});
    AddScenario(QStringLiteral("when a big reference copy is complete"),
                {KillPoint::WhenCopied, copying, kBigConfigReference, kBigConfigNewSize});
    AddScenario(QStringLiteral("while finishing"), {KillPoint::AfterLine, QStringLiteral("Set Executable rights"), {}, 0});

    m_referenceRoot = Path(QStringLiteral("reference"));
    WriteInstallation(m_referenceRoot);
    for (const Scenario &scenario : m_scenarios)
        WriteInstallation(scenario.root);

    // The uninterrupted run goes alongside the killed ones.
    const std::unique_ptr<QProcess> reference = StartUpdate(m_referenceRoot);
    for (Scenario &scenario : m_scenarios)
        scenario.process = StartUpdate(scenario.root);
    KillAtPoints();

    for (Scenario &scenario : m_scenarios) {
        scenario.afterKill = SnapshotTree(scenario.root);
        scenario.process = StartUpdate(scenario.root);
    }
    for (Scenario &scenario : m_scenarios) {
        QProcess &process = *scenario.process;
        if (process.waitForFinished(kRunTimeoutMs) && process.exitStatus() == QProcess::NormalExit)
            scenario.rerunExitCode = process.exitCode();
        scenario.rerunOutput = process.readAllStandardOutput();
        scenario.afterRerun = SnapshotTree(scenario.root);
    }

    QVERIFY(reference->waitForFinished(kRunTimeoutMs));
    const QByteArray output = reference->readAllStandardOutput();
    QVERIFY2(reference->exitStatus() == QProcess::NormalExit && reference->exitCode() == 0, output.constData());
    m_expected = WithoutRunArtefacts(SnapshotTree(m_referenceRoot));
    m_expectedBatch = ReadTestFile(m_referenceRoot + QLatin1Char('/') + kBatchScript);
}

// The uninterrupted run's root, with the root text of the batch script's
// placeholder that of the given root.
TreeSnapshot TestInterrupted::ExpectedFor(const QString &root) const
{
    TreeSnapshot expected = m_expected;
    const QByteArray batch =
        QByteArray(m_expectedBatch).replace(WindowsPath(m_referenceRoot).toLatin1(), WindowsPath(root).toLatin1());
    expected.insert(kBatchScript, Hash(batch));
    return expected;
}

void TestInterrupted::killedUpdateCompletesOnRerun_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(m_scenarios.size()); ++i)
        QTest::newRow(qPrintable(m_scenarios[i].name)) << i;
}

void TestInterrupted::killedUpdateCompletesOnRerun()
{
    QFETCH(int, index);
    const Scenario &scenario = m_scenarios[index];
    // A point that never comes (a file that is always whole) leaves a complete first run.
    if (!scenario.killed)
        qInfo("the first run ended without reaching its kill point");
    const TreeSnapshot expected = ExpectedFor(scenario.root);
    QStringList faults;

    // (c) Every installed file holds a whole version: the old one, the
    // package's, or what the uninterrupted run left.
    for (auto it = scenario.afterKill.cbegin(); it != scenario.afterKill.cend(); ++it) {
        const QString &path = it.key();
        QStringList whole;
        if (m_fixture.installed.contains(path))
            whole << Hash(m_fixture.installed.value(path));
        if (m_fixture.packaged.contains(path))
            whole << Hash(m_fixture.packaged.value(path));
        if (expected.contains(path))
            whole << expected.value(path);
        if (!whole.isEmpty() && !whole.contains(it.value()))
            faults << QLatin1String("(c) half-written after the kill: ") + path;
    }

    // (a) A customer's file is never altered, and never lost: when it is not
    // in its place, its content is still somewhere in the root.
    for (const QString &path : m_fixture.customerFiles) {
        const QString customer = Hash(m_fixture.installed.value(path));
        if (scenario.afterKill.contains(path) && scenario.afterKill.value(path) != customer)
            faults << QLatin1String("(a) altered by the kill: ") + path;
        if (!scenario.afterKill.values().contains(customer))
            faults << QLatin1String("(a) lost by the kill: ") + path;
        if (scenario.afterRerun.value(path) != customer)
            faults << QLatin1String("(a) not kept by the second run: ") + path;
    }

    if (scenario.rerunExitCode != 0 || !scenario.rerunOutput.endsWith("\nInstallation Done.\n"))
        faults << QLatin1String("second run failed: ") + QString::fromLatin1(scenario.rerunOutput);

    // (b) The same root as after an uninterrupted run.
    for (const QString &difference : Differences(WithoutRunArtefacts(scenario.afterRerun), expected))
        faults << QLatin1String("(b) after the second run: ") + difference;

    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
}

QTEST_GUILESS_MAIN(TestInterrupted)
#include "tst_interrupted.moc"
