#include "engine/wzsetupconsole.h"

#include "engine/freshrootnotices.h"
#include "engine/packageplace.h"
#include "foundation/diriterator.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "foundation/shared.h"

namespace {

constexpr int kRecommendedRootLength = 100;

// Empty, Present when it holds entries, or Failed when it cannot be listed.
Lookup LookUpEntries(const QString &folder)
{
    CDirIterator iterator;
    iterator.Open(folder, true, true);
    if (iterator.Failure() != ERROR_SUCCESS) {
        SetLastError(iterator.Failure());
        return Lookup::Failed;
    }
    return iterator.Count() == 0 ? Lookup::Absent : Lookup::Present;
}

} // namespace

// A console run has nobody to ask, so every finding is a notice and the
// refusals are decided here, before anything is touched.
bool wzSetupConsole::CheckConsoleTarget()
{
    errorText.clear();
    notUpdatedHtml.clear();

    if (root.isEmpty()) {
        WriteNotice(QStringLiteral("No WZ root folder is given: neither -wzRoot nor the environment variable WZ_ROOT "
                                   "names a Vantreo installation. Please start the setup with -wzRoot <path>.\n"));
        return false;
    }
    const QString filesFolder = ToNativeSeparators(packageFolder + QLatin1String("files") + kBackslash);
    const QString rootFolder = WithTrailingBackslash(ToNativeSeparators(root));

    // The trailing backslash of the root keeps a sibling like "pk" from matching
    // "pkg". Emptying the root would delete the package: the folder that the
    // root resolves to (the one the run holds) also finds it through ".", ".."
    // and links.
    QString resolvedRoot;
    QString examination;
    const bool examined = ExamineRoot(rootFolder, &resolvedRoot, &examination);
    if (filesFolder.startsWith(rootFolder, Qt::CaseInsensitive)
        || (examined && PackageLiesIn(filesFolder, resolvedRoot))) {
        WriteNotice(QStringLiteral("This setup application cannot be placed inside the WZ root folder! "
                                   "Please copy the setup folder into any other folder.\n"));
        return false;
    }
    if (!isUpdate && rootFolder.contains(QLatin1Char(' '))) {
        WriteNotice(QStringLiteral("It is recommended to have no spaces in the path to WZ!\n\n"
                                   "(A plugin or render config could have problems)\n"));
    }
    if (rootFolder.size() > kRecommendedRootLength) {
        WriteNotice(QStringLiteral("It is recommended that the base path of WZ has less than 100 characters.\n"));
    }
    const Lookup rootFound = LookUpFolder(rootFolder);
    if (rootFound != Lookup::Present) {
        const QString reason =
            rootFound == Lookup::Failed ? QLatin1Char('\n') + GetErrorTextW(kLastErrorCode).ToQString() : QString();
        WriteNotice(QStringLiteral("Unable to access directory '") + rootFolder + QStringLiteral("' !") + reason);
        return false;
    }
    if (rootFolder.size() < 2 || rootFolder.at(1) == QLatin1Char(':')) {
        WriteNotice(QStringLiteral("'") + rootFolder + QStringLiteral("' is not a network path!\n"));
        return false;
    }
    // Before the root is examined or emptied, and held through the run.
    QString refusal;
    if (!HoldRoot(rootFolder, &refusal)) {
        WriteNotice(refusal);
        return false;
    }
    if (isUpdate) {
        QString failure;
        const Lookup installation = LookUpInstallation(rootFolder, &failure);
        if (installation == Lookup::Failed) {
            WriteNotice(failure);
            return false;
        }
        if (installation == Lookup::Absent) {
            WriteNotice(QStringLiteral("'") + rootFolder + QStringLiteral("' is not an Vantreo installation!\n"));
            return false;
        }
    }
    // Before the root is emptied, and in a simulation as in a run.
    const QString pathRefusal = PathRefusal(rootFolder);
    if (!pathRefusal.isEmpty()) {
        WriteNotice(pathRefusal);
        return false;
    }
    if (isUpdate)
        return true;

    // Only the window changes access rights; the console merely tells what it would do.
    WriteNotice(AccessRightsNotice());
    const Lookup entries = LookUpEntries(rootFolder);
    if (entries == Lookup::Failed) {
        WriteNotice(QStringLiteral("Unable to list the folder '") + rootFolder + QStringLiteral("' !\n")
                    + GetErrorTextW(kLastErrorCode).ToQString());
        return false;
    }
    if (entries == Lookup::Present) {
        WriteNotice(EmptyRootNotice(rootFolder));
        // A simulation tells what a real run would delete but keeps every file.
        QString failure;
        if (!simulate && !EmptyFreshRoot(rootFolder, &failure)) {
            WriteNotice(failure);
            return false;
        }
    }
    return true;
}
