/*
 * Runs a copy of the built wzSetup program as a child process inside a ProgramSandbox, with its
 * package in "pkg" and the installation root in "root", and checks the console road: the exact
 * text printed, the exit code and the files left behind. init gives every case a new sandbox and
 * program copy. FreshPackage or UpdatePackage then writes the package the case needs, and
 * InstalledFixture lays down a 9.1.0 installation for updates to work on. Expected output is
 * assembled from the shared text constants, with WithoutTimeStamp masking the summary's time.
 * Refused runs must exit with 255 and leave a tree snapshot unchanged, and the last case checks
 * that without -console a window opens instead.
 */
#include "support/packagebuilder.h"
#include "support/processlines.h"
#include "support/programsandbox.h"
#include "support/scopedvariable.h"
#include "support/treesnapshot.h"
#include "support/updcopies.h"
#include "support/windowspath.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// How long the window may take to show on a busy machine.
constexpr int kWindowShownTimeoutMs = 60000;

// help compares the output with this byte for byte, including the trailing lines of blanks, so any
// change to the program's help text must be copied here exactly.
const QByteArray kHelpText = "\n"
                             "----------------------------------------------------------------\n"
                             "wzSetup\n"
                             "\n"
                             "----------------------------------------------------------------\n"
                             "\n"
                             "Installation:\n"
                             "You have to start wzSetup without any commandline parameter.\n"
                             "It will then start with an user interface.\n"
                             "\n"
                             "\n"
                             "Update:\n"
                             "By default, this application starts in an UI mode.\n"
                             "If you specify the -console flag, wzSetup does not start any UI (Linux note: It still "
                             "requires UI libs to be installed on your system to be allowed to be started).\n"
                             "Optional: -wzRoot [Path] (otherwise the setup reads the environment WZ_ROOT.\n"
                             "    \n"
                             "    \n";

// Printed first by every console installation that gets past the checks. freshInstallation,
// helpAsLaterWordIsIgnored and redirectedOutput all expect it right at the start of the output.
const QByteArray kAccessRightsLines =
    "The installer will change the user access rights for the WZ folder.\n\n"
    "It will enable the 'inherit permissions for subfolders' flag (highly recommended/required).\n"
    " The users that have access will be set to 'EveryOne' and 'Administrators'.\n\n";

// The run of a fresh installation of FreshPackage() after the console checks;
// the summary's time stamp is replaced by <time>.
const QByteArray kFreshRunLines = "Renaming Executables\n"
                                  "Renaming Executables (0/6)\n"
                                  "Clear OLD log and all dump files\n"
                                  "Clear old .upd files\n"
                                  "Removing files...\n"
                                  "Removing folders...\n"
                                  "Copying new files...\n"
                                  "Set Executable rights\n"
                                  "\n\n\n\n"
                                  "######################### <time> #########################\n"
                                  "\n\n"
                                  "Installed WZ version was: \n"
                                  "Applied update:   to 9.1.0\n"
                                  "\n\n\n\n\n"
                                  "Installation Done.\n";

// The packaged scripts carry both variables empty. freshInstallation expects the installed .bat to
// hold the root's Windows-style path in both. updateKeepsInstalledStateOfWzRootVariable expects
// the installed .sh to take its values from the WZ_ROOT installation's script.
const QByteArray kBatScript = "@echo off\r\nset \"WZ_ROOT=\"\r\nset \"WZ_ROOT_INSTALLER=\"\r\n";
const QByteArray kShScript = "#!/bin/csh\nsetenv WZ_ROOT \"\"\nsetenv WZ_ROOT_INSTALLER \"\"\n";

// The customer's copy differs from 9.1.0 only by its logDays line. Because the fixture's
// wz_original copy still holds kConfig910, the update can tell the file was changed and must keep
// it.
const QByteArray kConfig910 = "[global]\r\nversion=9.1.0\r\n";
const QByteArray kConfigCustomer = "[global]\r\nversion=9.1.0\r\nlogDays=90\r\n";
const QByteArray kConfig911 = "[global]\r\nversion=9.1.1\r\n";
// The fixture holds the same text in the installed and wz_original maya.ini, so it counts as
// unchanged and the update replaces both.
const QByteArray kMaya910 = "[maya]\r\nrelease=9.1.0\r\n";
const QByteArray kMaya911 = "[maya]\r\nrelease=9.1.1\r\n";
// The client contents differ only in their version, which is enough to tell which copy ended up
// where, including in the ".upd" copy.
const QByteArray kClient910 = "MZ client 9.1.0";
const QByteArray kClient911 = "MZ client 9.1.1";

// The write-test files and their ".upd" copies, and the summary: what every run
// may add to an installation.
const QStringList kRunArtefacts = {QStringLiteral("bin/win64/setupRenameTest.exe*"),
                                   QStringLiteral("bin/lx64/setupRenameTest*"), QStringLiteral("UpdateInfo_*.htm")};

// Replaces a capitalised three-letter word, two digits with a dot, and a time between two runs of
// 25 '#' with <time>; groups 1 and 2 keep the hashes. For example, "######################### Mon
// 03. 14:05.09 #########################" becomes "######################### <time>
// #########################". Latin-1 maps each byte to one character and back, so all other bytes
// pass unchanged, and output with no stamp is returned as it is.
QByteArray WithoutTimeStamp(QByteArray output)
{
    static const QRegularExpression stamp(
        QStringLiteral("(#{25} )[A-Z][a-z]{2} \\d\\d\\. \\d\\d:\\d\\d\\.\\d\\d( #{25})"));
    return QString::fromLatin1(output).replace(stamp, QStringLiteral("\\1<time>\\2")).toLatin1();
}

// The warning printed when the root already holds files. Callers pass the root in Windows form, as
// the program prints it. toLatin1 cannot carry characters outside Latin-1, so roots here must stay
// within it.
QByteArray NotEmptyLines(const QString &rootFolder)
{
    return "Installation folder is not empty.\nSetup will now delete ALL files and folders in '"
           + rootFolder.toLatin1() + "'!\n(no matter if WZ files or not)\n\n";
}

} // namespace

class TestConsoleRoad : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshInstallation_data();
    void freshInstallation();
    void updateKeepsCustomisedFile();
    void updateKeepsInstalledStateOfWzRootVariable();
    void initFailure_data();
    void initFailure();
    void refusedTarget_data();
    void refusedTarget();
    void simulateChangesNoInstalledFile();
    void help_data();
    void help();
    void helpAsLaterWordIsIgnored();
    void redirectedOutput_data();
    void redirectedOutput();
    void withoutConsoleTheWindowOpens_data();
    void withoutConsoleTheWindowOpens();

private:
    // Valid only after init has created m_sandbox. The _data functions therefore cannot use it,
    // which is why rows use placeholders such as "<root>" and "<R>".
    QString Path(const QString &relative) const { return m_sandbox->Path(relative); }
    QString PackageFolder() const { return Path(QStringLiteral("pkg")); }
    QString RootFolder() const { return Path(QStringLiteral("root")); }
    void FreshPackage();
    void UpdatePackage();
    void InstalledFixture(const QString &root);

    // Replaced by a new sandbox before every case and every data row, so files written by one case
    // are not seen through the next case's paths.
    std::unique_ptr<ProgramSandbox> m_sandbox;
    // The program copy sits in the same "pkg" folder that FreshPackage, UpdatePackage or
    // initFailure later fill. It must be copied first, and the package written before the program
    // runs.
    SetupProgram m_program;
};

// Creates the root as an existing, empty folder. Cases that need a missing root use other names
// under the sandbox instead.
void TestConsoleRoad::init()
{
    m_sandbox.reset(new ProgramSandbox);
    QVERIFY(m_sandbox->IsValid());
    QVERIFY(QDir().mkpath(RootFolder()));
    m_program = m_sandbox->CopyProgram(QStringLiteral("pkg"));
    QVERIFY2(!m_program.IsNull(), "the built wzSetup program could not be copied");
}

// A fresh package (Update=0) with an empty thisVersionFrom, which is why kFreshRunLines expects
// "Applied update:   to 9.1.0" with nothing before "to". It ships Windows and Linux clients, an
// empty autoload folder and the .bat script with empty variables.
void TestConsoleRoad::FreshPackage()
{
    PackageBuilder package(PackageFolder());
    package.SetKey(QStringLiteral("Update"), QStringLiteral("0"));
    package.SetKey(QStringLiteral("thisVersionFrom"), QString());
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.0"));
    package.AddFolder(QStringLiteral("autoload"));
    package.AddFile(QStringLiteral("bin/win64/wzClientconsole.exe"), kClient910);
    package.AddFile(QStringLiteral("bin/lx64/wzClientconsole"), kClient910);
    package.AddFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), kConfig910);
    package.AddFile(QStringLiteral("sub/version.info"), "9.1.0\n");
    package.AddFile(QStringLiteral("win__wzControl.bat"), kBatScript);
    // A failing QVERIFY returns only from this helper and records the failure. The calling case
    // still runs on, but the case is marked failed.
    QVERIFY(package.Write());
}

// An update (Update=1) from 9.1.0 and later to 9.1.1. It ships maya.ini and the .sh script but no
// Linux client, and deletes oldTool.exe, which InstalledFixture creates. updateKeepsCustomisedFile
// expects that file gone and the summary to read "9.1.0(+ all higher versions) to 9.1.1".
void TestConsoleRoad::UpdatePackage()
{
    PackageBuilder package(PackageFolder());
    package.SetKey(QStringLiteral("Update"), QStringLiteral("1"));
    package.SetKey(QStringLiteral("thisVersionFrom"), QStringLiteral("9.1.0+"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    package.AddFolder(QStringLiteral("autoload"));
    package.AddFile(QStringLiteral("bin/win64/wzClientconsole.exe"), kClient911);
    package.AddFile(QStringLiteral("sub/cfg_global/globalconfig.ini"), kConfig911);
    package.AddFile(QStringLiteral("render_apps/_config/maya.ini"), kMaya911);
    package.AddFile(QStringLiteral("sub/version.info"), "9.1.1\n");
    package.AddFile(QStringLiteral("lx__wzControl.sh"), kShScript);
    package.AddDelete(QStringLiteral("bin/win64/oldTool.exe"));
    QVERIFY(package.Write());
}

// A 9.1.0 installation whose customer changed "globalconfig.ini" but not "maya.ini".
void TestConsoleRoad::InstalledFixture(const QString &root)
{
    // Each wz_original copy holds the text as shipped. globalconfig.ini differs from its original,
    // while maya.ini equals its own, which is what decides "Not updated" for one and replacement
    // for the other.
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("bin/win64/wzClientconsole.exe"), kClient910},
        {QStringLiteral("bin/win64/oldTool.exe"), "MZ old tool"},
        {QStringLiteral("bin/lx64/wzClientconsole"), kClient910},
        {QStringLiteral("sub/cfg_global/globalconfig.ini"), kConfigCustomer},
        {QStringLiteral("sub/cfg_global/wz_original/globalconfig.ini"), kConfig910},
        {QStringLiteral("render_apps/_config/maya.ini"), kMaya910},
        {QStringLiteral("render_apps/_config/wz_original/maya.ini"), kMaya910},
        {QStringLiteral("sub/version.info"), "9.1.0\n"},
        {QStringLiteral("lx__wzControl.sh"), kShScript},
    };
    for (const auto &file : files)
        QVERIFY(WriteTestFile(root + QLatin1Char('/') + file.first, file.second));
    QVERIFY(QDir().mkpath(root + QLatin1String("/autoload")));
}

void TestConsoleRoad::freshInstallation_data()
{
    QTest::addColumn<bool>("rootHoldsFiles");
    QTest::newRow("empty root") << false;
    QTest::newRow("root with files, emptied without asking") << true;
}

// A console run of the fresh package. With rootHoldsFiles, the program is expected to empty the
// root without any question and to print NotEmptyLines between the access-rights lines and the run
// lines. The case then checks the whole output, exit code 0 and empty standard error.
void TestConsoleRoad::freshInstallation()
{
    QFETCH(bool, rootHoldsFiles);
    FreshPackage();
    if (rootHoldsFiles) {
        QVERIFY(WriteTestFile(RootFolder() + QLatin1String("/notes.txt"), "not ours"));
        QVERIFY(QDir().mkpath(RootFolder() + QLatin1String("/old/empty")));
    }

    const RunResult result = m_program.RunConsole(RootFolder());

    QByteArray expected = kAccessRightsLines;
    if (rootHoldsFiles)
        expected += NotEmptyLines(WindowsFolder(RootFolder()));
    expected += kFreshRunLines;
    QCOMPARE(WithoutTimeStamp(result.out), expected);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());

    // Both the stray file and the "old" folder, with its empty subfolder, must be gone, since the
    // root is emptied entirely and not just overwritten.
    QVERIFY(!QFile::exists(RootFolder() + QLatin1String("/notes.txt")));
    QVERIFY(!QFile::exists(RootFolder() + QLatin1String("/old")));
    QCOMPARE(ReadTestFile(RootFolder() + QLatin1String("/bin/win64/wzClientconsole.exe")), kClient910);
    QCOMPARE(ReadTestFile(RootFolder() + QLatin1String("/sub/cfg_global/globalconfig.ini")), kConfig910);
    // A fresh installation also stores the shipped text as the wz_original copy, which later
    // updates compare against.
    QCOMPARE(ReadTestFile(RootFolder() + QLatin1String("/sub/cfg_global/wz_original/globalconfig.ini")), kConfig910);
    QVERIFY(QFileInfo(RootFolder() + QLatin1String("/autoload")).isDir());
    const QByteArray rootText = WindowsPath(RootFolder()).toLatin1();
    // Both variables in the installed .bat are filled with the root in Windows form, written the
    // same as the program prints it.
    QCOMPARE(ReadTestFile(RootFolder() + QLatin1String("/win__wzControl.bat")),
             "@echo off\r\nset \"WZ_ROOT=" + rootText + "\"\r\nset \"WZ_ROOT_INSTALLER=" + rootText + "\"\r\n");
    // No UpdateInfo file is left behind, although the output shows a summary block.
    QVERIFY(QDir(RootFolder()).entryList({QStringLiteral("UpdateInfo_*")}).isEmpty());
}

void TestConsoleRoad::updateKeepsCustomisedFile()
{
    UpdatePackage();
    InstalledFixture(RootFolder());

    // Runs the update over the 9.1.0 fixture, which still holds oldTool.exe and the customer's
    // globalconfig.ini.
    const RunResult result = m_program.RunConsole(RootFolder());

    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.startsWith("Renaming Executables\n"), result.out.constData());
    QVERIFY2(result.out.contains("\nInforming WZ to restart\n"), result.out.constData());
    // The skipped file is named relative to the root with backslashes, the same way it appears in
    // the summary.
    QVERIFY2(result.out.contains("Not updated: sub\\cfg_global\\globalconfig.ini"), result.out.constData());
    QVERIFY2(result.out.endsWith("\nInstallation Done.\n"), result.out.constData());

    const QString root = RootFolder() + QLatin1Char('/');
    QCOMPARE(ReadTestFile(root + QLatin1String("sub/cfg_global/globalconfig.ini")), kConfigCustomer);
    QCOMPARE(ReadTestFile(root + QLatin1String("sub/cfg_global/wz_original/globalconfig.ini")), kConfig911);
    QCOMPARE(ReadTestFile(root + QLatin1String("render_apps/_config/maya.ini")), kMaya911);
    QCOMPARE(ReadTestFile(root + QLatin1String("render_apps/_config/wz_original/maya.ini")), kMaya911);
    QCOMPARE(ReadTestFile(root + QLatin1String("bin/win64/wzClientconsole.exe")), kClient911);
    // UpdCopies lists the ".upd" copies beside the client. Exactly one must exist, and it must
    // hold the replaced 9.1.0 client.
    const QStringList clientCopies = UpdCopies(root + QLatin1String("bin/win64/wzClientconsole.exe"));
    QCOMPARE(clientCopies.size(), 1);
    QCOMPARE(ReadTestFile(root + QLatin1String("bin/win64/") + clientCopies.first()), kClient910);
    QVERIFY(!QFile::exists(root + QLatin1String("bin/win64/oldTool.exe")));
    // setup.cmd is what the "Informing WZ to restart" line refers to, and it must begin with
    // RestartClients.
    QVERIFY(ReadTestFile(root + QLatin1String("autoload/setup.cmd")).startsWith("RestartClients"));

    // Exactly one HTML summary is expected, named UpdateInfo_ with a varying part, so it is found
    // by pattern.
    const QStringList summaries = QDir(root).entryList({QStringLiteral("UpdateInfo_*.htm")});
    QCOMPARE(summaries.size(), 1);
    const QByteArray summary = ReadTestFile(root + summaries.first());
    QVERIFY(summary.contains("Applied update: </td><td> 9.1.0(+ all higher versions) to 9.1.1"));
    QVERIFY(summary.contains("<h2>Files NOT updated</h2>"));
    QVERIFY(summary.contains("<li> Not updated: sub\\cfg_global\\globalconfig.ini </li>"));
    // maya.ini was replaced without conflict, so it must not appear anywhere in the summary.
    QVERIFY(!summary.contains("maya.ini"));
}

// The root comes from -wzRoot, the installed state stays that of WZ_ROOT's installation.
void TestConsoleRoad::updateKeepsInstalledStateOfWzRootVariable()
{
    UpdatePackage();
    InstalledFixture(RootFolder());
    // A second 9.1.0 installation that is passed as the run's second argument, beside the root
    // from -wzRoot.
    const QString other = Path(QStringLiteral("other"));
    InstalledFixture(other);
    // Its version and script values differ from the root's, so the summary and the installed
    // script show which installation was read.
    QVERIFY(WriteTestFile(other + QLatin1String("/sub/version.info"), "9.0.5\n"));
    QVERIFY(WriteTestFile(other + QLatin1String("/lx__wzControl.sh"), "setenv WZ_ROOT \"/mnt/farm\"\n"));
    const TreeSnapshot otherBefore = SnapshotTree(other);

    const RunResult result = m_program.RunConsole(RootFolder(), other);

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(ReadTestFile(RootFolder() + QLatin1String("/lx__wzControl.sh")),
             QByteArray("#!/bin/csh\nsetenv WZ_ROOT \"/mnt/farm\"\nsetenv WZ_ROOT_INSTALLER \"/mnt/farm\"\n"));
    const QStringList summaries = QDir(RootFolder()).entryList({QStringLiteral("UpdateInfo_*.htm")});
    QCOMPARE(summaries.size(), 1);
    QVERIFY(ReadTestFile(RootFolder() + QLatin1Char('/') + summaries.first())
                .contains("Installed WZ version was:</td><td> 9.0.5</td>"));
    // The other installation is only read: its whole tree, contents included, must be unchanged.
    QCOMPARE(SnapshotTree(other), otherBefore);
}

void TestConsoleRoad::initFailure_data()
{
    // Each row gives a raw package line, the content to place under files/ (empty for none) and
    // the error text expected after "ERROR:".
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("packagedContent");
    QTest::addColumn<QByteArray>("errorText");

    // The path contains printf conversion characters, and the expected message must show them as
    // written, backslashes included.
    QTest::newRow("missing file, percent signs printed as they are")
        << QStringLiteral("Copy=0;bin/win64/%s%d%n.exe") << QByteArray()
        << QByteArray("This update misses some files, please re-download and/or re-extract!\n\n"
                      "File Missing: bin\\win64\\%s%d%n.exe");
    QTest::newRow("wrong checksum") << QStringLiteral("Copy=0;bin/win64/a.exe;1234") << QByteArray("MZ")
                                    << QByteArray("Wrong CRC checksum, please re-download and/or re-extract!\n\n"
                                                  "File broken: bin\\win64\\a.exe");
}

void TestConsoleRoad::initFailure()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, packagedContent);
    QFETCH(QByteArray, errorText);
    PackageBuilder package(PackageFolder());
    package.SetKey(QStringLiteral("Update"), QStringLiteral("0"));
    package.AddRawLine(line);
    QVERIFY(package.Write());
    // With no content no file is written, so the package line names a file the package lacks.
    if (!packagedContent.isEmpty())
        QVERIFY(WriteTestFile(PackageFolder() + QLatin1String("/files/bin/win64/a.exe"), packagedContent));
    QVERIFY(WriteTestFile(RootFolder() + QLatin1String("/keep.txt"), "stays"));

    const RunResult result = m_program.RunConsole(RootFolder());

    // The output must be exactly the "ERROR:" line, the error text and one newline. keep.txt
    // surviving shows the root was not emptied.
    QCOMPARE(result.out, "ERROR:\n" + errorText + "\n");
    QCOMPARE(result.exitCode, 255);
    QVERIFY(QFile::exists(RootFolder() + QLatin1String("/keep.txt")));
}

void TestConsoleRoad::refusedTarget_data()
{
    // An empty rootName means the sandbox base itself, which holds "pkg", so the package lies
    // inside the chosen root. upperCase turns the whole root path into capitals before the run.
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<bool>("upperCase");
    QTest::addColumn<QByteArray>("lines");

    const QByteArray insideRoot = "This setup application cannot be placed inside the WZ root folder! "
                                  "Please copy the setup folder into any other folder.\n\n";
    QTest::newRow("package inside the root") << false << QString() << false << insideRoot;
    // The capitals row expects the same refusal as the plain one.
    QTest::newRow("package inside the root in other capitals") << true << QString() << true << insideRoot;
    QTest::newRow("missing folder") << false << QStringLiteral("missing") << false
                                    << QByteArray("Unable to access directory '<R>' !\n");
    QTest::newRow("missing folder with a blank")
        << false << QStringLiteral("my root") << false
        << QByteArray("It is recommended to have no spaces in the path to WZ!\n\n"
                      "(A plugin or render config could have problems)\n\n"
                      "Unable to access directory '<R>' !\n");
    // The root exists but holds only keep.txt, so an update there is refused as no installation.
    QTest::newRow("update of no installation") << true << QStringLiteral("root") << false
                                               << QByteArray("'<R>' is not an Vantreo installation!\n\n");
}

void TestConsoleRoad::refusedTarget()
{
    QFETCH(bool, isUpdate);
    QFETCH(QString, rootName);
    QFETCH(bool, upperCase);
    QFETCH(QByteArray, lines);
    // Uses the conditional operator only for its side effect of writing one of the two packages.
    isUpdate ? UpdatePackage() : FreshPackage();
    QVERIFY(WriteTestFile(RootFolder() + QLatin1String("/keep.txt"), "stays"));
    // Snapshots the whole sandbox, package included, so a change anywhere fails the case and not
    // only a change in the root.
    const TreeSnapshot before = SnapshotTree(m_sandbox->Base());
    QString root = rootName.isEmpty() ? m_sandbox->Base() : Path(rootName);
    if (upperCase)
        root = root.toUpper();

    const RunResult result = m_program.RunConsole(root);

    // replace rewrites lines in place before the comparison, and the whole output must match
    // exactly.
    QCOMPARE(result.out, lines.replace("<R>", WindowsFolder(root).toLatin1()));
    QCOMPARE(result.exitCode, 255);
    QCOMPARE(SnapshotTree(m_sandbox->Base()), before);
}

// A simulated update must leave every installed file as it was. kRunArtefacts leaves out the
// write-test files and the summary, which a simulated run still adds.
void TestConsoleRoad::simulateChangesNoInstalledFile()
{
    UpdatePackage();
    InstalledFixture(RootFolder());
    const TreeSnapshot before = SnapshotTree(RootFolder(), kRunArtefacts);

    const RunResult result = m_program.Run(
        {QStringLiteral("-console"), QStringLiteral("-simulate"), QStringLiteral("-wzRoot"), RootFolder()});

    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.endsWith("\nInstallation Done.\n"), result.out.constData());
    QCOMPARE(SnapshotTree(RootFolder(), kRunArtefacts), before);
    // The write-test file and one summary are still expected, which shows the run went through its
    // steps without changing anything else.
    QVERIFY(QFile::exists(RootFolder() + QLatin1String("/bin/win64/setupRenameTest.exe")));
    QCOMPARE(QDir(RootFolder()).entryList({QStringLiteral("UpdateInfo_*.htm")}).size(), 1);
}

void TestConsoleRoad::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")};
    QTest::newRow("help in capitals") << QStringList{QStringLiteral("--HELP")};
    // --help as the first word wins even when -console follows it.
    QTest::newRow("help before the console word") << QStringList{QStringLiteral("--help"), QStringLiteral("-console")};
}

void TestConsoleRoad::help()
{
    QFETCH(QStringList, arguments);
    FreshPackage();
    QVERIFY(WriteTestFile(RootFolder() + QLatin1String("/keep.txt"), "stays"));
    const TreeSnapshot before = SnapshotTree(m_sandbox->Base());

    // The root is given so that a run that ignored --help would have a target, and the snapshot
    // would then catch its changes.
    const RunResult result = m_program.Run(arguments + QStringList{QStringLiteral("-wzRoot"), RootFolder()});

    QCOMPARE(result.out, kHelpText);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(SnapshotTree(m_sandbox->Base()), before);
}

void TestConsoleRoad::helpAsLaterWordIsIgnored()
{
    FreshPackage();

    // --help after -console is not a help request, so the full fresh installation runs and is
    // checked line by line.
    const RunResult result =
        m_program.Run({QStringLiteral("-console"), QStringLiteral("--help"), QStringLiteral("-wzRoot"), RootFolder()});

    QCOMPARE(WithoutTimeStamp(result.out), kAccessRightsLines + kFreshRunLines);
    QCOMPARE(result.exitCode, 0);
}

void TestConsoleRoad::redirectedOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    // When false, standard error stays a pipe to this process. When true, both streams go to
    // files, and standard output must still match.
    QTest::addColumn<bool>("errorToFile");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("help, output to a file") << QStringList{QStringLiteral("--help")} << false << kHelpText;
    QTest::newRow("help, both streams to files") << QStringList{QStringLiteral("--help")} << true << kHelpText;
    QTest::newRow("run, output to a file") << QStringList{QStringLiteral("-console")} << false
                                           << kAccessRightsLines + kFreshRunLines;
}

// The caller's console only gets the closing prompt; a file never does.
void TestConsoleRoad::redirectedOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, errorToFile);
    QFETCH(QByteArray, expected);
    FreshPackage();
    const QString outputFile = Path(QStringLiteral("out.log"));
    const QString errorFile = Path(QStringLiteral("err.log"));

    QProcess process;
    process.setStandardOutputFile(outputFile);
    if (errorToFile)
        process.setStandardErrorFile(errorFile);
    m_program.Start(process, arguments + QStringList{QStringLiteral("-wzRoot"), RootFolder()});
    // Waits up to two minutes, longer than a plain run, because the run row does a whole
    // installation.
    QVERIFY(process.waitForFinished(120000));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The file must equal the expected text exactly, so any extra line on standard output fails
    // the case.
    QCOMPARE(WithoutTimeStamp(ReadTestFile(outputFile)), expected);
}

void TestConsoleRoad::withoutConsoleTheWindowOpens_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no words") << QStringList();
    // <root> is replaced inside the case, because RootFolder() depends on the sandbox that init
    // creates for the row.
    QTest::newRow("root only") << QStringList{QStringLiteral("-wzRoot"), QStringLiteral("<root>")};
    QTest::newRow("simulate and root")
        << QStringList{QStringLiteral("-simulate"), QStringLiteral("-wzRoot"), QStringLiteral("<root>")};
}

// Without -console the program shows the wizard's start page and has touched
// nothing; it ends only when it is ended. Qt's minimal platform says on
// standard error when it has drawn a shown window, whose picture it saves in
// the working folder.
void TestConsoleRoad::withoutConsoleTheWindowOpens()
{
    QFETCH(QStringList, arguments);
    FreshPackage();
    QVERIFY(WriteTestFile(RootFolder() + QLatin1String("/keep.txt"), "stays"));
    // Excluded from the snapshot because the minimal platform saves the window's picture as
    // output*.png, and nothing else may change.
    const QStringList windowPictures{QStringLiteral("output*.png")};
    const TreeSnapshot before = SnapshotTree(m_sandbox->Base(), windowPictures);
    arguments.replaceInStrings(QStringLiteral("<root>"), RootFolder());

    QProcess process;
    {
        // The two ScopedVariable objects live only in this block, around Start, so the child is
        // started with them set.
        const ScopedVariable platform("QT_QPA_PLATFORM", "minimal");
        const ScopedVariable pictures("QT_DEBUG_BACKINGSTORE", "1");
        m_program.Start(process, arguments);
    }
    // The flush line from QMinimalBackingStore comes on standard error. On timeout, whatever was
    // read is shown.
    process.setReadChannel(QProcess::StandardError);
    QVERIFY2(WaitForLine(process, "QMinimalBackingStore::flush()", kWindowShownTimeoutMs),
             process.readAll().constData());
    // Still running means the program neither ran an installation nor ended by itself. It waits
    // with its window open and is ended here.
    QCOMPARE(process.state(), QProcess::Running);
    process.terminate();
    QVERIFY(process.waitForFinished());

    // The window road writes nothing to standard output. The snapshot, which excludes the
    // pictures, shows no file changed.
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(SnapshotTree(m_sandbox->Base(), windowPictures), before);
}

// The test process itself needs no GUI. Windows are opened only by the child processes.
QTEST_GUILESS_MAIN(TestConsoleRoad)
#include "tst_consoleroad.moc"
