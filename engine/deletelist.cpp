#include "engine/wzsetupconsole.h"

#include "foundation/cleanfolder.h"
#include "foundation/fileops.h"
#include "foundation/fixedstring.h"
#include "foundation/systemcalls.h"

namespace {

constexpr int kItemLineInterval = 10;
constexpr int kSettleMs = 2000;

// Marker files and reference copies are the only things a listed folder may
// still hold when it is removed.
const QStringList &FolderLeftovers()
{
    static const QStringList endings{QStringLiteral(".folder"), kReferenceFolder};
    return endings;
}

bool IsNthItem(int counter)
{
    return counter % kItemLineInterval == kItemLineInterval - 1;
}

// CleanFolder leaves a folder that still holds other files without reporting
// it, so whether the folder went is read from the disk.
bool RemoveListedFolder(const QString &folder)
{
    CleanFolder(folder, true, true, 0, &FolderLeftovers());
    return LookUpFolder(folder) == Lookup::Absent;
}

} // namespace

// Files first, so that folders are left with nothing but leftovers; both walk
// the list backwards. In-house files are the customer's and stay.
void wzSetupConsole::RemoveDeleteList(const wzRunValues &run)
{
    WriteStepHeading(QStringLiteral("Removing files..."));
    int counter = 0;
    for (int i = deleteCount - 1; i >= 0; --i) {
        const wzPackageEntry &entry = deleteEntries[i];
        if (entry.isFolder)
            continue;
        if (IsNthItem(++counter))
            WriteItemLine(StepItemLine(deleteCount - i, deleteCount, QLatin1String("Remove ") + entry.path));
        if (entry.path.contains(QLatin1String("_inhouse"), Qt::CaseInsensitive))
            continue;

        const QString path = run.rootDir + entry.path;
        const CFixedWString<250> error(RemoveFile(path));
        if (!error.IsEmpty())
            WriteNotice(QLatin1String("Unable to delete file\n '") + path + QLatin1String("' !\n") + error.ToQString()
                        + QLatin1String(" \n Installation continues...!"));
        RemoveFile(run.rootDir + OriginalCopyPath(entry.path, kReferenceFolder));
    }

    WriteStepHeading(QStringLiteral("Removing folders..."));
    for (int i = deleteCount - 1; i >= 0; --i) {
        const wzPackageEntry &entry = deleteEntries[i];
        if (!entry.isFolder)
            continue;
        ++counter;
        if (!RemoveListedFolder(run.rootDir + entry.path))
            WriteItemLine(StepItemLine(deleteCount - i, deleteCount,
                                       QLatin1String("NOT removed [") + entry.path + QLatin1Char(']')));
        else if (IsNthItem(counter))
            WriteItemLine(
                StepItemLine(deleteCount - i, deleteCount, QLatin1String("Removed [") + entry.path + QLatin1Char(']')));
        RemoveListedFolder(run.rootDir + OriginalCopyPath(entry.path, kReferenceFolder));
    }
    // Lets the file server catch up before the new files arrive.
    SleepMs(kSettleMs);
}
