#include "engine/wzsetupconsole.h"

#include "foundation/diriterator.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "foundation/shared.h"

#include <algorithm>

namespace {

// Configuration folders that a re-install leaves holding exactly the package's files.
const char *const kDeprecatedSearchFolders[] = {
    "render_apps/_config",
    "render_apps/_setenv/win",
    "render_apps/_setenv/lx",
    "render_apps/_setenv/mac",
};

const QLatin1String kDeprecatedFolder("deprecated");

QStringList FileNamesIn(const QString &folder)
{
    QStringList names;
    CDirIterator files;
    files.Open(folder, false, true);
    while (files.Next())
        names << files.FileName();
    return names;
}

// The first hidden file in listing order stays in its folder.
void KeepFirstHiddenFile(QStringList &names)
{
    const auto hidden = std::find_if(names.begin(), names.end(),
                                     [](const QString &name) { return name.startsWith(QLatin1Char('.')); });
    if (hidden != names.end())
        names.erase(hidden);
}

} // namespace

void wzSetupConsole::MoveAllDeprecatedFiles()
{
    for (const char *folder : kDeprecatedSearchFolders)
        MoveDeprecatedFiles(QLatin1String(folder));
}

// Files of the folder that the package does not contain go into its
// "deprecated" sub-folder. Every one is listed, moved or not, so that the
// summary tells the user what to look at.
void wzSetupConsole::MoveDeprecatedFiles(QString folder)
{
    folder = ToNativeSeparators(folder);
    const QString fullFolder = WithTrailingBackslash(ToNativeSeparators(root)) + folder;

    QStringList names = FileNamesIn(fullFolder);
    KeepFirstHiddenFile(names);
    const QString prefix = folder + kBackslash;
    for (int i = 0; i < copyCount && !names.isEmpty(); ++i) {
        const wzPackageEntry &entry = copyEntries[i];
        if (!entry.isFolder && entry.path.startsWith(prefix))
            names.removeOne(entry.path.mid(prefix.size()));
    }
    if (names.isEmpty())
        return;

    const QString deprecatedFolder = fullFolder + kBackslash + kDeprecatedFolder;
    if (!CreateFolderPath(deprecatedFolder))
        return;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (!simulate) {
            const QString source = fullFolder + kBackslash + name;
            if (CopyFileWithRetry(source, deprecatedFolder + kBackslash + name, kCopyPauseMs).isEmpty())
                RemoveFile(source);
        }
        const QString shownPath = folder + QLatin1Char('/') + name;
        WriteItemLine(StepItemLine(i + 1, names.size(), QLatin1String("Moving ") + shownPath, 2));
        removedHtml += QLatin1String("    <li> ") + shownPath + QLatin1String("</li>\n");
    }
}
