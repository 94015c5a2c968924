#include "engine/wzsetupconsole.h"

#include "engine/movedaside.h"
#include "engine/writetest.h"
#include "foundation/fileops.h"
#include "foundation/partialfile.h"
#include "foundation/paths.h"
#include "foundation/shared.h"

#include <algorithm>

// Paths that only the package and the root's path decide. A run finds them
// too long only when it has changed the root already (a fresh installation
// has emptied it), so they are looked at before.

namespace {

const QLatin1String kWin64Folder("bin\\win64");

bool IsTooLong(const QString &path, int added = 0)
{
    return path.size() + added > kMaxPathLength;
}

QString TooLongRefusal(const QString &path, const QLatin1String &note = QLatin1String(""))
{
    return PathTooLongText() + note + QLatin1String(":\n '") + path
           + QLatin1String("' !\nNothing has been changed.\n Aborting!");
}

QString FirstTooLong(const QStringList &paths)
{
    const auto tooLong =
        std::find_if(paths.cbegin(), paths.cend(), [](const QString &path) { return IsTooLong(path); });
    return tooLong == paths.cend() ? QString() : TooLongRefusal(*tooLong);
}

// Every path the copy step forms for the entry: the packaged file, the
// installed file, the reference copy, the partial files of both, and the
// ".upd" name of a program file moved aside.
QString EntryPathRefusal(const wzPackageEntry &entry, const QString &rootDir, const QString &filesDir, bool reinstall)
{
    const QString target = rootDir + entry.path;
    if (entry.isFolder)
        return FirstTooLong({target});
    QStringList paths{filesDir + entry.path, target, PartialPath(target)};
    const QString reference = ReferenceCopyPath(entry.path, reinstall);
    if (!reference.isEmpty())
        paths << rootDir + reference << PartialPath(rootDir + reference);
    const QString refusal = FirstTooLong(paths);
    if (refusal.isEmpty() && IsRenamedByPasses(entry) && !IsNeverRenamed(entry.path)
        && IsTooLong(target, kUpdSuffixLength))
        return TooLongRefusal(target, QLatin1String(" once moved aside to its \".upd\" name"));
    return refusal;
}

bool LiesInWin64(const QString &path)
{
    return path.compare(kWin64Folder, Qt::CaseInsensitive) == 0
           || path.startsWith(kWin64Folder + kBackslash, Qt::CaseInsensitive);
}

// The Windows dummy's path is the longer one, and both hold the root's characters.
QString WriteTestPathRefusal(const QString &rootDir)
{
    const QString dummy = ToNativeSeparators(rootDir + kWindowsDummy);
    const DWORD problem = DummyPathProblem(dummy);
    return problem == ERROR_SUCCESS ? QString() : WriteAccessFailureText(dummy, problem);
}

} // namespace

QString wzSetupConsole::PathRefusal(const QString &rootDir) const
{
    const QString filesDir = ToNativeSeparators(packageFolder + QLatin1String("files") + kBackslash);
    bool writeTestRuns = isUpdate && FolderExists(rootDir + kWin64Folder);
    for (int index = 0; index < copyCount; ++index) {
        const QString refusal = EntryPathRefusal(copyEntries[index], rootDir, filesDir, reinstall);
        if (!refusal.isEmpty())
            return refusal;
        writeTestRuns = writeTestRuns || LiesInWin64(copyEntries[index].path);
    }
    // The write test runs at every update of a root with that folder.
    return writeTestRuns ? WriteTestPathRefusal(rootDir) : QString();
}
