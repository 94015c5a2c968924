#pragma once

#include "engine/wzsetupconsole.h"
#include "foundation/fixedstring.h"

#include "ui_page_eula.h"
#include "ui_page_info.h"
#include "ui_page_install.h"
#include "ui_page_start.h"
#include "ui_page_summary.h"
#include "ui_wzsetup.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <cstdint>

class QPlainTextEdit;

// The setup wizard: start, user agreement, information, installation settings
// and summary pages, built one after the other into widget_pages. It drives
// its own engine and shows the engine's log lines on the settings page.
class wzSetup : public QMainWindow
{
    Q_OBJECT

public:
    // root: the "-wzRoot" text, empty when none was given.
    wzSetup(const QString &root, const char *executablePath, QWidget *parent = nullptr,
            Qt::WindowFlags flags = Qt::WindowFlags());
    ~wzSetup() override;

    // Moves the window so that its frame lies inside the available area of a
    // screen, in the window's coordinates: centred, or at its top left where
    // the frame is larger (windowfit.h).
    void PlaceInside(const QRect &available);

    // Builds the page that `step` names; see the step table in wzsetup.cpp.
    void ShowNextPage();
    void ShowSummary();
    static void DeleteChildWidgets(QWidget *widget);
    bool InitEngine();

    // Settings page (settingspage.cpp).
    void FillSettingsPage(bool labelsOnly);

    // The installation run from the settings page (runinstall.cpp).
    void RunInstall(bool reinstall);
    bool AcceptInstallRoot(const QString &filesFolder, const QString &rootFolder, QString *actedFolder);
    bool PrepareFreshRoot(const QString &rootFolder, const QString &actedFolder);
    bool RunWithControlsDisabled();
    void ReportSuccess();
    // Asks in a box; true only when the user chose `goOn`.
    bool GoOn(QMessageBox::Icon icon, const QString &title, const QString &text,
              QMessageBox::StandardButtons buttons, QMessageBox::StandardButton goOn,
              QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    wzSetupConsole engine;
    Ui_wzSetupClass ui{};
    Ui_page_start uiStart{};
    Ui_page_eula uiEula{};
    Ui_page_info uiInfo{};
    Ui_page_install uiInstall{};
    Ui_page_summary uiSummary{};
    QString rootArg;     // our own copy: a caller's temporary would dangle
    QString warnedRoot;  // root at the last version-mismatch warning, backslashes and a trailing one
    std::int32_t step = 0;
    std::int32_t currentPage = -1;
    CFixedString<500> exePath;

    // The settings page's log view; null before that page and once the summary
    // page has replaced it, so that late log lines find nothing.
    QPointer<QPlainTextEdit> editLog;

    // The engine is not re-entrant, and a run processes events while it works:
    // set for the whole of RunInstall, and checked by every slot that an event
    // can start (the runs, the root field, Browse, Continue, Close), whose
    // controls are also shown disabled while the engine runs.
    bool runInProgress = false;

protected:
    // Refused while a run is in progress: the run works inside this window's slots.
    void closeEvent(QCloseEvent *event) override;

public slots:
    void WriteLog(const QString &msg);
    void on_buttonContinue_clicked();
    void on_buttonClose_clicked();
    void buttonInstall_clicked();
    void buttonInstall_2_clicked();
    void editWZRoot_editingFinished();
    void buttonBrowse_clicked();
    void buttonApplyExec_clicked();
};
