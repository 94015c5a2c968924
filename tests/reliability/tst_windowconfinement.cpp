// A fresh installation from the window holds its root from its first change
// (the access rights) to its summary, and no other run works on it; as root,
// both roads take only a root whose own path no farm account can lead
// elsewhere. Every case runs in a child placed
// in a package folder of its own (see packagefoldercase.h).

#include "setup/wzsetup.h"
#include "support/farmaccount.h"
#include "support/hostentries.h"
#include "support/modalanswerer.h"
#include "support/packagebuilder.h"
#include "support/packagefoldercase.h"
#include "support/programsandbox.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"
#include "support/wizarddriver.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QByteArray kSecret = "TOP SECRET first line\n";
const QByteArray kControl = "MZ control 9.1.1\n";

WizardPackage FreshPackage()
{
    WizardPackage package;
    package.version = QStringLiteral("9.1.1");
    package.folders << QStringLiteral("sub/log");
    package.files.insert(QStringLiteral("bin/win64/wzControl.exe"), kControl);
    package.files.insert(QStringLiteral("sub/version.info"), "9.1.1\n");
    return package;
}

bool RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Runs a shell script as the unprivileged farm account in `folder`.
bool RunAsFarmAccount(const QString &folder, const QString &script)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=") + FarmAccountGroup(),
                   QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("set -e; ") + script});
    const bool done = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
                      && process.exitCode() == 0;
    if (!done)
        qWarning("%s", process.readAllStandardError().constData());
    return done;
}

// A copy of the program in the sandbox's folder "pkg" with a package that
// installs only this control program; null when it cannot be written.
SetupProgram ConsoleInstallation(const ProgramSandbox &sandbox, const QByteArray &control)
{
    const SetupProgram program = sandbox.CopyProgram(QStringLiteral("pkg"));
    PackageBuilder package(sandbox.Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), QStringLiteral("0"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    package.AddFile(QStringLiteral("bin/win64/wzControl.exe"), control);
    return package.Write() ? program : SetupProgram();
}

bool CanBecomeFarmAccount()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
           && RunTool(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=") + FarmAccountGroup(),
                       QStringLiteral("--clear-groups"), QStringLiteral("true")});
}

} // namespace

class TestWindowConfinement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unsafeRootPath_data();
    void unsafeRootPath();
    void consoleRunOnHeldRootIsRefused();
};

void TestWindowConfinement::initTestCase()
{
    SetUpWizardApplication();
}

void TestWindowConfinement::unsafeRootPath_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("console");

    for (const bool console : {false, true}) {
        const char *road = console ? "console" : "window";
        QTest::addRow("%s, share owned by the farm account", road) << QStringLiteral("share") << console;
        QTest::addRow("%s, folder every account may write", road) << QStringLiteral("open") << console;
        QTest::addRow("%s, farm account's link in a sticky folder", road) << QStringLiteral("sticky") << console;
    }
}

// As root, the root's own path must be one that no other account can lead
// elsewhere: the farm account owns the share that holds the root (and could
// swap the root for a link to any folder once the administrator typed it),
// may rename the root in a folder every account may write, or owns the root's
// link. Both roads refuse such a root, naming what makes it unsafe, and
// change nothing anywhere.
void TestWindowConfinement::unsafeRootPath()
{
    if (!CanBecomeFarmAccount())
        QSKIP("needs root and the unprivileged account nobody");
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(QString, layout);
    QFETCH(bool, console);
    QVERIFY(WriteWizardPackage(FreshPackage()));
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    QVERIFY(QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                            | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString victim = base + QLatin1String("/victim");
    QVERIFY(WriteTestFile(victim + QLatin1String("/secret.txt"), kSecret));
    const QString folder = base + QLatin1Char('/') + layout;
    QVERIFY(QDir().mkpath(folder));
    const QString root = folder + QLatin1String("/farm");
    QString unsafeStep = root;
    if (layout == QLatin1String("share")) {
        QVERIFY(RunTool(QStringLiteral("chown"), {QStringLiteral("nobody:"), folder}));
        QVERIFY(RunAsFarmAccount(folder, QStringLiteral("mkdir prepared; ln -s prepared farm")));
        unsafeStep = folder;
    }
    if (layout == QLatin1String("open")) {
        QVERIFY(RunTool(QStringLiteral("chmod"), {QStringLiteral("0777"), folder}));
        QVERIFY(WriteTestFile(root + QLatin1String("/notes.txt"), "customer's"));
    }
    if (layout == QLatin1String("sticky")) {
        QVERIFY(RunTool(QStringLiteral("chmod"), {QStringLiteral("1777"), folder}));
        QVERIFY(RunAsFarmAccount(folder, QStringLiteral("ln -s \"%1\" farm").arg(victim)));
    }
    const QString refusal = QLatin1String("The path of the installation folder '") + WindowsFolder(root)
                            + QLatin1String("' is not safe: another account may change '") + WindowsPath(unsafeStep)
                            + QLatin1String("' on its way. Please choose a folder whose path only administrators "
                                            "can change.\n");
    const HostEntries before = SnapshotHostEntries(QFile::encodeName(base), {});

    if (console) {
        ProgramSandbox sandbox;
        QVERIFY(sandbox.IsValid());
        const SetupProgram program = ConsoleInstallation(sandbox, kControl);
        QVERIFY(!program.IsNull());
        const RunResult run = program.RunConsole(root);
        QVERIFY2(run.exitCode == 255, run.out.constData());
        QVERIFY2(run.out.contains(refusal.toLatin1()), run.out.constData());
    } else {
        auto window = OpenSettingsPage();
        EnterRoot(*window, root);
        ModalAnswerer answerer;
        answerer.AnswerBox(QMessageBox::Ok);
        window->uiInstall.buttonInstall->click();
        QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Failure"));
        QCOMPARE(answerer.boxes().at(0).text, refusal);
    }
    QCOMPARE(SnapshotHostEntries(QFile::encodeName(base), {}), before);
}

// While the window holds the root (here: asking whether to empty it), a
// console run on the same root is refused and changes nothing.
void TestWindowConfinement::consoleRunOnHeldRootIsRefused()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QVERIFY(WriteWizardPackage(FreshPackage()));
    ProgramSandbox sandbox;
    QVERIFY(sandbox.IsValid());
    const SetupProgram console = ConsoleInstallation(sandbox, "console's control\n");
    QVERIFY(!console.IsNull());
    const QString root = sandbox.Path(QStringLiteral("farm/"));
    QVERIFY(WriteTestFile(root + QLatin1String("notes.txt"), "customer's"));

    auto window = OpenSettingsPage();
    EnterRoot(*window, root);
    RunResult second;
    TreeSnapshot duringSecond;
    const TreeSnapshot before = SnapshotTree(root);
    ModalAnswerer answerer;
    answerer.AnswerBox(QMessageBox::No);
    answerer.AnswerBoxAfter(QMessageBox::Ok, [&] {
        second = console.RunConsole(root);
        duringSecond = SnapshotTree(root);
    });
    answerer.AnswerBox(QMessageBox::Ok);
    window->uiInstall.buttonInstall->click();

    QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
    QVERIFY2(second.exitCode == 255, second.out.constData());
    QVERIFY2(!second.out.contains("Installation Done."), second.out.constData());
    QCOMPARE(duringSecond, before);
    QCOMPARE(ReadTestFile(root + QLatin1String("bin/win64/wzControl.exe")), kControl);
    QVERIFY(!QFileInfo::exists(root + QLatin1String("notes.txt")));
}

QTEST_MAIN(TestWindowConfinement)
#include "tst_windowconfinement.moc"
