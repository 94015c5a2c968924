/*
 * Fills and drives the settings page from the engine's state. FillSettingsPage writes the version
 * labels, warning once per root when the package's from-version sorts above the installed one.
 * Unless only labels are asked for, it also fills the file lists, check boxes and root field, then
 * calls editWZRoot_editingFinished. That slot re-reads the installed state for the field's root,
 * refreshes the labels, and either moves a mapped drive path onto its share or shows the UNC error
 * label. The root-editing and browse slots return at once while a run is in progress.
 */
#include "setup/wzsetup.h"

#include "engine/packagedescription.h"
#include "foundation/paths.h"
#include "foundation/systemcalls.h"
#include "platform/win32.h"
#include "setup/mappeddrive.h"
#include "setup/messagebox.h"

#include <QFileDialog>

namespace {

void ListEntries(QPlainTextEdit *list, const wzPackageEntry *entries, int count)
{
    for (int i = 0; i < count; ++i) {
        const wzPackageEntry &entry = entries[i];
        // A folder entry "bin" is listed as "bin     (dir)".
        list->appendPlainText(entry.isFolder ? entry.path + QLatin1String("     (dir)") : entry.path);
    }
}

bool IsDriveLetterPath(const QString &path)
{
    // Only the second character is checked: "X:\farm" counts, while "\\host\share" does not.
    return path.size() >= 2 && path.at(1) == QLatin1Char(':');
}

// The field shows a root as typed and later in the engine's form; both name
// one root. An empty field stays empty, as nothing was warned about yet.
QString OneFormOfRoot(const QString &fieldText)
{
    return fieldText.isEmpty() ? fieldText : WithTrailingBackslash(ToNativeSeparators(fieldText));
}

} // namespace

void wzSetup::FillSettingsPage(bool labelsOnly)
{
    if (engine.isUpdate) {
        uiInstall.buttonInstall->setText(QStringLiteral("Update Vantreo"));
        uiInstall.groupUpdate->show();
        // A package without a from-version shows only the installed version, and no fit check is
        // made.
        if (engine.thisVersionFrom.isEmpty()) {
            uiInstall.labelUpdateInfo->setText(QLatin1String("Update.\nInstalled WZ version is: ")
                                               + engine.installedVersion);
        } else {
            uiInstall.labelUpdateInfo->setText(QLatin1String("Update from    ") + engine.thisVersionFrom
                                               + QLatin1String("    to    ") + engine.thisVersion
                                               + QLatin1String(".\nFound installed WZ version: ")
                                               + engine.installedVersion);
            // A text comparison of the version as the package writes it: an
            // update from "9.0.05+" fits an installed 9.0.05 and any text above it.
            const QString from = FromVersionWithoutPlus(engine.thisVersionFrom);
            // Brought to the same form warnedRoot is stored in, so one root typed two ways warns
            // only once.
            const QString rootText = OneFormOfRoot(uiInstall.editWZRoot->text());
            // The warning needs an installed version, a root not yet warned about, and a
            // from-version that sorts above it. For example, from "9.1" against installed "9.0.05"
            // differs first at '1' > '0', so it warns.
            if (!engine.installedVersion.isEmpty() && rootText != warnedRoot
                && QString::compare(from, engine.installedVersion, Qt::CaseInsensitive) > 0) {
                // Set before the box: the field loses focus to it and finishes editing again.
                warnedRoot = rootText;
                ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("Warning"),
                               QLatin1String("You are using an update from version ") + engine.thisVersionFrom
                                   + QLatin1String(".\nBut your installed WZ version is ") + engine.installedVersion
                                   + QLatin1String(" (") + engine.root
                                   + QLatin1String(").\n\nThis update does not seem to fit for your installed WZ "
                                                   "version."),
                               QMessageBox::Ok);
            }
        }
    } else {
        uiInstall.groupUpdate->hide();
        uiInstall.labelUpdateInfo->setText(QLatin1String("You are installing WZ version ") + engine.thisVersion);
    }
    // Shown only for a fresh installation aimed at a folder that already holds an installation.
    if (IsInstallationRoot(engine.root) && !engine.isUpdate)
        uiInstall.buttonInstall_2->show();
    // editWZRoot_editingFinished comes back in here with labelsOnly set. Stopping here keeps it
    // from calling that slot again, which would never end.
    if (labelsOnly)
        return;

    // appendPlainText adds to what the list already holds.
    ListEntries(uiInstall.tableFilesAdd, engine.copyEntries, engine.copyCount);
    if (engine.deleteCount == 0) {
        uiInstall.labelRemove->hide();
        uiInstall.tableFilesRemove->hide();
    } else {
        ListEntries(uiInstall.tableFilesRemove, engine.deleteEntries, engine.deleteCount);
    }
    uiInstall.checkCopy->setChecked(engine.copyCount > 0);
    uiInstall.checkDelete->setChecked(engine.deleteCount > 0);
    uiInstall.checkServer->setChecked(engine.restartServer);
    uiInstall.checkClients->setChecked(engine.restartClients);
    uiInstall.checkClearLog->setChecked(engine.clearAllLogs);
    uiInstall.checkUpdateSubmission->setChecked(!engine.updatedSubmitPlugins.isEmpty());

    // setText emits no editingFinished, so the slot is called directly to read the installed state
    // for this root.
    uiInstall.editWZRoot->setText(engine.root);
    editWZRoot_editingFinished();
}

void wzSetup::editWZRoot_editingFinished()
{
    // While a run works on the engine, its installed state must not be read again under it.
    if (runInProgress)
        return;
    const QString root = ToNativeSeparators(uiInstall.editWZRoot->text());
    // Read before the labels are refreshed, so they show the state of the new root.
    engine.ReadInstalledState(root);
    FillSettingsPage(true);

    // A path without a drive letter needs no share and clears the error label.
    if (!IsDriveLetterPath(root)) {
        uiInstall.labelUNCError->hide();
        return;
    }
    const QString remoteName = RemoteNameOfDrive(root.at(0));
    // A local or unmapped letter leaves the path as typed and shows the error label.
    if (remoteName.isEmpty()) {
        uiInstall.labelUNCError->show();
        return;
    }
    // Neither this slot nor the installed-state read runs again for the share form.
    uiInstall.editWZRoot->setText(OnShare(remoteName, root));
    uiInstall.labelUNCError->hide();
}

void wzSetup::buttonBrowse_clicked()
{
    if (runInProgress)
        return;
    // The field holds Windows-form text; the dialog needs a folder of this host.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Browse Vantreo Root Directory"), HostPath(uiInstall.editWZRoot->text()),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty answer means the dialog was cancelled, and the field keeps its text.
    if (folder.isEmpty())
        return;
    uiInstall.editWZRoot->setText(folder);
    editWZRoot_editingFinished();
}

void wzSetup::buttonApplyExec_clicked()
{
    // With no installed version known to the engine, the button does nothing.
    if (engine.installedVersion.isEmpty())
        return;
    SetExecutableRights(ToNativeSeparators(uiInstall.editWZRoot->text()));
    ShowMessageBox(this, QMessageBox::Information, QStringLiteral("Done"), QStringLiteral("Installation Done."),
                   QMessageBox::Ok);
}
