/*
 * Builds the fixed texts that announce what a fresh installation does to its root before the run:
 * resetting the folder's access rights, and deleting everything in a root that is not empty.
 */
#include "engine/freshrootnotices.h"

QString AccessRightsNotice()
{
    return QStringLiteral("The installer will change the user access rights for the WZ folder.\n\n"
                          "It will enable the 'inherit permissions for subfolders' flag (highly "
                          "recommended/required).\n The users that have access will be set to 'EveryOne' "
                          "and 'Administrators'.\n");
}

QString EmptyRootNotice(const QString &rootFolder)
{
    // rootFolder is joined in as given, so the caller supplies the native separators and trailing
    // backslash.
    return QStringLiteral("Installation folder is not empty.\nSetup will now delete ALL files and folders in '")
           + rootFolder + QStringLiteral("'!\n(no matter if WZ files or not)\n");
}
