#include "engine/wzsetupconsole.h"

#include "foundation/cleanfolder.h"
#include "foundation/diriterator.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "foundation/shared.h"
#include "foundation/timevalue.h"

namespace {

const char *const kLogFolders[] = {"sub\\log\\", "sub_artists\\log\\"};
const char *const kDumpEndings[] = {".wzdmp9", ".wzdmp8", ".wzdmp", ".dmp"};
constexpr int kOldLogMinutes = 60 * 24 * 60;  // 60 days

// Backup, cache and reference-copy folders that the package fills anew.
struct BackupFolder
{
    const char *path;
    bool recurse;
    bool onlyFromVersion9;
};

const BackupFolder kBackupFolders[] = {
    {"sub\\log_ui\\", false, false},
    {"sub_user\\", false, false},
    {"plugins\\_wz_original\\", true, false},
    {"plugins\\python_modules\\python_modules\\wz_original\\", true, false},
    {"update_backup\\", true, false},
    {"sub_artists\\Quorvista\\update_backup\\", true, false},
    {"sub_artists\\cfg\\update_backup\\", true, false},
    {"sub\\update_backup\\", true, false},
    {"sub\\cfg_website_templates", true, false},
    {"sub\\cfg_user", true, true},
    {"sub\\cfg_global\\update_backup\\", true, false},
    {"SDK\\External\\Python\\update_backup\\", true, false},
    {"SDK\\External\\Python\\wz_python_utils\\update_backup\\", true, false},
    {"render_apps\\_prepost_scripts\\additional\\update_backup\\", true, false},
    {"render_apps\\_install_paths\\update_backup\\", true, false},
    {"bin\\python39\\lx64\\cloud\\", true, false},
    {"bin\\python39\\mac64\\cloud\\", true, false},
    {"bin\\python39\\win64\\cloud\\", true, false},
    {"render_apps\\renderer_exe\\maya\\update_backup\\", true, false},
    {"render_apps\\renderer_exe\\nuke\\update_backup\\", true, false},
    {"render_apps\\renderer_exe\\softimage\\update_backup\\", true, false},
};

// Besides the program folders, where earlier runs left ".upd" copies.
const char *const kUpdSearchFolders[] = {
    "render_apps/_config", "render_apps/_setenv", "render_apps/_submitplugins",
    "render_apps/renderer_prefs", "render_apps/scripts", "help",
};

const QLatin1String kUpdateBackupFolder("update_backup");
constexpr std::int32_t kOldUpdSeconds = 8 * 60 * 60;

// Dump files go whatever their age; logs only when all are to go or when old.
void ClearLogFiles(const QString &rootDir, bool all)
{
    for (const char *folder : kLogFolders)
        CleanFolder(rootDir + QLatin1String(folder), false, false, all ? 0 : kOldLogMinutes);
    if (all)
        return;

    CDirIterator dumps;
    for (const char *ending : kDumpEndings)
        dumps.AddNameEnding(QLatin1String(ending));
    for (const char *folder : kLogFolders) {
        dumps.Open(rootDir + QLatin1String(folder), false, true);
        while (dumps.Next())
            RemoveFile(dumps.FilePath());
    }
}

void ClearBackupFolders(const QString &rootDir, bool fromVersion9)
{
    for (const BackupFolder &folder : kBackupFolders) {
        if (!folder.onlyFromVersion9 || fromVersion9)
            CleanFolder(rootDir + QLatin1String(folder.path), true, folder.recurse, 0);
    }
}

// The renaming appends ".upd", then the stamp, which begins with the month.
// Only the name is read: a root or folder named like a copy would otherwise
// mark every old file below it for deletion.
bool HasOldCopyMark(const QString &name)
{
    const QLatin1String mark(".upd");
    const int at = name.indexOf(mark);
    if (at <= 0 || at + mark.size() + 2 > name.size())
        return false;
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    return isDigit(name.at(at + mark.size())) && isDigit(name.at(at + mark.size() + 1));
}

} // namespace

void wzSetupConsole::ClearLogsAndBackups(const wzRunValues &run)
{
    WriteStepHeading(clearAllLogs ? QStringLiteral("Clear ALL log and all dump files")
                                  : QStringLiteral("Clear OLD log and all dump files"));
    ClearLogFiles(run.rootDir, clearAllLogs);
    ClearBackupFolders(run.rootDir, thisVersionFrom.startsWith(QLatin1String("9.")));

    WriteStepHeading(QStringLiteral("Clear old .upd files"));
    for (const char *folder : kProgramFolders)
        ClearOldUpdFiles(run.rootDir + QLatin1String(folder));
    for (const char *folder : kUpdSearchFolders)
        ClearOldUpdFiles(run.rootDir + QLatin1String(folder));
    RemoveLeftPartialSummaries(run.rootDir);
}

// Searches the whole tree below the folder. Linked folders are left alone:
// they may lead outside the installation or back into it.
bool wzSetupConsole::ClearOldUpdFiles(QString folder)
{
    const CTimeValue now(true);
    folder = WithTrailingBackslash(ToNativeSeparators(folder));

    CDirIterator entries;
    entries.Open(folder, true, true);
    while (entries.Next()) {
        const QString name = entries.FileName();
        const QString path = folder + name;
        if (entries.IsFolder()) {
            if (entries.IsLink())
                continue;
            if (name == kUpdateBackupFolder)
                CleanFolder(path, true, true, 0);
            else
                ClearOldUpdFiles(path);
        } else if (SecondsBetween(entries.FileTime(), now) >= kOldUpdSeconds && HasOldCopyMark(name)) {
            RemoveFile(path);
        }
    }
    return true;
}
