/*
 * Drives the setup wizard window. Each Continue click builds the next page into widget_pages and
 * deletes the previous page's widgets first; step counts the pages built and currentPage names the
 * one on screen. The agreement page needs the engine to initialise, the information page needs the
 * agreement accepted, and the summary page turns the engine's summary file into text through
 * ViewOfSummary. Engine log lines reach the settings page's log view through WriteLog, and while a
 * run is in progress Continue and closing are refused.
 */
#include "setup/wzsetup.h"

#include "foundation/fileops.h"
#include "foundation/hostfiles.h"
#include "foundation/resources.h"
#include "setup/messagebox.h"
#include "setup/selfcontaineddocument.h"
#include "setup/summaryview.h"
#include "setup/windowfit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollBar>

namespace {

const char kAgreementResource[] = ":/internal_files/ReleaseInfos/EULA.htm";

// The information page: the first of these beside the package description.
const char *const kInformationPages[] = {"wzs.htm", "info_update.htm", "info_install.htm"};

// ShowNextPage switches on step against these values, so their order is the order of the pages.
enum Page { kStartPage, kAgreementPage, kInformationPage, kSettingsPage, kSummaryPage };

// A page file's text up to its first zero byte; empty when it cannot be read.
QByteArray ReadUpToZero(const QString &path)
{
    QByteArray content;
    return ReadWholeFile(path, &content) ? UpToFirstNul(content) : QByteArray();
}

} // namespace

wzSetup::wzSetup(const QString &root, const char *executablePath, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags),
      rootArg(root),
      exePath(executablePath)
{
    // The start page is built here, so step is already 1 after construction and the first Continue
    // goes to the agreement page.
    ui.setupUi(this);
    ShowNextPage();
    // An empty root argument keeps the engine's own root.
    if (!rootArg.isEmpty())
        engine.root = rootArg;
    engine.logToStdout = false;
    // Log lines arrive through this signal; WriteLog drops them until the settings page has made
    // editLog.
    connect(&engine, SIGNAL(WriteLogSignal(const QString &)), this, SLOT(WriteLog(const QString &)));

    // The window is placed once, on the screen it belongs to; without a screen it stays where Qt
    // puts it.
    if (const QScreen *screen = this->screen())
        PlaceInside(screen->availableGeometry());
}

wzSetup::~wzSetup() = default;

// The step table: 0 start page, 1 user agreement (after the engine read the
// package), 2 information (once the agreement is accepted), 3 settings,
// 4 summary, then the window closes. A refused step leaves `step` as it is.
void wzSetup::ShowNextPage()
{
    // currentPage takes step before the switch, and the agreement case steps it back when the
    // engine fails.
    currentPage = step;
    switch (step) {
    case kStartPage:
        uiStart.setupUi(ui.widget_pages);
        ui.widget_border->hide();
        break;
    case kAgreementPage:
        // On failure Continue is disabled and step does not advance, so the wizard cannot go past
        // the start page.
        if (!InitEngine()) {
            --currentPage;
            ui.buttonContinue->setEnabled(false);
            return;
        }
        ui.widget_border->show();
        DeleteChildWidgets(ui.widget_pages);
        uiEula.setupUi(ui.widget_pages);
        uiEula.textInfo->setHtml(QString::fromUtf8(UpToFirstNul(ResourceContent(QLatin1String(kAgreementResource)))));
        break;
    case kInformationPage: {
        // With the box unticked the click does nothing and step stays on the information page.
        if (!uiEula.checkAccept->isChecked())
            return;
        DeleteChildWidgets(ui.widget_pages);
        uiInfo.setupUi(ui.widget_pages);
        QString pagePath;
        // The first file that exists, in kInformationPages order, is the one shown.
        for (const char *name : kInformationPages) {
            if (FileExists(engine.packageFolder + QLatin1String(name))) {
                pagePath = engine.packageFolder + QLatin1String(name);
                break;
            }
        }
        // With no file found the text view is hidden; a file that cannot be read shows as empty.
        if (pagePath.isEmpty())
            uiInfo.textInfo->hide();
        else
            uiInfo.textInfo->setHtml(QString::fromUtf8(ReadUpToZero(pagePath)));
        break;
    }
    case kSettingsPage:
        DeleteChildWidgets(ui.widget_pages);
        uiInstall.setupUi(ui.widget_pages);
        editLog = uiInstall.editLog;
        connect(uiInstall.buttonInstall, SIGNAL(clicked()), this, SLOT(buttonInstall_clicked()));
        connect(uiInstall.buttonInstall_2, SIGNAL(clicked()), this, SLOT(buttonInstall_2_clicked()));
        connect(uiInstall.editWZRoot, SIGNAL(editingFinished()), this, SLOT(editWZRoot_editingFinished()));
        connect(uiInstall.buttonBrowse, SIGNAL(clicked()), this, SLOT(buttonBrowse_clicked()));
        connect(uiInstall.buttonApplyExec, SIGNAL(clicked()), this, SLOT(buttonApplyExec_clicked()));
        uiInstall.editLog->hide();
        uiInstall.buttonApplyExec->setEnabled(false);
        // Continue is disabled on this page, whose own buttons act instead.
        ui.buttonContinue->setEnabled(false);
        ui.buttonContinue->setText(QStringLiteral("Please use the button above"));
        uiInstall.labelUNCError->hide();
        uiInstall.labelUpdateVersionError->hide();
        uiInstall.buttonInstall_2->hide();
        // A root given on the command line goes into the field and is checked as if the user had
        // edited it, before FillSettingsPage runs.
        if (!rootArg.isEmpty()) {
            uiInstall.editWZRoot->setText(engine.root);
            editWZRoot_editingFinished();
        }
        FillSettingsPage(false);
        break;
    case kSummaryPage:
        ui.buttonContinue->hide();
        ui.buttonClose->show();
        ui.buttonClose->setEnabled(true);
        ui.buttonClose->setText(QStringLiteral("Close"));
        // Deletes the settings page with its log view; editLog follows it.
        DeleteChildWidgets(ui.widget_pages);
        uiSummary.setupUi(ui.widget_pages);
        ShowSummary();
        break;
    // Any step after the summary closes the window; step still advances.
    default:
        close();
        break;
    }
    ++step;
}

// The administrator was sent here by the "Done" box: a summary that cannot be
// shown is explained instead.
void wzSetup::ShowSummary()
{
    uiSummary.textSummary->setDocument(new SelfContainedDocument(uiSummary.textSummary));
    QByteArray summary;
    QString reason;
    // A failed read and a summary that cannot be shown both end as plain text under the no-summary
    // line; only ViewOfSummary's formatted case is set as HTML.
    const SummaryView view = engine.ReadSummaryFile(&summary, &reason) ? ViewOfSummary(summary) : NoSummary(reason);
    if (view.formatted)
        uiSummary.textSummary->setHtml(view.text);
    else
        uiSummary.textSummary->setPlainText(view.text);
}

void wzSetup::PlaceInside(const QRect &available)
{
    // The allowance is in the screen's pixels, the window's sizes are scaled.
    const QSizeF frameAllowance = QSizeF(kFrameAllowance) / devicePixelRatioF();
    move(FramePosition(available, size() + frameAllowance.toSize()));
}

void wzSetup::DeleteChildWidgets(QWidget *widget)
{
    // The list is read again on each pass because a deleted child leaves it, so the loop ends once
    // no child, layouts included, remains.
    while (!widget->children().isEmpty())
        delete widget->children().constFirst();
}

bool wzSetup::InitEngine()
{
    if (!engine.Init(exePath.text)) {
        ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("Failure"), engine.errorText, QMessageBox::Ok);
        return false;
    }
    QString info = QStringLiteral("Vantreo ver %1 ").arg(engine.thisVersion);
    // The upgrade part is added only when the engine reports an update.
    if (engine.isUpdate)
        info += QStringLiteral(".    Upgrade from %1.").arg(engine.thisVersionFrom);
    ui.labelInfo->setText(info);
    return true;
}

void wzSetup::WriteLog(const QString &msg)
{
    if (!editLog)
        return;
    editLog->show();
    editLog->appendPlainText(msg);
    QScrollBar *scrollBar = editLog->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    // Events are processed so that each line shows during a long run, which is also why slots can
    // be entered mid-run and check runInProgress.
    QCoreApplication::processEvents();
}

void wzSetup::on_buttonContinue_clicked()
{
    // The next page would delete the settings page under the running code.
    if (runInProgress)
        return;
    ShowNextPage();
}

void wzSetup::on_buttonClose_clicked()
{
    close();
}

void wzSetup::closeEvent(QCloseEvent *event)
{
    if (runInProgress) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
