// A fresh installation from the window holds its root from its first change
// (the access rights) to its summary: the root stays the folder it resolved
// to before the questions, whatever a farm account does to the path
// meanwhile, and no other run works on it. Every case runs in a child placed
// in a package folder of its own (see packagefoldercase.h).

#include "setup/wzsetup.h"
#include "support/farmaccount.h"
#include "support/hostentries.h"
#include "support/modalanswerer.h"
#include "support/packagebuilder.h"
#include "support/packagefoldercase.h"
#include "support/programsandbox.h"
#include "support/treesnapshot.h"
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
    void rootSwappedDuringTheQuestions();
    void consoleRunOnHeldRootIsRefused();
};

void TestWindowConfinement::initTestCase()
{
    SetUpWizardApplication();
}

// The farm account owns the share that holds the root, a link to the folder
// it prepared with links to the administrator's files. While the window asks
// about the access rights, it points the root's link at those files instead.
void TestWindowConfinement::rootSwappedDuringTheQuestions()
{
    if (!CanBecomeFarmAccount())
        QSKIP("needs root and the unprivileged account nobody");
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QVERIFY(WriteWizardPackage(FreshPackage()));
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    QVERIFY(QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                            | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString victim = base + QLatin1String("/victim");
    QVERIFY(WriteTestFile(victim + QLatin1String("/secret.txt"), kSecret));
    QVERIFY(WriteTestFile(victim + QLatin1String("/sub/deep.txt"), "deep"));
    QVERIFY(QFile::setPermissions(victim + QLatin1String("/secret.txt"), QFile::ReadOwner | QFile::WriteOwner));
    const QString share = base + QLatin1String("/share");
    QVERIFY(QDir().mkpath(share));
    QVERIFY(RunTool(QStringLiteral("chown"), {QStringLiteral("nobody:"), share}));
    QVERIFY(RunAsFarmAccount(share, QStringLiteral("mkdir -p prepared/deep; echo notes > prepared/notes.txt; "
                                                   "ln -s \"%1\" prepared/update_backup; "
                                                   "ln -s \"%1/secret.txt\" prepared/notes.lnk; "
                                                   "ln -s \"%1/sub\" prepared/deep/d; ln -s prepared farm")
                                        .arg(victim)));
    const QString root = share + QLatin1String("/farm");
    const QString prepared = share + QLatin1String("/prepared/");
    const HostEntries before = SnapshotHostEntries(QFile::encodeName(base), {QByteArrayLiteral("share")});

    auto window = OpenSettingsPage();
    EnterRoot(*window, root);
    bool swapped = false;
    ModalAnswerer answerer;
    answerer.AnswerBoxAfter(QMessageBox::Apply, [&] {
        swapped = RunAsFarmAccount(share, QStringLiteral("ln -sfn \"%1\" farm").arg(victim));
    });
    answerer.AnswerBox(QMessageBox::Ok);
    answerer.AnswerBox(QMessageBox::Ok);
    window->uiInstall.buttonInstall->click();

    QVERIFY(swapped);
    QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
    QCOMPARE(answerer.boxes().constLast().title, QStringLiteral("Done"));
    QCOMPARE(SnapshotHostEntries(QFile::encodeName(base), {QByteArrayLiteral("share")}), before);
    // Everything went to the folder the root was when the window held it.
    QCOMPARE(ReadTestFile(prepared + QLatin1String("bin/win64/wzControl.exe")), kControl);
    QCOMPARE(QDir(prepared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             (QStringList{QStringLiteral("bin"), QStringLiteral("sub")}));
    QVERIFY(QFileInfo(prepared).permission(QFile::WriteOther));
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
    const SetupProgram console = sandbox.CopyProgram(QStringLiteral("pkg"));
    QVERIFY(!console.IsNull());
    PackageBuilder package(sandbox.Path(QStringLiteral("pkg")));
    package.SetKey(QStringLiteral("Update"), QStringLiteral("0"));
    package.SetKey(QStringLiteral("thisVersion"), QStringLiteral("9.1.1"));
    package.AddFile(QStringLiteral("bin/win64/wzControl.exe"), "console's control\n");
    QVERIFY(package.Write());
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
