// Installation, update and re-install from the window. Every case runs in a
// child placed in a package folder of its own with a fresh window on real
// folders; it answers and records every box, and checks the boxes, the log
// view, the page's buttons and the files on disk.

#include "engine/freshrootnotices.h"
#include "foundation/accessrights.h"
#include "platform/hostpath.h"
#include "setup/wzsetup.h"
#include "support/immutablefile.h"
#include "support/modalanswerer.h"
#include "support/packagebuilder.h"
#include "support/packagefoldercase.h"
#include "support/treesnapshot.h"
#include "support/windowspath.h"
#include "support/wizarddriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The new version goes into the contents of the package's programs and into sub/version.info, so
// IsInstalled can tell new files from what WriteInstallation leaves. kInstalledVersion is the
// older one that an installation records and that an update's package names as its starting
// version.
const QString kVersion = QStringLiteral("9.2.0");
const QString kInstalledVersion = QStringLiteral("9.1.0");

// Boxes are compared to these character for character. A Done box with notes is kDoneWithNotes
// followed by the notes that apply: updateWithNotes expects kNotUpdatedNote then kPluginsNote, a
// re-install kRemovedNote alone.
const QString kDone = QStringLiteral("Installation Done.\n");
const QString kDoneWithNotes = QStringLiteral("Installation Done.\n\n\nPlease continue to next page as ...\n");
const QString kRemovedNote = QStringLiteral(" - some file have been REMOVED. IMPORTANT!\n");
const QString kNotUpdatedNote = QStringLiteral(" - some customized files that have NOT been updated\n");
const QString kPluginsNote = QStringLiteral(" - some updated submission plugins might need a reinstallation\n");

// The rights and emptying questions quote the root through %1, which the cases fill with
// WindowsFolder(root), the form in which the window quotes it.
const QString kRightsText = QStringLiteral(
    "The installer can change the user access rights for the WZ folder '%1'.\n\nIt will enable the 'inherit "
    "permissions for subfolders' flag (highly recommended/required).\n.");
const QString kEmptyText = QStringLiteral(
    "Installation folder is not empty.\nShould setup delete all files and folders in '%1'? (recommended)");
// The blank and length warnings take no placeholder; pathWarnings expects each as the first box,
// with Ok to stop the run and Ignore to go on.
const QString kBlankText = QStringLiteral(
    "It is recommended to have no spaces in the path to WZ!\n\n(A plugin or render config could have problems)");
const QString kLengthText =
    QStringLiteral("It is highly recommended that the base path of WZ has less than 100 characters.");
// Shown only when the client restart box is unticked before an update; clientRestart answers it
// with Abort, which stops the update, or Ignore, which lets it go on.
const QString kRestartText = QStringLiteral(
    "You have choosen NOT to restart wzClients automatically.\n\nPlease create a 'Restart client executable' job "
    "via wzControl menu Clients/Command Job after the update.");

// Fresh has no starting version; Update adds a submission plug-in, and UpdateWithPrograms adds
// client and server programs instead, so no kind brings both.
enum class Package { Fresh, Update, UpdateWithPrograms };

// The package's files; an update also brings a submission plug-in, and the
// one with programs replaces the farm's client and server.
QMap<QString, QByteArray> PackageFiles(Package kind)
{
    // The files every kind brings; their contents all carry kVersion or "new=1", so a leftover of
    // WriteInstallation with its "old" contents never passes IsInstalled.
    QMap<QString, QByteArray> files{
        {QStringLiteral("bin/win64/wzControl.exe"), "control " + kVersion.toUtf8()},
        {QStringLiteral("bin/lx64/wzControl"), "control lx " + kVersion.toUtf8()},
        {QStringLiteral("sub/cfg_global/globalconfig.ini"), "[global]\r\nnew=1\r\n"},
        {QStringLiteral("render_apps/_config/maya.ini"), "[maya]\r\nnew=1\r\n"},
        {QStringLiteral("sub/version.info"), kVersion.toUtf8() + '\n'},
    };
    if (kind == Package::Update)
        files.insert(QStringLiteral("render_apps/_submitplugins/maya/wzSubmit_Maya.py"), "# submit\n");
    if (kind == Package::UpdateWithPrograms) {
        files.insert(QStringLiteral("bin/win64/wzClientconsole.exe"), "client " + kVersion.toUtf8());
        files.insert(QStringLiteral("bin/win64/wzServerconsole.exe"), "server " + kVersion.toUtf8());
    }
    return files;
}

// Any kind but Fresh is an update from kInstalledVersion; each kind also lists sub/log as a folder
// to create, and the result is whether WriteWizardPackage succeeded.
bool WritePackage(Package kind)
{
    WizardPackage package;
    package.update = kind != Package::Fresh;
    package.from = package.update ? kInstalledVersion : QString();
    package.version = kVersion;
    package.folders << QStringLiteral("sub/log");
    package.files = PackageFiles(kind);
    return WriteWizardPackage(package);
}

// Checks each file of the kind against what ReadTestFile reads below the root. It stops at the
// first difference and names that path in a warning, so a failing case shows which file was not
// copied.
bool IsInstalled(const QString &root, Package kind)
{
    const QMap<QString, QByteArray> files = PackageFiles(kind);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (ReadTestFile(root + it.key()) != it.value()) {
            qWarning().noquote() << "not installed:" << root + it.key();
            return false;
        }
    }
    return true;
}

// An installation of the older version, as the window's test accepts it.
void WriteInstallation(const QString &root)
{
    WriteTestFile(root + QLatin1String("sub/cfg_global/globalconfig.ini"), "[global]\r\nold=1\r\n");
    WriteTestFile(root + QLatin1String("bin/win64/wzControl.exe"), "old control");
    WriteTestFile(root + QLatin1String("bin/lx64/wzControl"), "old control lx");
    WriteTestFile(root + QLatin1String("render_apps/_config/maya.ini"), "[maya]\r\nold=1\r\n");
    WriteTestFile(root + QLatin1String("sub/version.info"), kInstalledVersion.toUtf8() + '\n');
}

// What a case starts from in its child: the package of its kind beside the
// program, and a temporary folder for the root and what lies beside it.
class CaseFolders
{
public:
    // False in the parent, which runs the case in a child, and when the
    // package cannot be written: the case ends there.
    bool Prepare(Package kind);

    // The temporary folder as QTemporaryDir names it; cases that compare paths with the window's
    // canonicalize it first, as NewFolder does.
    QString path() const { return m_dir.path(); }
    // A folder below the temporary folder, created, as a host path ending in '/'.
    QString NewFolder(const QString &name) const;

private:
    // Removed with its contents when the case's CaseFolders goes out of scope, so the roots made
    // below it do not outlive the case.
    QTemporaryDir m_dir;
};

// Splits each case in two. In the parent it runs the case in a child and returns false, so the
// slot returns at once. In the child it writes the package and returns whether that worked;
// QTest::qVerify records a failure, with this file and line, when it did not.
bool CaseFolders::Prepare(Package kind)
{
    if (!InPackageFolder()) {
        RunCaseInPackageFolder();
        return false;
    }
    return QTest::qVerify(WritePackage(kind), "WritePackage(kind)", "the package could not be written", __FILE__,
                          __LINE__);
}

// For "farm" it makes and returns "<canonical temporary folder>/farm/"; the trailing '/' lets
// cases append relative paths such as "sub/version.info" directly.
QString CaseFolders::NewFolder(const QString &name) const
{
    const QString folder = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

// QString::split would turn an empty log into one empty line; the empty list instead lets cases
// compare with QStringList() to say that nothing was logged.
QStringList LogLines(const wzSetup &window)
{
    const QString text = window.uiInstall.editLog->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The opening that every case shares: the settings page of a new window with
// the root entered, and the answerer of the boxes that its clicks show.
struct SettingsPage
{
    // The window comes from OpenSettingsPage in the initializer, so it exists before EnterRoot
    // types the root; no answer is queued yet.
    explicit SettingsPage(const QString &root);

    // Queues the answers to the boxes that the click shows, in order, and
    // clicks; false, with the answerer's report as a warning, when an answer
    // was left or a box came that was not expected.
    bool Click(QPushButton *button, std::initializer_list<QMessageBox::StandardButton> answers = {});
    // buttonInstall installs or updates. buttonInstall_2 re-installs and is shown only over an
    // existing installation, as reinstall checks before clicking it.
    bool ClickInstall(std::initializer_list<QMessageBox::StandardButton> answers = {})
    {
        return Click(window->uiInstall.buttonInstall, answers);
    }
    bool ClickReinstall(std::initializer_list<QMessageBox::StandardButton> answers = {})
    {
        return Click(window->uiInstall.buttonInstall_2, answers);
    }

    std::unique_ptr<wzSetup> window;
    ModalAnswerer answerer;
};

SettingsPage::SettingsPage(const QString &root)
    : window(OpenSettingsPage())
{
    EnterRoot(*window, root);
}

// The click runs the whole run synchronously, modal boxes included, so every answer must be queued
// before it. Answers a case queued earlier on answerer come first, these after. The report goes to
// the log and the result is returned, so a QVERIFY on the call fails with the reason already
// printed.
bool SettingsPage::Click(QPushButton *button, std::initializer_list<QMessageBox::StandardButton> answers)
{
    for (const QMessageBox::StandardButton answer : answers)
        answerer.AnswerBox(answer);
    button->click();
    if (!answerer.AllAnswered())
        qWarning().noquote() << answerer.Report();
    return answerer.AllAnswered();
}

// An installation in root whose configuration the customer changed since the
// last run put its reference copy: its update leaves notes for the summary page.
void WriteInstallationWithNotes(const QString &root)
{
    // The reference copy in wz_original differs from the installed configuration, so the update
    // keeps the customer's globalconfig.ini and renews only the copy; updateWithNotes checks both
    // byte for byte.
    WriteInstallation(root);
    WriteTestFile(root + QLatin1String("sub/cfg_global/wz_original/globalconfig.ini"), "[global]\r\n");
}

// Box titles in the order the boxes came, so one comparison checks the whole sequence of
// questions.
QStringList Titles(const ModalAnswerer &answerer)
{
    QStringList titles;
    for (const ModalBox &box : answerer.boxes())
        titles << box.title;
    return titles;
}

// The page's buttons after a click, as the run left them.
enum class Outcome { Stopped, StoppedAtRestart, Failed, DoneWithNotes, Done };

// Its QVERIFY and QCOMPARE return from this helper only: the calling case goes on after a failure,
// which QTest still records. Every outcome leaves the settings group hidden and the log shown; the
// Continue and Close buttons differ by outcome.
void CheckButtons(const wzSetup &window, Outcome outcome)
{
    QVERIFY(window.uiInstall.groupgfiels->isHidden());
    QVERIFY(!window.uiInstall.editLog->isHidden());
    QCOMPARE(window.uiInstall.buttonInstall->isEnabled(), outcome != Outcome::StoppedAtRestart);
    // What a run disables while it works is given back.
    QVERIFY(window.uiInstall.editWZRoot->isEnabled());
    QVERIFY(window.uiInstall.buttonBrowse->isEnabled());
    QVERIFY(window.uiInstall.buttonInstall_2->isEnabled());
    QPushButton *next = window.ui.buttonContinue;
    QPushButton *close = window.ui.buttonClose;
    switch (outcome) {
    // A stopped or failed run keeps the wizard on this page: Continue is shown but disabled, with
    // a hint, and Close offers to abort.
    case Outcome::Stopped:
    case Outcome::StoppedAtRestart:
    case Outcome::Failed:
        QVERIFY(!next->isHidden());
        QVERIFY(!next->isEnabled());
        QCOMPARE(next->text(), QStringLiteral("Please use the button above"));
        QVERIFY(!close->isHidden());
        QVERIFY(close->isEnabled());
        // "&&" is how a button text shows one ampersand, since a single one marks a shortcut.
        QCOMPARE(close->text(), QStringLiteral("Abort && Close"));
        break;
    // Notes lead the user on to the summary page, so Continue is enabled and Close hidden.
    case Outcome::DoneWithNotes:
        QVERIFY(!next->isHidden());
        QVERIFY(next->isEnabled());
        QCOMPARE(next->text(), QStringLiteral("Continue"));
        QVERIFY(close->isHidden());
        break;
    // Without notes there is no summary page: Continue is hidden and Close ends the wizard.
    case Outcome::Done:
        QVERIFY(next->isHidden());
        QVERIFY(!close->isHidden());
        QVERIFY(close->isEnabled());
        QCOMPARE(close->text(), QStringLiteral("Close"));
        break;
    }
}

// Checks the four fields every box has; the default button is checked separately by the cases that
// care about it, such as freshInstallation.
void CheckBox(const ModalBox &box, QMessageBox::Icon icon, const QString &title, const QString &text,
              QMessageBox::StandardButtons buttons)
{
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, buttons);
}

// QStringList::count returns a qsizetype; the cast lets QCOMPARE take an int literal as its
// expected value.
int CountOf(const QStringList &lines, const QString &line)
{
    return static_cast<int>(lines.count(line));
}

} // namespace

// Each case slot runs first in the parent, where CaseFolders::Prepare hands it to a child and the
// slot returns, and then in that child, where its checks run.
class TestRunInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusals_data();
    void refusals();
    void pathWarnings_data();
    void pathWarnings();
    void freshInstallation_data();
    void freshInstallation();
    void rightsThatCannotBeChanged();
    void updateWithNotes();
    void swappedSummary_data();
    void swappedSummary();
    void updateFromInsideTheRoot();
    void reinstall();
    void reinstallOverHostileEntries();
    void clientRestart_data();
    void clientRestart();
    void failingRun();
    void guardDuringRun();
    void simulatedFreshInstallation();
    void heldRootIsRefused();
    void rootSwappedAfterItsExamination();
};

void TestRunInstall::initTestCase()
{
    SetUpWizardApplication();
}

void TestRunInstall::refusals_data()
{
    QTest::addColumn<bool>("update");
    // "<package>", "<package by link>" (a link to the package's folder),
    // "<missing>", an installation "<installed>", or as typed
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("text"); // %1: the root as the box quotes it

    // An empty field is refused with the same text whether the package is an installation or an
    // update.
    QTest::newRow("empty field")
        << false << QString() << "The WZ root field is empty! Please enter the WZ root folder.";
    QTest::newRow("empty field of an update")
        << true << QString() << "The WZ root field is empty! Please enter the WZ root folder.";
    // The package folder itself as the root: a fresh installation may not place its root around
    // its own package.
    QTest::newRow("package inside the root")
        << false << "<package>"
        << "This setup application cannot be placed inside the WZ root folder! Please copy the setup to any other "
           "temporaly folder.";
    // A link named farm that leads to the package folder, so the refusal must see through the link
    // rather than compare paths as typed.
    QTest::newRow("package inside the root by a link")
        << false << "<package by link>"
        << "This setup application cannot be placed inside the WZ root folder! Please copy the setup to any other "
           "temporaly folder.";
    // A name below the temporary folder that does not exist, for an installation and for an
    // update.
    QTest::newRow("missing folder") << false << "<missing>" << "Unable to access directory '%1' !";
    QTest::newRow("missing folder of an update") << true << "<missing>" << "Unable to access directory '%1' !";
    // A drive-letter path names no folder on this host. It is not absolute here either, so no
    // keep.txt is written for it.
    QTest::newRow("drive letter") << false << "C:\\farm" << "Unable to access directory '%1' !";
    // An empty folder holds no installation for an update to work on.
    QTest::newRow("update into no installation")
        << true << "<empty>" << "'%1' is not an existing WZ installation path!";
}

void TestRunInstall::refusals()
{
    QFETCH(bool, update);
    QFETCH(QString, root);
    QFETCH(QString, text);
    CaseFolders folders;
    if (!folders.Prepare(update ? Package::Update : Package::Fresh))
        return;
    if (root == QLatin1String("<package>"))
        root = PackageFolder();
    else if (root == QLatin1String("<package by link>")) {
        root = QDir(folders.path()).canonicalPath() + QLatin1String("/farm");
        QVERIFY(QFile::link(PackageFolder(), root));
    }
    else if (root == QLatin1String("<missing>"))
        root = QDir(folders.path()).canonicalPath() + QLatin1String("/missing");
    else if (root == QLatin1String("<empty>"))
        root = folders.NewFolder(QStringLiteral("root"));
    // Each existing root gets a file of the customer's, so a refusal that emptied the folder would
    // show in the snapshots below. With "<package>" the file goes into the package folder, which
    // its own snapshot covers.
    if (root.startsWith(QLatin1Char('/')) && QFileInfo::exists(root))
        QVERIFY(WriteTestFile(root + QLatin1String("/keep.txt"), "customer's"));
    const TreeSnapshot before = SnapshotTree(folders.path());
    const TreeSnapshot packageBefore = SnapshotTree(PackageFolder());

    SettingsPage page(root);
    // One Ok for the refusal box; a second box would make ClickInstall return false.
    QVERIFY(page.ClickInstall({QMessageBox::Ok}));

    QCOMPARE(page.answerer.boxes().size(), 1);
    // QString::arg fills %1 with the root as the window quotes it; a text without %1 comes back
    // unchanged, with a runtime warning from Qt.
    CheckBox(page.answerer.boxes().at(0), QMessageBox::Warning, QStringLiteral("Failure"),
             text.arg(WindowsFolder(root)), QMessageBox::Ok);
    CheckButtons(*page.window, Outcome::Stopped);
    // A refusal comes before the run, so nothing was logged, and neither tree changed.
    QCOMPARE(LogLines(*page.window), QStringList());
    QCOMPARE(SnapshotTree(folders.path()), before);
    QCOMPARE(SnapshotTree(PackageFolder()), packageBefore);
}

void TestRunInstall::pathWarnings_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("name"); // of the root folder; a number: a name that makes the root this long
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<int>("answer");

    const int ok = QMessageBox::Ok;
    const int ignore = QMessageBox::Ignore;
    QTest::newRow("blank, Ok stops") << false << "farm root" << kBlankText << ok;
    QTest::newRow("blank, Ignore goes on") << false << "farm root" << kBlankText << ignore;
    // An update skips the blank and length warnings and the rights question, so its only box is
    // Done.
    QTest::newRow("blank in an update") << true << "farm root" << QString() << 0;
    // With "101", the name is sized so that the quoted root has 101 characters, one over the
    // limit; with "100", no box may appear.
    QTest::newRow("101 characters, Ok stops") << false << "101" << kLengthText << ok;
    QTest::newRow("101 characters, Ignore goes on") << false << "101" << kLengthText << ignore;
    QTest::newRow("100 characters") << false << "100" << QString() << 0;
    QTest::newRow("101 characters in an update") << true << "101" << QString() << 0;
}

void TestRunInstall::pathWarnings()
{
    QFETCH(bool, update);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QFETCH(int, answer);
    const Package kind = update ? Package::Update : Package::Fresh;
    CaseFolders folders;
    if (!folders.Prepare(kind))
        return;
    bool isLength = false;
    // A name that parses as a number marks a length row; any other name is used as it stands.
    const int length = name.toInt(&isLength);
    if (isLength) {
        // The root as the boxes quote it: the folder, a separator and the name's backslash.
        const int taken = int(QDir(folders.path()).canonicalPath().size()) + 2;
        // For a canonical folder of 14 characters, taken is 16, and a length of 101 gives a name
        // of 85 'r's: 14 + 1 + 85 + 1 = 101. This check keeps that name at least one character
        // long.
        QVERIFY(length > taken);
        name = QString(length - taken, QLatin1Char('r'));
    }
    const QString root = folders.NewFolder(name);
    // Confirms the arithmetic against WindowsFolder itself, so a change in how it quotes roots
    // fails here rather than in the box checks.
    if (isLength)
        QCOMPARE(WindowsFolder(root).size(), length);
    // An update needs an older installation in the root, or it is refused as no installation.
    if (update)
        WriteInstallation(root);

    SettingsPage page(root);
    QStringList titles;
    // Answers and expected titles are built up in the order the boxes come: the warning, then the
    // rights question for a fresh installation only, then Done.
    if (!warning.isEmpty()) {
        page.answerer.AnswerBox(static_cast<QMessageBox::StandardButton>(answer));
        titles << QStringLiteral("Warning");
    }
    // Ok on a warning stops the run, Ignore lets it go on, and a row without a warning always goes
    // on.
    const bool goesOn = warning.isEmpty() || answer == QMessageBox::Ignore;
    if (goesOn && !update) {
        page.answerer.AnswerBox(QMessageBox::No);
        titles << QStringLiteral("Access rights");
    }
    if (goesOn) {
        page.answerer.AnswerBox(QMessageBox::Ok);
        titles << QStringLiteral("Done");
    }
    // Every answer is already queued on the answerer, so none is passed here.
    QVERIFY(page.ClickInstall());

    QCOMPARE(Titles(page.answerer), titles);
    if (!warning.isEmpty()) {
        CheckBox(page.answerer.boxes().at(0), QMessageBox::Warning, QStringLiteral("Warning"), warning,
                 QMessageBox::Ok | QMessageBox::Ignore);
    }
    // A stopped run installs none of the package's files and logs no "Installation Done.".
    QCOMPARE(IsInstalled(root, kind), goesOn);
    QCOMPARE(LogLines(*page.window).contains(QStringLiteral("Installation Done.")), goesOn);
    if (!goesOn)
        CheckButtons(*page.window, Outcome::Stopped);
}

void TestRunInstall::freshInstallation_data()
{
    QTest::addColumn<bool>("withContent");
    QTest::addColumn<int>("rightsAnswer"); // a button, or a key when negative
    QTest::addColumn<int>("emptyAnswer");
    QTest::addColumn<bool>("rightsChanged");
    QTest::addColumn<bool>("emptied");

    const int apply = QMessageBox::Apply;
    const int ok = QMessageBox::Ok;
    const int no = QMessageBox::No;
    // Keys are stored negated so one int column holds either kind of answer; every StandardButton
    // used here is positive, and zero means that no box is expected.
    const int enter = -Qt::Key_Return;
    const int escape = -Qt::Key_Escape;
    // With content, the rights question comes first and the emptying one second; Enter and Escape
    // both leave rights and files as they were.
    QTest::newRow("rights applied, folder emptied") << true << apply << ok << true << true;
    QTest::newRow("content kept") << true << no << no << false << false;
    QTest::newRow("Enter changes nothing") << true << enter << enter << false << false;
    QTest::newRow("Escape changes nothing") << true << escape << escape << false << false;
    // An empty root gets no emptying question, so emptyAnswer is 0 and no answer is queued for it.
    QTest::newRow("empty folder is not asked about") << false << apply << 0 << true << false;
}

void TestRunInstall::freshInstallation()
{
    QFETCH(bool, withContent);
    QFETCH(int, rightsAnswer);
    QFETCH(int, emptyAnswer);
    QFETCH(bool, rightsChanged);
    QFETCH(bool, emptied);
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    // Owner-only rights, so a change of rights shows in the others' write bit checked at the end.
    QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A nested file checks that emptying reaches subfolders, not only the root's own files.
    const QStringList content{QStringLiteral("notes.txt"), QStringLiteral("old/tree/deep.bin")};
    if (withContent) {
        for (const QString &file : content)
            QVERIFY(WriteTestFile(root + file, "customer's"));
    }
    // Typed without its trailing separator.
    const QString typed = root.chopped(1);

    // The window must accept the root without its separator and still quote it in full in its
    // boxes.
    SettingsPage page(typed);
    // Answers go in box order, rights first and then emptying; zero queues nothing, and a negative
    // value queues a key press.
    for (int answer : {rightsAnswer, emptyAnswer}) {
        if (answer < 0)
            page.answerer.AnswerBoxByKey(static_cast<Qt::Key>(-answer));
        else if (answer > 0)
            page.answerer.AnswerBox(static_cast<QMessageBox::StandardButton>(answer));
    }
    // The Ok for the Done box goes after the answers queued above.
    QVERIFY(page.ClickInstall({QMessageBox::Ok}));

    const QList<ModalBox> boxes = page.answerer.boxes();
    // Three boxes with content (rights, emptying, Done), otherwise two.
    QCOMPARE(boxes.size(), withContent ? 3 : 2);
    CheckBox(boxes.at(0), QMessageBox::Question, QStringLiteral("Access rights"), kRightsText.arg(WindowsFolder(root)),
             QMessageBox::Apply | QMessageBox::No);
    // No is the default button of both questions, so Enter answers No, and the Enter row expects
    // neither change.
    QCOMPARE(boxes.at(0).defaultButton, QMessageBox::No);
    if (withContent) {
        CheckBox(boxes.at(1), QMessageBox::Question, QStringLiteral("Empty Folder"),
                 kEmptyText.arg(WindowsFolder(root)), QMessageBox::Ok | QMessageBox::No);
        QCOMPARE(boxes.at(1).defaultButton, QMessageBox::No);
    }
    CheckBox(boxes.constLast(), QMessageBox::Information, QStringLiteral("Done"), kDone, QMessageBox::Ok);
    CheckButtons(*page.window, Outcome::Done);

    const QStringList lines = LogLines(*page.window);
    QCOMPARE(lines.contains(QStringLiteral("Access rights changed.")), rightsChanged);
    QCOMPARE(lines.constLast(), QStringLiteral("Installation Done."));
    // The engine keeps the root as it was typed, without a separator.
    QCOMPARE(page.window->engine.root, typed);
    QVERIFY(IsInstalled(root, Package::Fresh));
    // Every account gets full rights, which this host gives to everybody.
    QCOMPARE(QFileInfo(root).permission(QFile::WriteOther), rightsChanged);
    // The customer's files survive unless the root was emptied.
    for (const QString &file : content)
        QCOMPARE(QFileInfo::exists(root + file), withContent && !emptied);
}

// Reported, and the installation goes on; here the run then finds the root
// locked too.
void TestRunInstall::rightsThatCannotBeChanged()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    // ImmutableFile marks the root immutable, so neither its rights nor its contents can change;
    // IsSet tells whether that took effect on this host.
    const ImmutableFile locked(root);
    if (!locked.IsSet())
        QSKIP("chattr +i is not available here, so no folder keeps its rights");

    SettingsPage page(root);
    // Apply to the rights question, Ok to the warning that they could not be changed, and Ok to
    // the failure that follows when the run cannot write into the locked root.
    QVERIFY(page.ClickInstall({QMessageBox::Apply, QMessageBox::Ok, QMessageBox::Ok}));

    QCOMPARE(Titles(page.answerer),
             (QStringList{QStringLiteral("Access rights"), QStringLiteral("Warning"), QStringLiteral("Failure")}));
    const ModalBox warning = page.answerer.boxes().at(1);
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(warning.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    const QString prefix = QLatin1String("Unable to change access rights of folder '") + WindowsFolder(root)
                           + QLatin1String("': ");
    // Only the folder and the "Error 5: " prefix are fixed; the rest of the reason is not
    // compared.
    QVERIFY2(warning.text.startsWith(prefix + QLatin1String("Error 5: ")), qPrintable(warning.text));
    const QStringList lines = LogLines(*page.window);
    // The rights were not reported as changed, yet the run went on to copying before it failed.
    QVERIFY(!lines.contains(QStringLiteral("Access rights changed.")));
    QVERIFY(lines.contains(QStringLiteral("Copying new files...")));
    CheckButtons(*page.window, Outcome::Failed);
}

void TestRunInstall::updateWithNotes()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Update))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    WriteInstallationWithNotes(root);

    SettingsPage page(root);
    // An update asks neither about rights nor about emptying, so Done is its only box.
    QVERIFY(page.ClickInstall({QMessageBox::Ok}));

    QCOMPARE(page.answerer.boxes().size(), 1);
    CheckBox(page.answerer.boxes().at(0), QMessageBox::Information, QStringLiteral("Done"),
             kDoneWithNotes + kNotUpdatedNote + kPluginsNote, QMessageBox::Ok);
    CheckButtons(*page.window, Outcome::DoneWithNotes);
    QCOMPARE(LogLines(*page.window).constLast(), QStringLiteral("Installation Done."));
    // The customer's configuration stays and the reference copy gets the package's version; the
    // summary page below lists the file as not updated.
    QCOMPARE(ReadTestFile(root + QLatin1String("sub/cfg_global/globalconfig.ini")),
             QByteArray("[global]\r\nold=1\r\n"));
    QCOMPARE(ReadTestFile(root + QLatin1String("sub/cfg_global/wz_original/globalconfig.ini")),
             QByteArray("[global]\r\nnew=1\r\n"));
    // Files without a reference copy are still replaced.
    QCOMPARE(ReadTestFile(root + QLatin1String("bin/win64/wzControl.exe")), "control " + kVersion.toUtf8());
    const QString summaryFile = page.window->engine.summaryFile;
    // The engine names the summary in Windows form below the root with an UpdateInfo_ prefix;
    // HostPath turns it into a path this host can check.
    QVERIFY(summaryFile.startsWith(WindowsFolder(root) + QLatin1String("UpdateInfo_")));
    QVERIFY(QFileInfo::exists(HostPath(summaryFile)));

    // Continue leads to the summary, the last page, where Continue is hidden.
    page.window->ui.buttonContinue->click();
    const QString summary = page.window->uiSummary.textSummary->toPlainText();
    QVERIFY2(summary.contains(QStringLiteral("Files NOT updated")), qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("Not updated: sub\\cfg_global\\globalconfig.ini")));
    QVERIFY(summary.contains(QStringLiteral("wzSubmission plugins updated")));
    QVERIFY(page.window->ui.buttonContinue->isHidden());
}

// Any account may change the root between the run and the click on Continue:
// the page shows only a summary that is a regular file below the root, of a
// size that a summary can have, loads nothing that the summary names, and
// says why it shows no summary.
void TestRunInstall::swappedSummary_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("said"); // on the page instead of the summary

    // The start of the text the page shows in place of a summary it refuses to read; the locked
    // row expects its own reason.
    const QString unreadable = QStringLiteral("Unable to read the update summary '");
    // The kept summary is shown and nothing is said in its place.
    QTest::newRow("kept") << QString() << true << QString();
    QTest::newRow("link to a file outside the root") << QStringLiteral("link") << false << unreadable;
    QTest::newRow("huge file") << QStringLiteral("huge") << false << unreadable;
    QTest::newRow("FIFO") << QStringLiteral("fifo") << false << unreadable;
    // Markup appended to a kept summary still lets the summary show, but what that markup names
    // outside the root must stay unloaded.
    QTest::newRow("picture and style sheet outside the root") << QStringLiteral("resources") << true << QString();
    QTest::newRow("root locked by another process")
        << QStringLiteral("locked") << false << QStringLiteral("' is locked by another process");
}

void TestRunInstall::swappedSummary()
{
    QFETCH(QString, swap);
    QFETCH(bool, shown);
    QFETCH(QString, said);
    CaseFolders folders;
    if (!folders.Prepare(Package::Update))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    // A file outside the root whose text, if it were ever shown, would contain "outside the root",
    // which every row checks for.
    const QString outside = folders.path() + QLatin1String("/secret.htm");
    QVERIFY(WriteTestFile(outside, "<p>Files NOT updated: outside the root</p>"));
    // A picture and a style sheet outside the root, named only by the "resources" row and checked
    // as unloaded in every row.
    const QString picture = folders.path() + QLatin1String("/picture.png");
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    const QString styleSheet = folders.path() + QLatin1String("/style.css");
    QVERIFY(WriteTestFile(styleSheet, "body { color: red }"));
    WriteInstallationWithNotes(root);
    SettingsPage page(root);
    QVERIFY(page.ClickInstall({QMessageBox::Ok}));
    const QString summaryFile = HostPath(page.window->engine.summaryFile);
    // The update made a regular summary file, which each swap then replaces or extends.
    QVERIFY(QFileInfo(summaryFile).isFile());

    // The three swaps that replace the summary remove it first, so the link, the large file or the
    // FIFO takes its exact name.
    if (swap == QLatin1String("link") || swap == QLatin1String("huge") || swap == QLatin1String("fifo"))
        QVERIFY(QFile::remove(summaryFile));
    if (swap == QLatin1String("link"))
        QVERIFY(QFile::link(outside, summaryFile));
    if (swap == QLatin1String("huge")) {
        QFile huge(summaryFile);
        // 1 << 30 is 1073741824 bytes; the file starts with a valid summary, so only its size can
        // keep it from being shown.
        const qint64 gibibyte = qint64(1) << 30;
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write("<p>Files NOT updated: huge</p>") > 0
                && huge.resize(gibibyte));
    }
    if (swap == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(summaryFile).constData(), 0666), 0);
    if (swap == QLatin1String("resources")) {
        QFile summary(summaryFile);
        QVERIFY(summary.open(QIODevice::Append));
        // The tags name the absolute paths of the style sheet and picture outside the root.
        summary.write(QFile::encodeName(QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><img src=\"%2\">")
                                            .arg(styleSheet, picture)));
    }
    // The root is opened in every row but locked only in the "locked" one. LOCK_NB makes flock
    // fail at once instead of waiting, and closing the descriptor after the click drops the lock.
    const int rootLock = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(rootLock >= 0);
    if (swap == QLatin1String("locked"))
        QCOMPARE(::flock(rootLock, LOCK_EX | LOCK_NB), 0);

    page.window->ui.buttonContinue->click();
    ::close(rootLock);
    const QString summary = page.window->uiSummary.textSummary->toPlainText();
    // Shown summaries contain their marker text; refused ones do not.
    QCOMPARE(summary.contains(QStringLiteral("Files NOT updated")), shown);
    QVERIFY(!summary.contains(QStringLiteral("outside the root")));
    if (!said.isEmpty()) {
        // A refused summary is replaced by a fixed first line, followed by the reason.
        QVERIFY2(summary.startsWith(QLatin1String("The update summary cannot be shown.\n\n")), qPrintable(summary));
        QVERIFY2(summary.contains(said), qPrintable(summary));
    }
    const QTextDocument *document = page.window->uiSummary.textSummary->document();
    // The document must give neither the picture nor the style sheet, so the summary's markup
    // reached nothing outside the root.
    QVERIFY(document->resource(QTextDocument::ImageResource, QUrl(picture)).isNull());
    QVERIFY(document->resource(QTextDocument::StyleSheetResource, QUrl(styleSheet)).isNull());
    // The summary is the last page in every row: Continue is hidden and Close is enabled.
    QVERIFY(page.window->ui.buttonContinue->isHidden());
    QVERIFY(page.window->ui.buttonClose->isEnabled());
    // The page took the root only for its reading.
    QVERIFY(!page.window->engine.HoldsRoot());
}

// Only a fresh installation refuses a package folder inside the root.
void TestRunInstall::updateFromInsideTheRoot()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Update))
        return;
    // The package folder itself, with the separator that NewFolder would add, then holds an older
    // installation.
    const QString root = PackageFolder() + QLatin1Char('/');
    WriteInstallation(root);

    SettingsPage page(root);
    QVERIFY(page.ClickInstall({QMessageBox::Ok}));

    // The update neither refuses the root nor asks anything before Done.
    QCOMPARE(Titles(page.answerer), QStringList{QStringLiteral("Done")});
    QVERIFY(IsInstalled(root, Package::Update));
}

// A re-install moves what the package does not list aside; the window keeps
// the update mode and the REMOVED note for a later click in the same window.
void TestRunInstall::reinstall()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    // The blank in the name would draw the blank warning on a fresh installation; the re-install
    // shows none.
    const QString root = folders.NewFolder(QStringLiteral("farm root"));
    WriteInstallation(root);
    // A configuration file the package does not list, and a file at the root's top level that must
    // stay where it is.
    QVERIFY(WriteTestFile(root + QLatin1String("render_apps/_config/old.ini"), "[old]\r\n"));
    QVERIFY(WriteTestFile(root + QLatin1String("notes.txt"), "customer's"));

    SettingsPage page(root);
    // The re-install button is shown because the root holds an installation.
    QVERIFY(!page.window->uiInstall.buttonInstall_2->isHidden());
    QVERIFY(page.ClickReinstall({QMessageBox::Ok}));

    // No blank warning, no access rights, no emptying: the root is an installation.
    QCOMPARE(Titles(page.answerer), QStringList{QStringLiteral("Done")});
    QCOMPARE(page.answerer.boxes().at(0).text, kDoneWithNotes + kRemovedNote);
    CheckButtons(*page.window, Outcome::DoneWithNotes);
    // After a re-install, the engine marks both reinstall and update.
    QVERIFY(page.window->engine.reinstall);
    QVERIFY(page.window->engine.isUpdate);
    // The log counts moved entries as position and total, and writes the path with a backslash
    // after the top folder and a '/' below it.
    QVERIFY(LogLines(*page.window).contains(QStringLiteral("      1/  1 Moving render_apps\\_config/old.ini")));
    QVERIFY(!QFileInfo::exists(root + QLatin1String("render_apps/_config/old.ini")));
    // Moved files go to a "deprecated" folder beside their old place, with their contents kept.
    QCOMPARE(ReadTestFile(root + QLatin1String("render_apps/_config/deprecated/old.ini")), QByteArray("[old]\r\n"));
    QVERIFY(QFileInfo::exists(root + QLatin1String("notes.txt")));
    QVERIFY(IsInstalled(root, Package::Fresh));

    // The install button now updates, and the note of the earlier run stays.
    QVERIFY(page.ClickInstall({QMessageBox::Ok}));
    // The second click adds a second Done box with the same REMOVED note, while reinstall is
    // cleared.
    QCOMPARE(Titles(page.answerer), (QStringList{QStringLiteral("Done"), QStringLiteral("Done")}));
    QCOMPARE(page.answerer.boxes().at(1).text, kDoneWithNotes + kRemovedNote);
    QVERIFY(!page.window->engine.reinstall);
    // The log keeps the lines of both runs.
    QCOMPARE(CountOf(LogLines(*page.window), QStringLiteral("Installation Done.")), 2);

    page.window->ui.buttonContinue->click();
    // The summary after the later run still lists the files removed by the re-install.
    QVERIFY(page.window->uiSummary.textSummary->toPlainText().contains(QStringLiteral("Files removed")));
}

// What another account put into a configuration folder: a name that is
// markup, a file only root may read, a link. The summary shows the name as
// text, the file keeps its rights in "deprecated", and the link stays, said once.
void TestRunInstall::reinstallOverHostileEntries()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    WriteInstallation(root);
    CWidePath rootPath(WindowsFolder(root));
    // Access to the root must be granted before the hostile entries are made.
    QVERIFY(GrantFolderAccess(rootPath));
    const QString config = root + QLatin1String("render_apps/_config/");
    const QString picture = QDir(folders.path()).canonicalPath() + QLatin1String("/picture.png");
    QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(picture));
    // A file name cannot hold '/', so each slash of the picture's path is written as the character
    // reference "&#47;". Read as markup, the name would be an img tag that loads that picture.
    const QString slashesAsReferences = QString(picture).replace(QLatin1Char('/'), QLatin1String("&#47;"));
    const QString markup = QLatin1String("<img src=") + slashesAsReferences + QLatin1Char('>');
    QVERIFY(WriteTestFile(config + markup, "markup"));
    QVERIFY(WriteTestFile(config + QLatin1String("license.key"), "licence"));
    // Owner-only rights on the licence file, which the move must keep.
    QVERIFY(QFile::setPermissions(config + QLatin1String("license.key"), QFile::ReadOwner | QFile::WriteOwner));
    // odd.lnk is a link to the installation's own ini in the same folder.
    QVERIFY(QFile::link(config + QLatin1String("maya.ini"), config + QLatin1String("odd.lnk")));

    SettingsPage page(root);
    QVERIFY(page.ClickReinstall({QMessageBox::Ok}));

    // The unlisted entries make this a run with the REMOVED note.
    QCOMPARE(page.answerer.boxes().at(0).text, kDoneWithNotes + kRemovedNote);
    const QString moved = config + QLatin1String("deprecated/license.key");
    QCOMPARE(ReadTestFile(moved), QByteArray("licence"));
    // QFile reports the User bits for the current user, who owns the file, so this is exactly the
    // owner-only set made above.
    QCOMPARE(QFile::permissions(moved), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The link is left in place, not moved to deprecated.
    QVERIFY(QFileInfo(config + QLatin1String("odd.lnk")).isSymLink());
    // The log names the link exactly once, however the re-install walks the folder.
    QCOMPARE(
        CountOf(LogLines(*page.window), QStringLiteral("'render_apps\\_config/odd.lnk' is no regular file and stays "
                                                       "where it is.")),
        1);

    page.window->ui.buttonContinue->click();
    const QString summary = page.window->uiSummary.textSummary->toPlainText();
    // The markup name appears literally in the summary's plain text, so it was shown as text
    // rather than parsed.
    QVERIFY2(summary.contains(QLatin1String("render_apps\\_config/") + markup), qPrintable(summary));
    QVERIFY(!summary.contains(QStringLiteral("odd.lnk")));
    // The moved licence is listed exactly once.
    QCOMPARE(summary.count(QStringLiteral("license.key")), 1);
    // The picture named by the markup was not loaded.
    QVERIFY(
        page.window->uiSummary.textSummary->document()->resource(QTextDocument::ImageResource, QUrl(picture)).isNull());
}

void TestRunInstall::clientRestart_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("command"); // of autoload/setup.cmd; empty: none written

    // Ticked, there is no question and setup.cmd asks to restart server and clients. Unticked, the
    // warning comes: Ignore writes a restart of the server alone, and Abort writes nothing and
    // stops.
    QTest::newRow("clients restart") << true << 0 << QByteArray("RestartServerAndClients\r\n\r\n");
    QTest::newRow("no restart, Ignore") << false << int(QMessageBox::Ignore) << QByteArray("RestartServer\r\n\r\n");
    QTest::newRow("no restart, Abort") << false << int(QMessageBox::Abort) << QByteArray();
}

void TestRunInstall::clientRestart()
{
    QFETCH(bool, ticked);
    QFETCH(int, answer);
    QFETCH(QByteArray, command);
    CaseFolders folders;
    // The package with client and server programs is used here.
    if (!folders.Prepare(Package::UpdateWithPrograms))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    WriteInstallation(root);
    // The autoload folder exists before the run so setup.cmd can be written into it. The snapshot
    // includes the folder, so after Abort it must still be empty.
    QVERIFY(QDir().mkpath(root + QLatin1String("autoload")));
    const TreeSnapshot before = SnapshotTree(root);

    SettingsPage page(root);
    // The restart box is ticked by default.
    QVERIFY(page.window->uiInstall.checkClients->isChecked());
    page.window->uiInstall.checkClients->setChecked(ticked);
    if (!ticked)
        page.answerer.AnswerBox(static_cast<QMessageBox::StandardButton>(answer));
    // Only Abort stops: a ticked row, whose answer is 0, and Ignore both run.
    const bool runs = answer != QMessageBox::Abort;
    if (runs)
        page.answerer.AnswerBox(QMessageBox::Ok);
    QVERIFY(page.ClickInstall());

    if (!ticked) {
        CheckBox(page.answerer.boxes().at(0), QMessageBox::Warning, QStringLiteral("Warning"), kRestartText,
                 QMessageBox::Abort | QMessageBox::Ignore);
    }
    QCOMPARE(ReadTestFile(root + QLatin1String("autoload/setup.cmd")), command);
    if (runs) {
        QVERIFY(IsInstalled(root, Package::UpdateWithPrograms));
        CheckButtons(*page.window, Outcome::Done);
    } else {
        // An aborted update changed no file, logged nothing and left the install button disabled.
        QCOMPARE(SnapshotTree(root), before);
        QCOMPARE(LogLines(*page.window), QStringList());
        CheckButtons(*page.window, Outcome::StoppedAtRestart);
    }
}

void TestRunInstall::failingRun()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    // The write test needs bin\lx64 beside bin\win64.
    QVERIFY(QDir().mkpath(root + QLatin1String("bin/win64")));

    // bin/win64 makes the root non-empty, so the emptying question comes too: No to rights, No to
    // emptying, Ok to the failure.
    SettingsPage page(root);
    QVERIFY(page.ClickInstall({QMessageBox::No, QMessageBox::No, QMessageBox::Ok}));

    QCOMPARE(Titles(page.answerer),
             (QStringList{QStringLiteral("Access rights"), QStringLiteral("Empty Folder"), QStringLiteral("Failure")}));
    const ModalBox failure = page.answerer.boxes().at(2);
    // The box shows the engine's error text as it stands.
    CheckBox(failure, QMessageBox::Warning, QStringLiteral("Failure"), page.window->engine.errorText, QMessageBox::Ok);
    const QString expectedStart = QLatin1String("Testing write access failed. Upate cancelled.\n\nUnable to "
                                                "rename/access file '")
                                  + WindowsFolder(root) + QLatin1String("bin\\lx64\\setupRenameTest'\n");
    // Only the start is fixed; it names the rename test file in bin\lx64.
    QVERIFY2(failure.text.startsWith(expectedStart), qPrintable(failure.text));
    CheckButtons(*page.window, Outcome::Failed);
    QVERIFY(!LogLines(*page.window).contains(QStringLiteral("Installation Done.")));
    // The failure came before copying, so the package's control program is absent.
    QVERIFY(!QFileInfo::exists(root + QLatin1String("bin/win64/wzControl.exe")));
}

// Log lines let events run: whatever the user does meanwhile must not reach
// the engine or take the page away, and the controls that do nothing then
// show it.
void TestRunInstall::guardDuringRun()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    // A second installation that the handler types in during the run; it must stay untouched.
    const QString other = folders.NewFolder(QStringLiteral("other"));
    WriteInstallation(other);
    const TreeSnapshot otherBefore = SnapshotTree(other);

    SettingsPage page(root);
    wzSetup *setup = page.window.get();
    // The controls that must be disabled while the run works.
    const QList<QWidget *> ignored{setup->uiInstall.editWZRoot, setup->uiInstall.buttonBrowse,
                                   setup->uiInstall.buttonInstall_2, setup->ui.buttonContinue,
                                   setup->ui.buttonClose};
    // closed starts true, so the final check fails if the handler never ran; fired lets the
    // handler act only on the first matching line.
    bool fired = false;
    bool closed = true;
    QStringList enabledDuringRun;
    QString fieldDuringRun;
    // The engine's log signal arrives during the run; with setup as context, the connection ends
    // with the window. The handler records which controls are enabled, calls each slot directly,
    // past any disabled button, and tries to close the window.
    QObject::connect(&setup->engine, &wzSetupConsole::WriteLogSignal, setup, [&](const QString &line) {
        if (fired || line != QLatin1String("Copying new files..."))
            return;
        fired = true;
        for (QWidget *widget : ignored) {
            if (widget->isEnabled())
                enabledDuringRun << widget->objectName();
        }
        setup->buttonInstall_clicked();
        setup->buttonInstall_2_clicked();
        // Typing another root during the run must not change the field, which fieldDuringRun
        // records.
        EnterRoot(*setup, other);
        fieldDuringRun = setup->uiInstall.editWZRoot->text();
        setup->editWZRoot_editingFinished();
        setup->uiInstall.buttonBrowse->click();
        setup->buttonBrowse_clicked();
        setup->on_buttonContinue_clicked();
        setup->ui.buttonClose->click();
        // close() returns false when the window refuses to close.
        closed = setup->close();
    });
    const bool answered = page.ClickInstall({QMessageBox::No, QMessageBox::Ok});

    QVERIFY(fired);
    QCOMPARE(enabledDuringRun, QStringList());
    // The field still shows the root of the run.
    QCOMPARE(fieldDuringRun, root);
    QVERIFY(answered);
    QCOMPARE(Titles(page.answerer), (QStringList{QStringLiteral("Access rights"), QStringLiteral("Done")}));
    QVERIFY(!closed);
    QVERIFY(page.window->isVisible());
    QCOMPARE(page.window->step, 4);
    QVERIFY(page.window->editLog);
    QCOMPARE(CountOf(LogLines(*page.window), QStringLiteral("Installation Done.")), 1);
    // Nothing examined the other installation: the engine knows no installed version and no
    // re-install is offered.
    QVERIFY(page.window->engine.installedVersion.isEmpty());
    QVERIFY(page.window->uiInstall.buttonInstall_2->isHidden());
    QCOMPARE(page.window->uiInstall.editWZRoot->text(), root);
    QVERIFY(IsInstalled(root, Package::Fresh));
    QCOMPARE(SnapshotTree(other), otherBefore);
    CheckButtons(*page.window, Outcome::Done);

    // After the run, the window closes normally.
    QVERIFY(page.window->close());
}

// A simulation asks its questions but changes neither the folder's rights nor
// its files; the log says what a real run would have done.
void TestRunInstall::simulatedFreshInstallation()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    // Owner-only rights, recorded to compare after the simulation.
    QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QFile::Permissions rights = QFile::permissions(root);
    QVERIFY(WriteTestFile(root + QLatin1String("notes.txt"), "customer's"));
    // The root is not empty, so the emptying question is asked.
    QVERIFY(WriteTestFile(root + QLatin1String("sub/version.info"), "customer's version\n"));
    // The simulated run still creates the folders of the copy list.
    const auto files = [&root] {
        TreeSnapshot snapshot = SnapshotTree(root);
        for (auto it = snapshot.begin(); it != snapshot.end();)
            it = it.value() == QLatin1String("<folder>") ? snapshot.erase(it) : it + 1;
        return snapshot;
    };
    const TreeSnapshot before = files();

    SettingsPage page(root);
    // Set before the click, so the whole run is simulated.
    page.window->engine.simulate = true;
    // Apply and Ok are given to both questions, yet nothing may change.
    QVERIFY(page.ClickInstall({QMessageBox::Apply, QMessageBox::Ok, QMessageBox::Ok}));

    QCOMPARE(Titles(page.answerer),
             (QStringList{QStringLiteral("Access rights"), QStringLiteral("Empty Folder"), QStringLiteral("Done")}));
    QCOMPARE(files(), before);
    QCOMPARE(QFile::permissions(root), rights);
    const QString log = page.window->uiInstall.editLog->toPlainText();
    // The log carries the notices from freshrootnotices.h that a real run would act on.
    QVERIFY2(log.contains(AccessRightsNotice()), qPrintable(log));
    QVERIFY2(log.contains(EmptyRootNotice(WindowsFolder(root))), qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("Access rights changed.")));
    QCOMPARE(LogLines(*page.window).constLast(), QStringLiteral("Installation Done."));
    CheckButtons(*page.window, Outcome::Done);
}

// Another process holds the root's lock: the window asks nothing and changes
// nothing.
void TestRunInstall::heldRootIsRefused()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    const QString root = folders.NewFolder(QStringLiteral("farm"));
    QVERIFY(WriteTestFile(root + QLatin1String("notes.txt"), "customer's"));
    const TreeSnapshot before = SnapshotTree(root);
    const QFile::Permissions rightsBefore = QFile::permissions(root);
    // The lock is taken on a descriptor of this process. flock locks belong to their open file
    // description, so an attempt through any other descriptor fails as if another process held it.
    const int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    QCOMPARE(::flock(folder, LOCK_EX | LOCK_NB), 0);

    SettingsPage page(root);
    // One Ok for the failure box; any question would be unexpected.
    const bool answered = page.ClickInstall({QMessageBox::Ok});
    ::close(folder);

    QVERIFY(answered);
    QCOMPARE(Titles(page.answerer), QStringList{QStringLiteral("Failure")});
    // The failure names the root.
    QVERIFY2(page.answerer.boxes().at(0).text.contains(WindowsFolder(root)),
             qPrintable(page.answerer.boxes().at(0).text));
    QCOMPARE(SnapshotTree(root), before);
    QCOMPARE(QFile::permissions(root), rightsBefore);
    QCOMPARE(LogLines(*page.window), QStringList());
    CheckButtons(*page.window, Outcome::Stopped);
}

// The root's path leads elsewhere once the window has examined it (here while
// it warns about the blank): the window refuses it, names the folder it now
// leads to, and asks about nothing.
void TestRunInstall::rootSwappedAfterItsExamination()
{
    CaseFolders folders;
    if (!folders.Prepare(Package::Fresh))
        return;
    // The blank in the name makes the window show the warning during which the swap happens.
    const QString root = folders.NewFolder(QStringLiteral("farm root"));
    const QString other = folders.NewFolder(QStringLiteral("other"));
    QVERIFY(WriteTestFile(other + QLatin1String("notes.txt"), "customer's"));
    // Owner-only rights on the other folder, so a change of rights there would show.
    QVERIFY(QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const TreeSnapshot otherBefore = SnapshotTree(other);
    const QFile::Permissions rightsBefore = QFile::permissions(other);

    SettingsPage page(root);
    bool swapped = false;
    page.answerer.AnswerBoxAfter(QMessageBox::Ignore, [&] {
        // The root is renamed to "farm root.old" and a link to other takes its name; chopped(1)
        // drops the trailing '/', so both calls take the folder's own path.
        swapped = QDir().rename(root, root.chopped(1) + QLatin1String(".old")) && QFile::link(other, root.chopped(1));
    });
    const bool answered = page.ClickInstall({QMessageBox::Ok});

    QVERIFY(swapped);
    QVERIFY(answered);
    // After the warning comes only the failure, before any rights or emptying question.
    QCOMPARE(Titles(page.answerer), (QStringList{QStringLiteral("Warning"), QStringLiteral("Failure")}));
    // The text names the root as typed and the folder it now leads to.
    QCOMPARE(page.answerer.boxes().at(1).text,
             QLatin1String("The installation folder '") + WindowsFolder(root) + QLatin1String("' now leads to '")
                 + WindowsFolder(other)
                 + QLatin1String("', which is not the folder that was examined. Nothing has been changed there.\n"));
    // The other folder keeps its files and its rights.
    QCOMPARE(SnapshotTree(other), otherBefore);
    QCOMPARE(QFile::permissions(other), rightsBefore);
    QCOMPARE(LogLines(*page.window), QStringList());
    CheckButtons(*page.window, Outcome::Stopped);
}

// QTEST_MAIN creates a QApplication for the window's widgets.
QTEST_MAIN(TestRunInstall)
#include "tst_runinstall.moc"
