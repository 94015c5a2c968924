// The settings page: filled from the package, following the root field, the
// drive-letter banner and the folder dialog. Every case runs in a child placed
// in a package folder of its own (see packagefoldercase.h).

#include "foundation/paths.h"
#include "setup/mappeddrive.h"
#include "setup/wzsetup.h"
#include "support/modalanswerer.h"
#include "support/packagebuilder.h"
#include "support/packagefoldercase.h"
#include "support/wizarddriver.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Options for WritePackage, set by brace initialisation in the field order update, from,
// withDeletes, clearLogs. `{}` gives an installation package with delete entries that keeps the
// logs.
struct PackageKind
{
    // True makes the package an update. `from` then holds the version it updates from, such as
    // "9.0.05+", and stays empty for an installation.
    bool update = false;
    QString from;
    bool withDeletes = true;
    bool clearLogs = false;
};

// Builds one fixed package: two files and the folder render_apps/_config, plus two delete entries
// unless `withDeletes` is false. It returns WriteWizardPackage's result, so callers can wrap it in
// QVERIFY.
bool WritePackage(const PackageKind &kind)
{
    WizardPackage package;
    package.update = kind.update;
    package.from = kind.from;
    package.clearLogs = kind.clearLogs;
    package.files.insert(QStringLiteral("bin/win64/wzServerconsole.exe"), "server");
    package.folders << QStringLiteral("render_apps/_config");
    package.files.insert(QStringLiteral("render_apps/_submitplugins/maya/wzSubmit_Maya.py"), "plugin");
    // The second value marks a folder: filledFromPackage expects "plugins64\old     (dir)" in the
    // remove table but "bin\win64\old.dll" with no mark.
    if (kind.withDeletes) {
        package.deletes.insert(QStringLiteral("bin/win64/old.dll"), false);
        package.deletes.insert(QStringLiteral("plugins64/old"), true);
    }
    return WriteWizardPackage(package);
}

// An installation of `version` in a folder of the temporary directory.
QString MakeInstallation(const QTemporaryDir &dir, const QString &name, const QString &version)
{
    // The canonical form of the temporary path, so the roots the tests enter and compare with the
    // field and with Windows(root) have no symlinked parts.
    const QString root = QDir(dir.path()).canonicalPath() + QLatin1Char('/') + name;
    // The global config and sub/version.info make the folder read as an installation. Folders
    // without them leave installedVersion empty.
    WriteTestFile(root + QLatin1String("/sub/cfg_global/globalconfig.ini"), "[global]\n");
    WriteTestFile(root + QLatin1String("/sub/version.info"), version.toUtf8() + '\n');
    return root;
}

// The backslash form that engine.root, warnedRoot and the warning text are compared with. The
// engine adds a trailing backslash to folders, so the tests append '\' themselves.
QString Windows(const QString &hostPath)
{
    return ToNativeSeparators(hostPath);
}

} // namespace

// Qt Test runs each private slot as a case, and runs it once per row of its `_data` slot where one
// exists.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filledFromPackage_data();
    void filledFromPackage();
    void rootFieldFollowsInstallations();
    void mismatchWarning_data();
    void mismatchWarning();
    void mismatchWarningOncePerRoot();
    void noRootChangeDuringRun();
    void rootArgument_data();
    void rootArgument();
    void driveLetterBanner_data();
    void driveLetterBanner();
    void shareSplice();
    void browse_data();
    void browse();
};

// Runs once per process, before any case, and sets up the application the windows need.
void TestSettingsPage::initTestCase()
{
    SetUpWizardApplication();
}

void TestSettingsPage::filledFromPackage_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("withDeletes");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<QString>("versionLine");

    QTest::newRow("installation") << false << QString() << true << "Install Vantreo"
                                  << "You are installing WZ version 9.1.23";
    QTest::newRow("installation without delete entries")
        << false << QString() << false << "Install Vantreo" << "You are installing WZ version 9.1.23";
    QTest::newRow("update") << true << "9.0.05+" << true << "Update Vantreo"
                            << "Update from    9.0.05(+ all higher versions)    to    9.1.23.\n"
                               "Found installed WZ version: ";
    QTest::newRow("update from any version") << true << QString() << false << "Update Vantreo"
                                             << "Update.\nInstalled WZ version is: ";
}

void TestSettingsPage::filledFromPackage()
{
    // In the parent process the case only starts a child in a fresh package folder and returns.
    // The checks below run in that child.
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(bool, update);
    QFETCH(QString, from);
    QFETCH(bool, withDeletes);
    QFETCH(QString, buttonText);
    QFETCH(QString, versionLine);
    // The fourth field is clearLogs, set to `update`, so only update rows expect checkClearLog
    // ticked.
    QVERIFY(WritePackage({update, from, withDeletes, update}));
    // The package must be written first, because the window reads it when it opens.
    auto window = OpenSettingsPage();
    const Ui_page_install &page = window->uiInstall;

    QCOMPARE(page.buttonInstall->text(), buttonText);
    QCOMPARE(page.labelUpdateInfo->text(), versionLine);
    QCOMPARE(page.groupUpdate->isVisible(), update);
    QVERIFY(page.buttonInstall_2->isHidden());
    QVERIFY(page.labelUNCError->isHidden());
    QVERIFY(page.labelUpdateVersionError->isHidden());
    QVERIFY(page.editLog->isHidden());
    QVERIFY(!page.buttonApplyExec->isEnabled());

    // Entries appear in backslash form, one per line, with folders marked by five spaces and
    // "(dir)".
    QCOMPARE(page.tableFilesAdd->toPlainText(),
             QStringLiteral("bin\\win64\\wzServerconsole.exe\nrender_apps\\_config     (dir)\n"
                            "render_apps\\_submitplugins\\maya\\wzSubmit_Maya.py"));
    // Without delete entries, the remove label and table are hidden and the table stays empty.
    QCOMPARE(page.labelRemove->isVisible(), withDeletes);
    QCOMPARE(page.tableFilesRemove->isVisible(), withDeletes);
    if (withDeletes)
        QCOMPARE(page.tableFilesRemove->toPlainText(),
                 QStringLiteral("bin\\win64\\old.dll\nplugins64\\old     (dir)"));
    else
        QCOMPARE(page.tableFilesRemove->toPlainText(), QString());

    // The boxes show the engine's plan; only the clients' box takes clicks.
    QVERIFY(page.checkCopy->isChecked());
    // The delete box follows whether the package has anything to delete.
    QCOMPARE(page.checkDelete->isChecked(), withDeletes);
    QVERIFY(page.checkServer->isChecked());
    QVERIFY(!page.checkClients->isChecked());
    QCOMPARE(page.checkClearLog->isChecked(), update);
    QVERIFY(page.checkUpdateSubmission->isChecked());
    // Only the clients' box can be clicked: the server box is ticked but disabled.
    QVERIFY(page.checkClients->isEnabled());
    QVERIFY(!page.checkServer->isEnabled());
}

// Return in the root field reads that root's installed state; the re-install
// button, once shown, stays.
void TestSettingsPage::rootFieldFollowsInstallations()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    // The default package: an installation with delete entries.
    QVERIFY(WritePackage({}));
    QTemporaryDir dir;
    const QString installation = MakeInstallation(dir, QStringLiteral("farm"), QStringLiteral("9.1.05rc"));
    // An existing folder with no installation files, so reading it finds no installed version.
    const QString empty = QDir(dir.path()).canonicalPath() + QLatin1String("/empty");
    QVERIFY(QDir().mkpath(empty));
    auto window = OpenSettingsPage();
    const Ui_page_install &page = window->uiInstall;
    QVERIFY(page.buttonInstall_2->isHidden());

    // Entering a root with no installation neither sets a version nor shows the re-install button.
    EnterRoot(*window, empty);
    QVERIFY(page.buttonInstall_2->isHidden());
    QCOMPARE(window->engine.installedVersion, QString());

    EnterRoot(*window, installation);
    // The engine keeps the root in backslash form with a trailing backslash, while the field keeps
    // the text as entered (see below).
    QCOMPARE(window->engine.root, Windows(installation) + QLatin1Char('\\'));
    // The written version "9.1.05rc" is reported as "9.1.04  [9.1.05 Release Candidate]".
    QCOMPARE(window->engine.installedVersion, QStringLiteral("9.1.04  [9.1.05 Release Candidate]"));
    QVERIFY(page.buttonInstall_2->isVisible());
    QCOMPARE(page.editWZRoot->text(), installation);

    // Going back to an empty root clears the version, but the re-install button stays and the info
    // line keeps the installation text.
    EnterRoot(*window, empty);
    QCOMPARE(window->engine.installedVersion, QString());
    QVERIFY(page.buttonInstall_2->isVisible());
    QCOMPARE(page.labelUpdateInfo->text(), QStringLiteral("You are installing WZ version 9.1.23"));
}

void TestSettingsPage::mismatchWarning_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("installed");
    // A warning is expected when the installed version sorts before the "from" version as text.
    // "9.0.10" sorts before "9.0.5" because '1' < '5', so the last row warns although 10 > 5 as
    // numbers.
    QTest::addColumn<bool>("warns");
    QTest::newRow("from this version and higher") << "9.0.05+" << "9.0.05" << false;
    QTest::newRow("from a lower version and higher") << "9.0.05+" << "9.0.10" << false;
    QTest::newRow("from a higher version and higher") << "9.0.05+" << "9.0.01" << true;
    QTest::newRow("from exactly this version") << "9.0.05" << "9.0.05" << false;
    QTest::newRow("from a higher version") << "9.0.05" << "9.0.01" << true;
    // A text comparison, not a numeric one.
    QTest::newRow("compared as text") << "9.0.5" << "9.0.10" << true;
}

// The update's "from" version as the package writes it, without its '+',
// compared as text with the installed one.
void TestSettingsPage::mismatchWarning()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(QString, from);
    QFETCH(QString, installed);
    QFETCH(bool, warns);
    // An update from `from`, with delete entries and logs kept.
    QVERIFY(WritePackage({true, from}));
    QTemporaryDir dir;
    const QString root = MakeInstallation(dir, QStringLiteral("farm"), installed);
    auto window = OpenSettingsPage();

    // An Ok answer is queued only for rows that expect the warning. AllAnswered must then hold,
    // with Report explaining any difference.
    ModalAnswerer answerer;
    if (warns)
        answerer.AnswerBox(QMessageBox::Ok);
    EnterRoot(*window, root);
    QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
    // The installed version is read whether or not the box appears.
    QCOMPARE(window->engine.installedVersion, installed);
    if (!warns)
        return;
    const ModalBox box = answerer.boxes().at(0);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Warning"));
    // thisVersionFrom is the "from" version without its '+'. The root appears in backslash form
    // with its trailing backslash.
    QCOMPARE(box.text, QLatin1String("You are using an update from version ") + window->engine.thisVersionFrom
                           + QLatin1String(".\nBut your installed WZ version is ") + installed + QLatin1String(" (")
                           + Windows(root)
                           + QLatin1String("\\).\n\nThis update does not seem to fit for your installed WZ "
                                           "version."));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
}

// The warning shows once for a root, whichever form the field shows it in
// (as typed or as "-wzRoot" gave it, or with backslashes as the engine
// gives it back), and again for another root.
void TestSettingsPage::mismatchWarningOncePerRoot()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QVERIFY(WritePackage({true, QStringLiteral("9.0.05+")}));
    QTemporaryDir dir;
    // Two installations below the update's 9.0.05 (older, oldest), which warn, and one above it
    // (newer), which fits.
    const QString older = MakeInstallation(dir, QStringLiteral("older"), QStringLiteral("9.0.01"));
    const QString oldest = MakeInstallation(dir, QStringLiteral("oldest"), QStringLiteral("9.0.00"));
    const QString newer = MakeInstallation(dir, QStringLiteral("newer"), QStringLiteral("9.0.10"));
    // The form the engine gives a root back in, which the field shows after opening with an
    // argument.
    const QString olderFolder = Windows(older) + QLatin1Char('\\');
    std::unique_ptr<wzSetup> window;
    {
        ModalAnswerer answerer;
        answerer.AnswerBox(QMessageBox::Ok);
        // The root is passed as the argument, so the warning appears while the page opens. That is
        // why the answer is queued before the call.
        window = OpenSettingsPage(older);
        QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
        QCOMPARE(window->uiInstall.editWZRoot->text(), olderFolder);
        // The warned root is remembered in the engine's backslash form.
        QCOMPARE(window->warnedRoot, olderFolder);
    }
    {
        ModalAnswerer answerer; // the same root in either form, and a fitting one: no box
        EnterRoot(*window, older);
        EnterRoot(*window, olderFolder);
        // A fitting root shows no box and leaves warnedRoot as it is.
        EnterRoot(*window, newer);
        QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
        // The newer installation was still read.
        QCOMPARE(window->engine.installedVersion, QStringLiteral("9.0.10"));
    }
    {
        // Two boxes: oldest warns and replaces the remembered root, so older warns again.
        ModalAnswerer answerer;
        answerer.AnswerBox(QMessageBox::Ok);
        answerer.AnswerBox(QMessageBox::Ok);
        EnterRoot(*window, oldest);
        EnterRoot(*window, older);
        QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
        // The first box belongs to the oldest installation.
        QVERIFY(answerer.boxes().at(0).text.contains(QLatin1String("installed WZ version is 9.0.00 (")));
        QCOMPARE(window->warnedRoot, olderFolder);
    }
    // The mismatch is shown only as a box, never by this label.
    QVERIFY(window->uiInstall.labelUpdateVersionError->isHidden());
}

// While a run works inside its slot, the root field stays editable, but the
// engine must not read another root.
void TestSettingsPage::noRootChangeDuringRun()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QVERIFY(WritePackage({}));
    QTemporaryDir dir;
    const QString installation = MakeInstallation(dir, QStringLiteral("farm"), QStringLiteral("9.1.00"));
    auto window = OpenSettingsPage();
    const QString rootBefore = window->engine.root;

    // Set directly to stand for a run inside its slot.
    window->runInProgress = true;
    EnterRoot(*window, installation);
    // During the run, neither root nor version change, and the re-install button stays hidden.
    QCOMPARE(window->engine.root, rootBefore);
    QCOMPARE(window->engine.installedVersion, QString());
    QVERIFY(window->uiInstall.buttonInstall_2->isHidden());

    window->runInProgress = false;
    // After the run ends, entering the same root is read normally.
    EnterRoot(*window, installation);
    QCOMPARE(window->engine.installedVersion, QStringLiteral("9.1.00"));
}

void TestSettingsPage::rootArgument_data()
{
    QTest::addColumn<bool>("argumentIsInstallation");
    QTest::addColumn<bool>("wzRootIsInstallation");
    QTest::addColumn<QString>("shown"); // "argument" or "wzroot"
    QTest::newRow("an installation") << true << true << "argument";
    QTest::newRow("no installation, WZ_ROOT one") << false << true << "wzroot";
    QTest::newRow("no installation, neither WZ_ROOT") << false << false << "argument";
}

void TestSettingsPage::rootArgument()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(bool, argumentIsInstallation);
    QFETCH(bool, wzRootIsInstallation);
    QFETCH(QString, shown);
    QVERIFY(WritePackage({}));
    QTemporaryDir dir;
    // Either an installation named "given" or a plain folder of that name.
    const QString argument = argumentIsInstallation
                                 ? MakeInstallation(dir, QStringLiteral("given"), QStringLiteral("9.1.00"))
                                 : QDir(dir.path()).canonicalPath() + QLatin1String("/given");
    // Makes the folder exist in both cases; for an installation it already does.
    QVERIFY(QDir().mkpath(argument));
    const QString wzRoot = wzRootIsInstallation
                               ? MakeInstallation(dir, QStringLiteral("environment"), QStringLiteral("9.0.00"))
                               : QDir(dir.path()).canonicalPath() + QLatin1String("/environment");
    // WZ_ROOT is set in backslash form, as either an installation or a folder that is never
    // created.
    qputenv("WZ_ROOT", Windows(wzRoot).toLocal8Bit());

    auto window = OpenSettingsPage(argument);
    // Row by row: an installation argument shows in backslash form with a trailing '\'. No
    // installation with an installed WZ_ROOT shows WZ_ROOT in that form. With neither, the
    // argument shows exactly as given.
    QString expected = shown == QLatin1String("wzroot") ? Windows(wzRoot) + QLatin1Char('\\') : argument;
    if (argumentIsInstallation)
        expected = Windows(argument) + QLatin1Char('\\');
    QCOMPARE(window->uiInstall.editWZRoot->text(), expected);
    // The re-install button shows whenever either candidate is an installation.
    QCOMPARE(window->uiInstall.buttonInstall_2->isVisible(), argumentIsInstallation || wzRootIsInstallation);
}

void TestSettingsPage::driveLetterBanner_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("banner");
    // Rows: two drive-letter forms show the banner; a host folder and a network path hide it.
    QTest::newRow("drive letter") << "C:\\farm\\" << true;
    QTest::newRow("bare drive") << "X:" << true;
    QTest::newRow("host folder") << "<host>" << false;
    QTest::newRow("network path") << "\\\\server\\share\\farm\\" << false;
}

// No drive letter is mapped here: a drive-letter root keeps its text and
// shows the banner; every other root hides it.
void TestSettingsPage::driveLetterBanner()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(QString, root);
    QFETCH(bool, banner);
    QVERIFY(WritePackage({}));
    QTemporaryDir dir;
    // "<host>" becomes an existing host folder.
    root.replace(QLatin1String("<host>"), QDir(dir.path()).canonicalPath());
    auto window = OpenSettingsPage();
    const Ui_page_install &page = window->uiInstall;

    // A drive-letter root first shows the banner, so each row shows whether the next root hides
    // it.
    EnterRoot(*window, QStringLiteral("C:\\before\\"));
    QVERIFY(page.labelUNCError->isVisible());
    EnterRoot(*window, root);
    QCOMPARE(page.labelUNCError->isVisible(), banner);
    // The field keeps the text as entered, even when no drive is mapped.
    QCOMPARE(page.editWZRoot->text(), root);
}

void TestSettingsPage::shareSplice()
{
    // The drive part is replaced by the share: on "\\server\share", "X:\farm\" becomes
    // "\\server\share\farm\".
    QCOMPARE(OnShare(QStringLiteral("\\\\server\\share"), QStringLiteral("X:\\farm\\")),
             QStringLiteral("\\\\server\\share\\farm\\"));
    // A bare drive becomes the share alone.
    QCOMPARE(OnShare(QStringLiteral("\\\\server\\share"), QStringLiteral("X:")), QStringLiteral("\\\\server\\share"));
    // X is not mapped here, so it has no remote name.
    QCOMPARE(RemoteNameOfDrive(QLatin1Char('X')), QString());
}

void TestSettingsPage::browse_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestSettingsPage::browse()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(bool, accept);
    QVERIFY(WritePackage({}));
    QTemporaryDir dir;
    // An existing folder, set below as the field's text in backslash form.
    const QString start = QDir(dir.path()).canonicalPath();
    const QString installation = MakeInstallation(dir, QStringLiteral("farm"), QStringLiteral("9.1.00"));
    auto window = OpenSettingsPage();
    const Ui_page_install &page = window->uiInstall;
    // The field holds Windows-form text; the dialog starts in the host folder it names.
    page.editWZRoot->setText(Windows(start));

    QString caption;
    QString startFolder;
    bool dirsOnly = false;
    bool keepsLinks = false;
    ModalAnswerer answerer;
    // The handler records the dialog's caption, start folder and options, then accepts with the
    // installation selected or rejects.
    answerer.AnswerDialog([&](QDialog *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(fileDialog);
        caption = fileDialog->windowTitle();
        startFolder = fileDialog->directory().absolutePath();
        dirsOnly = fileDialog->testOption(QFileDialog::ShowDirsOnly);
        keepsLinks = fileDialog->testOption(QFileDialog::DontResolveSymlinks);
        if (accept) {
            // Selecting the installation before accepting makes it the chosen folder.
            fileDialog->setDirectory(installation);
            dialog->accept(); // QFileDialog::accept through QDialog
        } else {
            fileDialog->reject();
        }
    });
    // The click opens the dialog, which the handler above answers.
    page.buttonBrowse->click();
    QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));

    QCOMPARE(caption, QStringLiteral("Browse Vantreo Root Directory"));
    // The dialog starts in the host folder, although the field held backslash text.
    QCOMPARE(startFolder, start);
    QVERIFY(dirsOnly);
    QVERIFY(keepsLinks);
    if (accept) {
        // Accepting puts the host path in the field and reads it as a root, which shows the
        // re-install button.
        QCOMPARE(page.editWZRoot->text(), installation);
        QCOMPARE(window->engine.installedVersion, QStringLiteral("9.1.00"));
        QVERIFY(page.buttonInstall_2->isVisible());
    } else {
        // Cancelling leaves both the field and the engine unchanged.
        QCOMPARE(page.editWZRoot->text(), Windows(start));
        QCOMPARE(window->engine.installedVersion, QString());
    }
}

// Generates main() for this test object, and the moc include supplies its meta-object code.
QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
