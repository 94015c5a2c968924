#include "setup/wzsetup.h"

#include "engine/freshrootnotices.h"
#include "engine/packageplace.h"
#include "engine/roothold.h"
#include "foundation/accessrights.h"
#include "foundation/diriterator.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "foundation/shared.h"
#include "platform/win32.h"
#include "setup/localsystem.h"
#include "setup/messagebox.h"

#include <QScopedValueRollback>

namespace {

constexpr int kRecommendedRootLength = 100;

const QString kFailure = QStringLiteral("Failure");
const QString kWarning = QStringLiteral("Warning");

bool HasEntries(const QString &folder)
{
    CDirIterator iterator;
    iterator.Open(folder, true, true);
    // A folder that cannot be listed may hold anything; the emptying then says why it fails.
    return iterator.Count() > 0 || iterator.Failure() != ERROR_SUCCESS;
}

// The host part of a network path: after the two leading backslashes, up to the next one.
QString HostOfNetworkPath(const QString &rootFolder)
{
    return rootFolder.mid(2).section(kBackslash, 0, 0);
}

bool IsLocalHost(const QString &host)
{
    return host.compare(QString::fromLatin1(GetLocalHostName().text), Qt::CaseInsensitive) == 0;
}

} // namespace

void wzSetup::buttonInstall_clicked()
{
    RunInstall(false);
}

void wzSetup::buttonInstall_2_clicked()
{
    RunInstall(true);
}

void wzSetup::RunInstall(bool reinstall)
{
    // Log lines let events run during the run: a second click must not reach the engine.
    if (runInProgress)
        return;
    const QScopedValueRollback<bool> guard(runInProgress, true);

    uiInstall.groupgfiels->hide();
    uiInstall.editLog->show();
    engine.reinstall = reinstall;
    if (reinstall)
        engine.isUpdate = true;

    const QString filesFolder = ToNativeSeparators(engine.packageFolder + QLatin1String("files") + kBackslash);
    const QString rootFolder = WithTrailingBackslash(ToNativeSeparators(uiInstall.editWZRoot->text()));

    QString actedFolder;
    if (!AcceptInstallRoot(filesFolder, rootFolder, &actedFolder))
        return;
    // From the first change to the root to the end of the run, the root stays
    // the one resolved now, and no other run works on it.
    wzRootHold hold(engine);
    if (!engine.isUpdate) {
        QString refusal;
        if (!hold.Take(rootFolder, &refusal)) {
            ShowMessageBox(this, QMessageBox::Warning, kFailure, refusal, QMessageBox::Ok);
            return;
        }
        if (!PrepareFreshRoot(rootFolder, actedFolder))
            return;
    }

    uiInstall.buttonInstall->setEnabled(false);
    engine.root = uiInstall.editWZRoot->text();
    if (engine.restartClients && !uiInstall.checkClients->isChecked()) {
        if (!GoOn(QMessageBox::Warning, kWarning,
                  QStringLiteral("You have choosen NOT to restart wzClients automatically.\n\nPlease create a "
                                 "'Restart client executable' job via wzControl menu Clients/Command Job after "
                                 "the update."),
                  QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Ignore))
            return;
        engine.restartClients = false;
    }

    const bool succeeded = RunWithControlsDisabled();
    uiInstall.buttonInstall->setEnabled(true);
    if (!succeeded) {
        ShowMessageBox(this, QMessageBox::Warning, kFailure, engine.errorText, QMessageBox::Ok);
        return;
    }
    ReportSuccess();
}

// The checks and questions that may refuse the root before anything changes.
// They are about the folder the root leads to when they start, which the run
// then holds, and which *actedFolder names.
bool wzSetup::AcceptInstallRoot(const QString &filesFolder, const QString &rootFolder, QString *actedFolder)
{
    // An empty field would reach the checks below as the folder "\".
    if (uiInstall.editWZRoot->text().isEmpty()) {
        ShowMessageBox(this, QMessageBox::Warning, kFailure,
                       QStringLiteral("The WZ root field is empty! Please enter the WZ root folder."),
                       QMessageBox::Ok);
        return false;
    }
    const bool updateMode = engine.isUpdate;
    QString refusal;
    const bool examined = engine.ExamineRoot(rootFolder, actedFolder, &refusal);
    if (!updateMode
        && (filesFolder.startsWith(rootFolder, Qt::CaseInsensitive)
            || (examined && PackageLiesIn(filesFolder, *actedFolder)))) {
        ShowMessageBox(this, QMessageBox::Warning, kFailure,
                       QStringLiteral("This setup application cannot be placed inside the WZ root folder! Please "
                                      "copy the setup to any other temporaly folder."),
                       QMessageBox::Ok);
        return false;
    }
    if (!updateMode && rootFolder.contains(QLatin1Char(' '))
        && !GoOn(QMessageBox::Warning, kWarning,
                 QStringLiteral("It is recommended to have no spaces in the path to WZ!\n\n(A plugin or render "
                                "config could have problems)"),
                 QMessageBox::Ok | QMessageBox::Ignore, QMessageBox::Ignore))
        return false;
    if (!updateMode && rootFolder.size() > kRecommendedRootLength
        && !GoOn(QMessageBox::Warning, kWarning,
                 QStringLiteral("It is highly recommended that the base path of WZ has less than 100 characters."),
                 QMessageBox::Ok | QMessageBox::Ignore, QMessageBox::Ignore))
        return false;
    if (!FolderExists(rootFolder)) {
        ShowMessageBox(this, QMessageBox::Warning, kFailure,
                       QLatin1String("Unable to access directory '") + rootFolder + QLatin1String("' !"),
                       QMessageBox::Ok);
        return false;
    }
    if (!examined) {
        ShowMessageBox(this, QMessageBox::Warning, kFailure, refusal, QMessageBox::Ok);
        return false;
    }
    if (!updateMode && (rootFolder.size() < 2 || rootFolder.at(1) == QLatin1Char(':'))
        && !GoOn(QMessageBox::Warning, kWarning,
                 QLatin1Char('\'') + rootFolder + QLatin1String("' is not a network path!\nAbort installation?"),
                 QMessageBox::Ok | QMessageBox::Ignore, QMessageBox::Ignore))
        return false;
    const QString host = HostOfNetworkPath(rootFolder);
    if (!updateMode && IsLocalHost(host) && IsWorkstationEdition()
        && !GoOn(QMessageBox::Warning, kWarning,
                 QLatin1String("You want to copy the Vantreo program files on a share on '") + host
                     + QLatin1String("'. \n'") + host
                     + QLatin1String("' is not running a server operating system.\nMicrosoft limits the maximum "
                                     "number of connections for these OS.\nYou may run your farm with 7-10 "
                                     "clients only.\n"),
                 QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Ignore))
        return false;
    if (updateMode && !IsInstallationRoot(rootFolder)) {
        ShowMessageBox(this, QMessageBox::Warning, kFailure,
                       QLatin1Char('\'') + rootFolder + QLatin1String("' is not an existing WZ installation path!"),
                       QMessageBox::Ok);
        return false;
    }
    // Before the access rights and the emptying.
    const QString pathRefusal = engine.PathRefusal(rootFolder);
    if (!pathRefusal.isEmpty()) {
        ShowMessageBox(this, QMessageBox::Warning, kFailure, pathRefusal, QMessageBox::Ok);
        return false;
    }
    return true;
}

// A fresh installation asks for the access rights and for emptying the folder.
// Both change the customer's folder, so Enter answers No. Both name the folder
// they act on: the held root, which the typed path may no longer lead to.
// False when the folder cannot be emptied safely.
bool wzSetup::PrepareFreshRoot(const QString &rootFolder, const QString &actedFolder)
{
    if (GoOn(QMessageBox::Question, QStringLiteral("Access rights"),
             QLatin1String("The installer can change the user access rights for the WZ folder '") + actedFolder
                 + QLatin1String("'.\n\nIt will enable the 'inherit permissions for subfolders' flag (highly "
                                 "recommended/required).\n."),
             QMessageBox::Apply | QMessageBox::No, QMessageBox::Apply, QMessageBox::No)) {
        CWidePath folder(rootFolder);
        if (engine.simulate) {
            WriteLog(AccessRightsNotice());
        } else if (GrantFolderAccess(folder)) {
            WriteLog(QStringLiteral("Access rights changed."));
        } else {
            const QString error = GetErrorTextW(kLastErrorCode).ToQString();
            ShowMessageBox(this, QMessageBox::Warning, kWarning,
                           QLatin1String("Unable to change access rights of folder '") + actedFolder
                               + QLatin1String("': ") + error,
                           QMessageBox::Ok);
        }
    }

    if (HasEntries(rootFolder)
        && GoOn(QMessageBox::Question, QStringLiteral("Empty Folder"),
                QLatin1String("Installation folder is not empty.\nShould setup delete all files and folders in '")
                    + actedFolder + QLatin1String("'? (recommended)"),
                QMessageBox::Ok | QMessageBox::No, QMessageBox::Ok, QMessageBox::No)) {
        QString failure;
        if (engine.simulate) {
            WriteLog(EmptyRootNotice(actedFolder));
        } else if (!engine.EmptyFreshRoot(rootFolder, &failure)) {
            ShowMessageBox(this, QMessageBox::Warning, kFailure, failure, QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

// The run lets events through its log lines, and the guard ignores these
// controls meanwhile: shown disabled, and given back their states afterwards.
bool wzSetup::RunWithControlsDisabled()
{
    const QList<QWidget *> ignored{uiInstall.editWZRoot, uiInstall.buttonBrowse, uiInstall.buttonInstall_2,
                                   ui.buttonContinue, ui.buttonClose};
    QList<QWidget *> disabled;
    for (QWidget *widget : ignored) {
        if (!widget->testAttribute(Qt::WA_Disabled)) {
            widget->setEnabled(false);
            disabled << widget;
        }
    }
    const bool succeeded = engine.RunUpdate();
    for (QWidget *widget : disabled)
        widget->setEnabled(true);
    return succeeded;
}

void wzSetup::ReportSuccess()
{
    QString notes;
    if (engine.isUpdate) {
        if (!engine.removedHtml.isEmpty())
            notes += QLatin1String(" - some file have been REMOVED. IMPORTANT!\n");
        if (!engine.notUpdatedHtml.isEmpty())
            notes += QLatin1String(" - some customized files that have NOT been updated\n");
        if (!engine.updatedSubmitPlugins.isEmpty())
            notes += QLatin1String(" - some updated submission plugins might need a reinstallation\n");
    }
    QString text = QStringLiteral("Installation Done.\n");
    if (!notes.isEmpty())
        text += QLatin1String("\n\nPlease continue to next page as ...\n") + notes;
    ShowMessageBox(this, QMessageBox::Information, QStringLiteral("Done"), text, QMessageBox::Ok);

    ui.buttonContinue->setText(QStringLiteral("Continue"));
    ui.buttonContinue->setEnabled(true);
    ui.buttonClose->setEnabled(true);
    if (notes.isEmpty()) {
        ui.buttonClose->setText(QStringLiteral("Close"));
        ui.buttonContinue->hide();
    } else {
        // The notes are explained on the summary page.
        ui.buttonClose->hide();
    }
}

// Only the box's named go-on answer goes on: Escape, or a box that returns at
// once because the application is quitting, stops.
bool wzSetup::GoOn(QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton goOn,
                   QMessageBox::StandardButton defaultButton)
{
    return ShowMessageBox(this, icon, title, text, buttons, defaultButton) == goOn;
}
