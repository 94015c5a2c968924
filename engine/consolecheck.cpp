#include "engine/wzsetupconsole.h"

#include "foundation/cleanfolder.h"
#include "foundation/diriterator.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "foundation/shared.h"

namespace {

constexpr int kRecommendedRootLength = 100;

bool IsFolderEmpty(const QString &folder)
{
    CDirIterator iterator;
    iterator.Open(folder, true, true);
    return iterator.Count() == 0;
}

} // namespace

// A console run has nobody to ask, so every finding is a notice and the
// refusals are decided here, before anything is touched.
bool wzSetupConsole::CheckConsoleTarget()
{
    errorText.clear();
    notUpdatedHtml.clear();

    const QString filesFolder = ToNativeSeparators(packageFolder + QLatin1String("files") + kBackslash);
    const QString rootFolder = WithTrailingBackslash(ToNativeSeparators(root));

    // The trailing backslash of the root keeps a sibling like "pk" from matching "pkg".
    if (filesFolder.startsWith(rootFolder, Qt::CaseInsensitive)) {
        WriteLogLine(QStringLiteral("This setup application cannot be placed inside the WZ root folder! "
                                    "Please copy the setup folder into any other folder.\n"),
                     false, false);
        return false;
    }
    if (!isUpdate && rootFolder.contains(QLatin1Char(' '))) {
        WriteLogLine(QStringLiteral("It is recommended to have no spaces in the path to WZ!\n\n"
                                    "(A plugin or render config could have problems)\n"),
                     false, false);
    }
    if (rootFolder.size() > kRecommendedRootLength) {
        WriteLogLine(QStringLiteral("It is recommended that the base path of WZ has less than 100 characters.\n"),
                     false, false);
    }
    if (!FolderExists(rootFolder)) {
        WriteLogLine(QStringLiteral("Unable to access directory '") + rootFolder + QStringLiteral("' !"), false,
                     false);
        return false;
    }
    if (rootFolder.size() < 2 || rootFolder.at(1) == QLatin1Char(':')) {
        WriteLogLine(QStringLiteral("'") + rootFolder + QStringLiteral("' is not a network path!\n"), false, false);
        return false;
    }
    // Before the root is examined or emptied, and held until the run ends.
    QString refusal;
    if (!ConfineRun(rootFolder, &refusal)) {
        WriteLogLine(refusal, false, false);
        return false;
    }
    if (isUpdate) {
        if (IsInstallation(rootFolder))
            return true;
        WriteLogLine(QStringLiteral("'") + rootFolder + QStringLiteral("' is not an Vantreo installation!\n"), false,
                     false);
        return false;
    }

    // Only the window changes access rights; the console merely tells what it would do.
    WriteLogLine(QStringLiteral("The installer will change the user access rights for the WZ folder.\n\n"
                                "It will enable the 'inherit permissions for subfolders' flag (highly "
                                "recommended/required).\n The users that have access will be set to 'EveryOne' "
                                "and 'Administrators'.\n"),
                 false, false);
    if (!IsFolderEmpty(rootFolder)) {
        WriteLogLine(QStringLiteral("Installation folder is not empty.\nSetup will now delete ALL files and folders in '")
                         + rootFolder + QStringLiteral("'!\n(no matter if WZ files or not)\n"),
                     false, false);
        CleanFolder(rootFolder, false, true, -1);
    }
    return true;
}
