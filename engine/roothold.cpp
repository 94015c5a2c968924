#include "engine/wzsetupconsole.h"

#include "foundation/errortext.h"
#include "platform/win32.h"

namespace {

// Why the root's own path cannot be taken: another account could lead it
// elsewhere, or it leads nowhere.
QString ExaminationRefusal(const QString &rootFolder, const RootFolder &folder)
{
    if (!folder.unsafeStep.isEmpty())
        return QStringLiteral("The path of the installation folder '") + rootFolder
               + QStringLiteral("' is not safe: another account may change '") + folder.unsafeStep
               + QStringLiteral("' on its way. Please choose a folder whose path only administrators can change.\n");
    return QStringLiteral("Unable to access directory '") + rootFolder + QStringLiteral("' !\n")
           + GetErrorTextW(kLastErrorCode).ToQString();
}

QString ChangedRootText(const QString &rootFolder, const QString &resolvedPath)
{
    return QStringLiteral("The installation folder '") + rootFolder + QStringLiteral("' now leads to '") + resolvedPath
           + QStringLiteral("', which is not the folder that was examined. Nothing has been changed there.\n");
}

} // namespace

bool wzSetupConsole::ExamineRoot(const QString &rootFolder, QString *resolvedPath, QString *refusal)
{
    RootFolder folder;
    if (!ExamineRootFolder(rootFolder, &folder)) {
        m_examinedRoot = FolderIdentity();
        *refusal = ExaminationRefusal(rootFolder, folder);
        return false;
    }
    m_examinedRoot = folder.identity;
    *resolvedPath = folder.resolvedPath;
    return true;
}

bool wzSetupConsole::HoldRoot(const QString &rootFolder, QString *refusal)
{
    if (m_heldRoot == rootFolder)
        return true;
    // The layer is confined to one root at a time: a second one would end
    // the hold on the first in the middle of its run.
    if (!m_heldRoot.isEmpty()) {
        *refusal = QStringLiteral("Unable to access directory '") + rootFolder + QStringLiteral("' !\n");
        return false;
    }
    RootFolder folder;
    if (!ExamineRootFolder(rootFolder, &folder)) {
        *refusal = ExaminationRefusal(rootFolder, folder);
        return false;
    }
    if (m_examinedRoot.IsKnown() && folder.identity != m_examinedRoot) {
        *refusal = ChangedRootText(rootFolder, folder.resolvedPath);
        return false;
    }
    if (!ConfineRun(rootFolder, refusal))
        return false;
    // The path may have changed again between its examination and the
    // confinement; an identity that cannot be read is no change.
    const FolderIdentity confined = ConfinedRootIdentity();
    if (confined != folder.identity) {
        const QString reason = confined.IsKnown() ? QString() : GetErrorTextW(kLastErrorCode).ToQString();
        EndConfinement();
        *refusal = reason.isEmpty() ? ChangedRootText(rootFolder, folder.resolvedPath)
                                    : QStringLiteral("Unable to access directory '") + rootFolder
                                          + QStringLiteral("' !\n") + reason;
        return false;
    }
    m_heldRoot = rootFolder;
    return true;
}

void wzSetupConsole::ReleaseRoot()
{
    if (m_heldRoot.isEmpty())
        return;
    EndConfinement();
    m_heldRoot.clear();
}
