/*
 * Resolves the files folder's real path and checks, ignoring case, that it begins with the
 * resolved root folder.
 */
#include "engine/packageplace.h"

#include "foundation/paths.h"
#include "platform/win32.h"

bool PackageLiesIn(const QString &filesFolder, const QString &resolvedFolder)
{
    const QString resolved = CanonicalHostPath(filesFolder);
    // An empty resolved path counts as lying outside.
    return !resolved.isEmpty()
           && WithTrailingBackslash(ToNativeSeparators(resolved)).startsWith(resolvedFolder, Qt::CaseInsensitive);
}
