// The wizard's page sequence, the engine's initialisation from the window and
// the log view. Every case runs in a child placed in a package folder of its
// own, which the case writes before the window reads it.

#include "foundation/paths.h"
#include "setup/selfcontaineddocument.h"
#include "setup/wzsetup.h"
#include "support/modalanswerer.h"
#include "support/packagebuilder.h"
#include "support/packagefoldercase.h"
#include "support/wizarddriver.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// An installation package (or an update from `from`) with one file.
bool WritePackage(const QString &from = QString())
{
    // An update exactly when `from` is given, carrying one packaged file.
    WizardPackage package;
    package.update = !from.isEmpty();
    package.from = from;
    package.files.insert(QStringLiteral("bin/win64/wzControl.exe"), "control");
    return WriteWizardPackage(package);
}

// A path inside the current package folder, joined with '/'.
QString PackageFile(const QString &name)
{
    return PackageFolder() + QLatin1Char('/') + name;
}

// The page's title label, which every page but the start page has; there must
// be exactly one below the container, so no widget of an earlier page is left.
QString PageTitle(const wzSetup &window)
{
    // Finds labels by the object name "label". Any count but one returns "<n title labels>", so a
    // page left behind fails the comparison with a readable value.
    const QList<QLabel *> titles = window.ui.widget_pages->findChildren<QLabel *>(QStringLiteral("label"));
    return titles.size() == 1 ? titles.first()->text() : QStringLiteral("<%1 title labels>").arg(titles.size());
}

// Leads a fresh window to `page` (0 start ... 4 summary) the way the user would;
// the summary page is reached as after a run that left notes.
void GoToPage(wzSetup &window, int page)
{
    // For page 4 it clicks Continue four times. Before leaving page 1 it ticks the agreement, and
    // before leaving page 3 it enables Continue, which the settings page leaves disabled until a
    // run.
    for (int shown = 0; shown < page; ++shown) {
        if (shown == 1)
            window.uiEula.checkAccept->setChecked(true);
        if (shown == 3)
            window.ui.buttonContinue->setEnabled(true);
        window.ui.buttonContinue->click();
    }
    // A page's widgets show once the event loop runs.
    QCoreApplication::processEvents();
}

// Beginnings of the summary page's text, matched by summaryPage's rows.
const QString kNoSummary = QStringLiteral("The update summary cannot be shown.\n\n");
const QString kLongSummary = QStringLiteral("This update summary is too long to be shown formatted");
const QString kForeignSummary = QStringLiteral("This update summary holds markup that this program does not write");

// A summary shaped as the engine writes it, with `items` files moved aside.
QByteArray ProgramSummary(int items)
{
    // The header with CRLF line ends and the removed-files list that the items go into.
    QByteArray summary = "<!DOCTYPE html>\r\n<html>\r\n<body>\r\n<br>\r\n### Dec 12. 10:00.00 ###\r\n\r\n"
                         "<table border=\"0\">\r\n<tr><td>Installed WZ version was:</td><td> 9.1.0</td></tr>\r\n"
                         "</table><br><br>\r\n\r\n<hr>\r\n<h2>IMPORTANT ------ Files removed ------ IMPORTANT</h2>"
                         "\r\n<hr>\r\n<ul style=\"list-style-type:square\">\r\n";
    // Each item line is at least 56 bytes, growing with the digits of its number.
    for (int item = 0; item < items; ++item)
        summary += "    <li> render_apps\\_config/deprecated/file" + QByteArray::number(item) + ".cfg</li>\r\n";
    return summary + "</ul><br><br>\r\n\r\n</body>\r\n</html>\r\n";
}

// `depth` tables nested around "deep"; for example, 2 gives two opening runs, "deep", then two
// closing runs.
QByteArray NestedTables(int depth)
{
    return QByteArray("<table border=\"0\"><tr><td>").repeated(depth) + "deep"
           + QByteArray("</td></tr></table>").repeated(depth);
}

} // namespace

class TestWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageSequence();
    void failedInitialisation_data();
    void failedInitialisation();
    void informationPage_data();
    void informationPage();
    void versionCaption_data();
    void versionCaption();
    void closeOnEveryPage_data();
    void closeOnEveryPage();
    void summaryPage_data();
    void summaryPage();
    void summaryDocumentDrawsNoPicture();
};

void TestWizard::initTestCase()
{
    SetUpWizardApplication();
}

void TestWizard::pageSequence()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    // wzs.htm gives the information page its text.
    QVERIFY(WritePackage());
    QVERIFY(WriteTestFile(PackageFile(QStringLiteral("wzs.htm")), "<p>Notes of this release</p>"));
    auto window = OpenWizard();

    // The container keeps its object name, so pages are placed into it rather than replacing it.
    QCOMPARE(window->ui.widget_pages->objectName(), QStringLiteral("widget_pages"));
    // The start page's label is the only one found.
    QCOMPARE(window->ui.widget_pages->findChild<QLabel *>(QStringLiteral("label")), window->uiStart.label);
    QVERIFY(window->ui.widget_border->isHidden());
    // In its design size, larger than the offscreen screen: at the top left of
    // its available area, so that the title bar can be reached.
    QCOMPARE(window->size(), QSize(1024, 733));
    // The window is placed at the top left of the available area.
    QCOMPARE(window->pos(), window->screen()->availableGeometry().topLeft());
    // The start page is step 1 and page 0.
    QCOMPARE(window->step, 1);
    QCOMPARE(window->currentPage, 0);
    // No log view yet: the line goes nowhere.
    window->engine.WriteLogLine(QStringLiteral("before the settings page"), false, true);

    // The first click leads to the agreement and sets the version caption.
    window->ui.buttonContinue->click();
    QCOMPARE(PageTitle(*window), QStringLiteral("End User License Agreement"));
    QVERIFY(!window->ui.widget_border->isHidden());
    QVERIFY(window->uiEula.textInfo->toPlainText().startsWith(QStringLiteral("Vantreo End User License Agreement")));
    QVERIFY(window->uiEula.textInfo->isReadOnly());
    // The caption ends with a blank for an installation package.
    QCOMPARE(window->ui.labelInfo->text(), QStringLiteral("Vantreo ver 9.1.23 "));

    // The agreement gates the way on.
    window->ui.buttonContinue->click();
    // Without the agreement ticked, the click leaves the step at 2 and the page unchanged.
    QCOMPARE(window->step, 2);
    QCOMPARE(PageTitle(*window), QStringLiteral("End User License Agreement"));
    window->uiEula.checkAccept->setChecked(true);
    window->ui.buttonContinue->click();
    QCOMPARE(window->step, 3);
    QCOMPARE(PageTitle(*window), QStringLiteral("Information"));
    // The notes file's markup is shown as text.
    QCOMPARE(window->uiInfo.textInfo->toPlainText(), QStringLiteral("Notes of this release"));

    window->ui.buttonContinue->click();
    QCOMPARE(PageTitle(*window), QStringLiteral("Install"));
    // On the settings page, Continue is disabled, and its text points to the page's own button.
    QVERIFY(!window->ui.buttonContinue->isEnabled());
    QCOMPARE(window->ui.buttonContinue->text(), QStringLiteral("Please use the button above"));
    QCOMPARE(window->ui.buttonClose->text(), QStringLiteral("Abort && Close"));
    // The log view stays hidden until the first line arrives, and lines are joined by newlines.
    QVERIFY(window->uiInstall.editLog->isHidden());
    window->engine.WriteLogLine(QStringLiteral("first line"), true, false);
    window->engine.WriteLogLine(QStringLiteral("second line"), false, true);
    QVERIFY(!window->uiInstall.editLog->isHidden());
    QCOMPARE(window->uiInstall.editLog->toPlainText(), QStringLiteral("first line\nsecond line"));

    // The summary the engine wrote, in its encoding (Latin-1).
    QTemporaryDir root;
    const QString summary = root.path() + QLatin1String("/UpdateInfo_26-12-12.htm");
    // The byte 0xE9 is é in Latin-1. The zero byte ends the shown text, so "hidden" never appears.
    QVERIFY(WriteTestFile(summary, QByteArray("<p>Caf\xe9 ") + '\0' + "hidden</p>"));
    // Set directly, in backslash form, as a finished run would leave them.
    window->engine.root = ToNativeSeparators(root.path());
    window->engine.summaryFile = ToNativeSeparators(summary);
    // Enabled as after a run, so the click reaches the summary page.
    window->ui.buttonContinue->setEnabled(true);
    window->ui.buttonContinue->click();
    QCOMPARE(PageTitle(*window), QStringLiteral("Update Summary"));
    QCOMPARE(window->uiSummary.textSummary->toPlainText(), QStringLiteral("Caf\u00e9 "));
    QVERIFY(window->ui.buttonContinue->isHidden());
    QCOMPARE(window->ui.buttonClose->text(), QStringLiteral("Close"));
    QVERIFY(window->ui.buttonClose->isEnabled());
    // The log view is gone, so the next line goes nowhere.
    QVERIFY(!window->editLog);
    window->engine.WriteLogLine(QStringLiteral("after the summary page"), false, true);

    // Continue is hidden, but click() still runs its slot, which closes the window.
    window->ui.buttonContinue->click();
    QVERIFY(!window->isVisible());
    QCOMPARE(window->ui.widget_pages->objectName(), QStringLiteral("widget_pages"));
}

void TestWizard::failedInitialisation_data()
{
    QTest::addColumn<bool>("writeDescription");
    QTest::addColumn<QString>("errorStart");
    // A missing wzs.dat fails first; a packaged file with changed content fails its checksum.
    QTest::newRow("no description") << false << QStringLiteral("Unable to find config file wzs.dat!\n");
    QTest::newRow("broken packaged file") << true << QStringLiteral("Wrong CRC checksum");
}

void TestWizard::failedInitialisation()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(bool, writeDescription);
    QFETCH(QString, errorStart);
    if (writeDescription) {
        QVERIFY(WritePackage());
        // Overwrites the packaged file after the package is written, so its stored checksum no
        // longer fits.
        QVERIFY(WriteTestFile(PackageFile(QStringLiteral("files/bin/win64/wzControl.exe")), "broken"));
    }
    auto window = OpenWizard();

    ModalAnswerer answerer;
    // The failure box is answered Ok.
    answerer.AnswerBox(QMessageBox::Ok);
    window->ui.buttonContinue->click();
    QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));

    const ModalBox box = answerer.boxes().at(0);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Failure"));
    QVERIFY2(box.text.startsWith(errorStart), qPrintable(box.text));
    // The box shows the engine's whole error text.
    QCOMPARE(box.text, window->engine.errorText);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);

    // After the failure, the window stays on the start page with Continue disabled and the caption
    // ".".
    QVERIFY(!window->ui.buttonContinue->isEnabled());
    QVERIFY(window->ui.buttonClose->isEnabled());
    QCOMPARE(window->step, 1);
    QCOMPARE(window->currentPage, 0);
    QCOMPARE(window->ui.labelInfo->text(), QStringLiteral("."));
    QCOMPARE(window->ui.widget_pages->findChild<QLabel *>(QStringLiteral("label")), window->uiStart.label);
}

void TestWizard::informationPage_data()
{
    QTest::addColumn<QString>("files"); // blank-separated; a trailing '/' makes a folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown"); // empty: the view is hidden

    // Every written page ends in this text, after "<p>file: ".
    const QByteArray page = "Notes</p>";
    // Rows show the order: wzs.htm before info_update.htm before info_install.htm, with a folder
    // named like a page skipped.
    QTest::newRow("wzs.htm first") << "info_install.htm wzs.htm" << page << "wzs.htm";
    QTest::newRow("update page before install page")
        << "info_install.htm info_update.htm" << page << "info_update.htm";
    QTest::newRow("install page alone") << "info_install.htm" << page << "info_install.htm";
    QTest::newRow("none") << "" << page << "";
    // The explicit length keeps the zero byte and what follows, which a plain C string would drop.
    QTest::newRow("cut at a zero byte") << "wzs.htm" << QByteArray("Notes\0 hidden</p>", 17)
                                        << "wzs.htm";
    QTest::newRow("a folder is no page") << "wzs.htm/ info_install.htm" << page
                                         << "info_install.htm";
}

void TestWizard::informationPage()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(QString, files);
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QVERIFY(WritePackage());
    // A name ending in '/' becomes a folder; any other name becomes a page that starts with its
    // own name, so the shown page can be told.
    for (const QString &file : files.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(PackageFile(file)));
        else
            QVERIFY(WriteTestFile(PackageFile(file), "<p>" + file.toUtf8() + ": " + content));
    }
    auto window = OpenWizard();
    // Page 2 is the information page.
    GoToPage(*window, 2);

    QCOMPARE(PageTitle(*window), QStringLiteral("Information"));
    QCOMPARE(window->uiInfo.textInfo->isHidden(), shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(window->uiInfo.textInfo->toPlainText(), shown + QLatin1String(": Notes"));
}

void TestWizard::versionCaption_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("caption");
    QTest::newRow("installation") << "" << "Vantreo ver 9.1.23 ";
    // An update adds the "from" version, with '+' spelled out as "(+ all higher versions)".
    QTest::newRow("update") << "9.0.05+" << "Vantreo ver 9.1.23 .    Upgrade from 9.0.05(+ all higher versions).";
}

void TestWizard::versionCaption()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(QString, from);
    QFETCH(QString, caption);
    QVERIFY(WritePackage(from));
    auto window = OpenWizard();
    // The caption is set on the way to the agreement page.
    window->ui.buttonContinue->click();
    QCOMPARE(window->ui.labelInfo->text(), caption);
}

void TestWizard::closeOnEveryPage_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("start") << 0;
    QTest::newRow("agreement") << 1;
    QTest::newRow("information") << 2;
    QTest::newRow("settings") << 3;
    QTest::newRow("summary") << 4;
}

void TestWizard::closeOnEveryPage()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(int, page);
    QVERIFY(WritePackage());
    auto window = OpenWizard();
    // Each row closes from a different page; page 4 is reached as after a run.
    GoToPage(*window, page);
    QCOMPARE(window->currentPage, page);

    // Close hides the window on every page.
    window->ui.buttonClose->click();
    QVERIFY(!window->isVisible());
}

void TestWizard::summaryPage_data()
{
    QTest::addColumn<QByteArray>("summary"); // "%1" stands for a FIFO in the root
    QTest::addColumn<QString>("begins");     // the page's text
    QTest::addColumn<QString>("holds");

    const QByteArray picture = "<img src=\"%1\">";
    // 6*1024*1024/48 = 131072 items of at least 56 bytes each, so well over 6 MiB.
    const QByteArray sixMebibytes = ProgramSummary(6 * 1024 * 1024 / 48);
    // The picture is markup the engine does not write, so the page says so and shows the raw text.
    QTest::newRow("picture naming a FIFO")
        << ProgramSummary(3) + picture << kForeignSummary << QStringLiteral("<img src=\"/");
    // 20000 items are too many to format, but the text still reaches the last item.
    QTest::newRow("20,000 items") << ProgramSummary(20000) << kLongSummary
                                  << QStringLiteral("render_apps\\_config/deprecated/file19999.cfg");
    QTest::newRow("6 MiB") << sixMebibytes << kNoSummary
                           << QStringLiteral("It holds %1 bytes, more than the 4194304").arg(sixMebibytes.size());
    // Deep nesting counts as foreign markup.
    QTest::newRow("tables nested 30 deep") << NestedTables(30) << kForeignSummary << QStringLiteral("deep");
    // 200000 CRLFs exceed the 100000-line limit.
    QTest::newRow("200,000 empty lines") << QByteArray("\r\n").repeated(200000) << kNoSummary
                                         << QStringLiteral("It has more than the 100000 lines");
    // One line of 1048576 'x' exceeds the 4096-character limit.
    QTest::newRow("a line of 1 MiB") << QByteArray(1024 * 1024, 'x') << kNoSummary
                                     << QStringLiteral("It has a line longer than the 4096 characters");
}

// Whatever another account made of the summary, the page shows it, or says at
// once why not, and opens nothing that it names.
void TestWizard::summaryPage()
{
    if (!InPackageFolder())
        return RunCaseInPackageFolder();
    QFETCH(QByteArray, summary);
    QFETCH(QString, begins);
    QFETCH(QString, holds);
    // An update from 9.1.0.
    QVERIFY(WritePackage(QStringLiteral("9.1.0")));
    QTemporaryDir root;
    const QString fifo = root.path() + QLatin1String("/fifo");
    // mkfifo returns 0 on success. Opening a FIFO for reading blocks until a writer comes, so if
    // the page opened it, the case would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString file = root.path() + QLatin1String("/UpdateInfo_26-12-12.htm");
    // Puts the FIFO's encoded path in place of "%1"; replace changes `summary` itself.
    QVERIFY(WriteTestFile(file, summary.replace("%1", QFile::encodeName(fifo))));
    auto window = OpenWizard();
    // Page 3 is the settings page; the summary follows with the next click.
    GoToPage(*window, 3);
    window->engine.root = ToNativeSeparators(root.path());
    window->engine.summaryFile = ToNativeSeparators(file);
    window->ui.buttonContinue->setEnabled(true);
    window->ui.buttonContinue->click();
    // Lets the page lay out and draw its document.
    QCoreApplication::processEvents();

    const QString text = window->uiSummary.textSummary->toPlainText();
    // Only the first 300 characters go into the failure message.
    QVERIFY2(text.startsWith(begins) && text.contains(holds), qPrintable(text.left(300)));
}

// The page's document refuses every resource, and a picture whose name Qt
// would otherwise open itself stays unread: shown, it is nothing.
void TestWizard::summaryDocumentDrawsNoPicture()
{
    QTemporaryDir dir;
    const QString fifo = dir.path() + QLatin1String("/fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    QTextEdit view;
    // The view owns the document through its parent.
    view.setDocument(new SelfContainedDocument(&view));
    view.setHtml(QStringLiteral("before<img src=\"%1\">after").arg(fifo));
    view.show();
    QCoreApplication::processEvents();
    // grab() paints the view, which is when a picture would be loaded.
    view.grab();
    // U+FFFC stands where the picture was, so the picture takes a place in the text but nothing is
    // drawn.
    QCOMPARE(view.toPlainText(), QStringLiteral("before\uFFFCafter"));
}

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
