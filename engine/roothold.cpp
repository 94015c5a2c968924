#include "engine/wzsetupconsole.h"

#include "platform/confinement.h"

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
    if (!ConfineRun(rootFolder, refusal))
        return false;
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
