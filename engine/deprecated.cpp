#include "engine/wzsetupconsole.h"

#include "foundation/diriterator.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "foundation/shared.h"
#include "platform/win32.h"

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

// Opening tells the type without following a link; a file that merely cannot
// be read counts as one, and its move is tried.
bool IsRegularFile(const QString &path)
{
    const int fd = OpenFileToRead(path, nullptr, nullptr);
    if (fd >= 0) {
        _close(fd);
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_BAD_FILE_TYPE && error != ERROR_CANT_ACCESS_FILE;
}

} // namespace

void wzSetupConsole::MoveAllDeprecatedFiles()
{
    for (const char *folder : kDeprecatedSearchFolders)
        MoveDeprecatedFiles(QLatin1String(folder));
}

// Files of the folder that the package does not contain go into its
// "deprecated" sub-folder by a rename, which keeps each file as it is, rights
// included. Only what moved is listed for the summary; what stays is said.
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
    names = RegularFilesAmong(names, fullFolder, folder);
    if (names.isEmpty())
        return;

    const QString deprecatedFolder = fullFolder + kBackslash + kDeprecatedFolder;
    if (!CreateFolderPath(deprecatedFolder))
        return;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QString shownPath = folder + QLatin1Char('/') + name;
        if (!simulate
            && !MoveIntoPlace(CWidePath(fullFolder + kBackslash + name),
                              CWidePath(deprecatedFolder + kBackslash + name))) {
            WriteNotice(QLatin1String("Unable to move '") + shownPath + QLatin1String("' into '") + kDeprecatedFolder
                        + QLatin1String("': ") + LastErrorReason() + QLatin1String(". It stays where it is."));
            continue;
        }
        WriteItemLine(StepItemLine(i + 1, names.size(), QLatin1String("Moving ") + shownPath, 2));
        removedHtml += QLatin1String("    <li> ") + shownPath.toHtmlEscaped() + QLatin1String("</li>\n");
    }
}

// A link, a pipe or a device is no file that a customer keeps: it stays where
// it is, with a notice, and is neither waited for nor listed as moved.
QStringList wzSetupConsole::RegularFilesAmong(const QStringList &names, const QString &fullFolder,
                                              const QString &folder)
{
    QStringList files;
    for (const QString &name : names) {
        if (IsRegularFile(fullFolder + kBackslash + name))
            files << name;
        else
            WriteNotice(QLatin1String("'") + folder + QLatin1Char('/') + name
                        + QLatin1String("' is no regular file and stays where it is."));
    }
    return files;
}
