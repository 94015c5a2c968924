/*
 * Sorts package and installed paths into those a run may move aside and those it never renames.
 */
#include "engine/movedaside.h"

bool IsNeverRenamed(const QString &path)
{
    // The ".upd" test matches anywhere in the path, so an earlier copy still counts with its stamp
    // and number behind the suffix.
    return path.contains(QLatin1String(".upd"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".py"), Qt::CaseInsensitive);
}

bool IsRenamedByPasses(const wzPackageEntry &entry)
{
    return !entry.isFolder && !entry.path.endsWith(QLatin1String(".py")) && !entry.path.endsWith(QLatin1String(".pyd"))
           && (entry.path.startsWith(QLatin1String("bin\\")) || entry.path.startsWith(QLatin1String("plugins64\\")));
}
