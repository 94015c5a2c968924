#include "engine/wzsetupconsole.h"

#include "engine/movedaside.h"
#include "foundation/diriterator.h"
#include "foundation/errortext.h"
#include "foundation/filecopy.h"
#include "foundation/fileops.h"
#include "foundation/fixedstring.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "foundation/systemcalls.h"
#include "foundation/timevalue.h"
#include "platform/win32.h"

#include <cstdlib>

namespace {

constexpr int kUpdNumberCount = 999;
constexpr int kCopyProgressInterval = 50;

// The copy that takes a renamed file's place; ".upd" keeps it from being renamed itself.
const QLatin1String kRestoreSuffix(".updrestore");
// Far more restore names than anyone takes by chance; a bound, so that no
// run walks names without end.
constexpr int kMaxRestoreNames = 10000;

bool IsSharedLibrary(const wzPackageEntry &entry)
{
    return entry.path.contains(QLatin1String("wzShared"));
}

QString RenamingProgressLine(int done, int total)
{
    return QStringLiteral("Renaming Executables (%1/%2)").arg(done).arg(total);
}

// The reason comes first: a full disk, say, is no matter of renaming folders.
QString RenameFailureText(const QString &path, const QString &reason)
{
    const QString folder = ParentFolder(path);
    return QStringLiteral("Unable to rename/access file '") + path + QStringLiteral("' !\n") + reason
           + QStringLiteral("\n Update failed!\n\nWorkaround instructions: \n1. Please rename the folder '")
           + folder + QStringLiteral("' .\n2. Create a new folder with the name '") + folder
           + QStringLiteral("' .\n3. Copy all files from the renamed to the new folder. \n"
                            "4. Execute this update again. \n\n"
                            "If the workaround does not work:\n"
                            "Please try to start the updater on the fileserver into the local HDD folder.\n"
                            "Otherwise please disconnect the access connections on the fileserver\n"
                            "or temporaly disable the share to disconnect all clients.");
}

// A file of the delete list stays where it is until the delete step removes
// it; the notice tells why it was not moved aside.
QString MoveAsideFailureNotice(const QString &path)
{
    return QStringLiteral("Unable to move file '") + path + QStringLiteral("' aside: ") + LastErrorReason()
           + QLatin1Char('.');
}

// One rename that never replaces a file: false with the last error set.
bool MoveName(const QString &from, const QString &to)
{
    CWidePath source;
    CWidePath target;
    return ToWidePath(from, source) && ToWidePath(to, target) && MoveFileExW(source.text, target.text, 0);
}

// Whether anything, a file, a folder or a link, lies at the name. A name
// that cannot be looked up counts as taken: the backup would replace it.
bool NameTaken(const QString &path)
{
    CWidePath name;
    return !ToWidePath(path, name) || GetFileAttributesW(name.text) != INVALID_FILE_ATTRIBUTES
           || !IsAbsenceError(GetLastError());
}

// The ".upd" name takes a number; one already taken, as by a run within the
// same second, passes on to the next free one. Empty when every one is taken.
QString FreeUpdName(const QString &path, const QString &stamp)
{
    const QString base = path + QLatin1String(".upd") + stamp;
    const int first = std::rand() % kUpdNumberCount;
    for (int offset = 0; offset < kUpdNumberCount; ++offset) {
        const QString updPath = base + QString::number((first + offset) % kUpdNumberCount);
        if (!NameTaken(updPath))
            return updPath;
    }
    return QString();
}

// The file takes the ".upd" name and the copy its place in one step.
bool ReplaceByCopy(const QString &path, const QString &copyPath, const QString &updPath)
{
    CWidePath file;
    CWidePath copy;
    CWidePath backup;
    return ToWidePath(path, file) && ToWidePath(copyPath, copy) && ToWidePath(updPath, backup)
           && ReplaceFileW(file.text, copy.text, backup.text, 0, nullptr, nullptr);
}

// A free ".upd" name, or empty with the last error set.
QString UpdNameFor(const QString &path, const QString &stamp)
{
    const QString updPath = FreeUpdName(path, stamp);
    if (updPath.isEmpty())
        SetLastError(ERROR_ALREADY_EXISTS);
    return updPath;
}

// A file with other hard links is not the root's own: another account could
// give one file of its own many names, and a copy at each would cost the root
// that file's size as often. It goes aside without a copy, and its name stays
// free for the package's file or a new dummy. The ".upd" name, or empty with
// the last error set.
QString MoveAsideWithoutCopy(const QString &path, const QString &stamp)
{
    const QString updPath = UpdNameFor(path, stamp);
    return !updPath.isEmpty() && MoveName(path, updPath) ? updPath : QString();
}

// So that the file's name is never empty, where the host allows it; where it
// refuses (a read-only file, a file system that cannot exchange two names),
// in two renames. The ".upd" name, or empty with the last error set.
QString MoveAsideForCopy(const QString &path, const QString &copyPath, const QString &stamp)
{
    const QString updPath = UpdNameFor(path, stamp);
    if (updPath.isEmpty())
        return QString();
    if (ReplaceByCopy(path, copyPath, updPath))
        return updPath;
    // Unless the file went aside already, with its copy left beside it.
    if (GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && !MoveName(path, updPath))
        return QString();
    MoveName(copyPath, path);
    return updPath;
}

// Another account may take a name for a folder or a link, which no copy replaces.
bool HoldsOtherThanFile(const QString &path)
{
    CWidePath name;
    if (!ToWidePath(path, name))
        return false;
    const DWORD attributes = GetFileAttributesW(name.text);
    return attributes != INVALID_FILE_ATTRIBUTES
           && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// The restore copy's name: the file's name with ".updrestore", or where that
// holds something other than a file, the first further one with a number
// from 2 on that is free or holds a file, which a killed run left.
QString RestorePath(const QString &path)
{
    QString restorePath = path + kRestoreSuffix;
    for (int number = 2; number <= kMaxRestoreNames && HoldsOtherThanFile(restorePath); ++number)
        restorePath = path + kRestoreSuffix + QString::number(number);
    return restorePath;
}

// A restore copy whose file is missing stands for that file.
QString FileOfListedPath(const QString &path)
{
    const int suffix = path.lastIndexOf(kRestoreSuffix);
    if (suffix < 0)
        return path;
    const QString number = path.mid(suffix + kRestoreSuffix.size());
    bool isNumber = false;
    if (!number.isEmpty() && (number.toInt(&isNumber) < 2 || !isNumber))
        return path;
    const QString file = path.left(suffix);
    return FileExists(file) ? path : file;
}

} // namespace

// A process that holds the file open keeps the renamed one, so the copy under
// the old name can be replaced or deleted by the later steps. The copy is made
// first and takes the file's place as the file takes its ".upd" name, so that
// the file is never half-written at its place, and never missing where the
// host can exchange two names; a run killed between two renames left it
// under the restore name, from where it goes back first. A file that has
// other hard links (the layer refuses to copy it) only goes aside.
bool wzSetupConsole::RenameToUpd(const QString &path, const QString &stamp, bool report)
{
    Lookup found = LookUpFile(path);
    if (found == Lookup::Absent) {
        const QString leftCopy = RestorePath(path);
        found = LookUpFile(leftCopy);
        if (found == Lookup::Present && !MoveName(leftCopy, path))
            found = Lookup::Absent;
    }
    // Taken for absent, a file that failed to be looked up would be replaced
    // without its copy aside.
    if (found == Lookup::Failed) {
        if (report)
            errorText = RenameFailureText(path, GetErrorTextW(kLastErrorCode).ToQString());
        return false;
    }
    if (found == Lookup::Absent || IsNeverRenamed(path))
        return true;

    const QString restorePath = RestorePath(path);
    const QString updStamp = stamp.isEmpty() ? FileStampText(CTimeValue(true)) : stamp;
    QString updPath;
    if (CopyFilePlain(path, restorePath, -1).isEmpty())
        updPath = MoveAsideForCopy(path, restorePath, updStamp);
    else if (GetLastError() == ERROR_TOO_MANY_LINKS)
        updPath = MoveAsideWithoutCopy(path, updStamp);
    if (updPath.isEmpty()) {
        // The reason of the failure, not of the clearing up, is reported.
        const DWORD error = GetLastError();
        RemoveFile(restorePath);
        SetLastError(error);
        if (report)
            errorText = RenameFailureText(path, GetErrorTextW(kLastErrorCode).ToQString());
        return false;
    }
    // Old ".upd" copies are cleared by age, which must count from the renaming.
    SetFileTimes(updPath);
    m_updCopiesOfRun.append({path, updPath});
    return true;
}

void wzSetupConsole::RemoveUpdCopiesOfRun()
{
    const KeptFolders stepFolders;
    for (const UpdCopy &updCopy : qAsConst(m_updCopiesOfRun)) {
        if (FileExists(updCopy.file))
            RemoveFile(updCopy.copy);
    }
    m_updCopiesOfRun.clear();
}

bool wzSetupConsole::RenameFolderExecutables(const QString &folder)
{
    const QString stamp = FileStampText(CTimeValue(true));
    CDirIterator files;
    files.Open(ToNativeSeparators(folder), false, true);
    if (files.Failure() != ERROR_SUCCESS) {
        errorText =
            RenameFailureText(ToNativeSeparators(folder), GetErrorTextW(std::int32_t(files.Failure())).ToQString());
        return false;
    }
    while (files.Next()) {
        if (!RenameToUpd(FileOfListedPath(files.FilePath()), stamp, true))
            return false;
    }
    return true;
}

// The "wzShared" libraries are loaded by every program of the farm, so they
// are moved aside before anything else. Renaming a delete entry only has to be
// tried: a file that stays is dealt with when the list is removed, and a
// notice says why it stayed.
bool wzSetupConsole::RenameInstalledFiles(const wzRunValues &run)
{
    const int total = deleteCount + copyCount;
    WriteStepHeading(QStringLiteral("Renaming Executables"));
    WriteStepHeading(RenamingProgressLine(0, total));
    const KeptFolders stepFolders;

    for (int i = deleteCount - 1; i >= 0; --i) {
        const wzPackageEntry &entry = deleteEntries[i];
        if (IsRenamedByPasses(entry) && IsSharedLibrary(entry)
            && !RenameToUpd(run.rootDir + entry.path, QString(), false))
            WriteNotice(MoveAsideFailureNotice(run.rootDir + entry.path));
    }
    for (int i = 0; i < copyCount; ++i) {
        const wzPackageEntry &entry = copyEntries[i];
        if (IsRenamedByPasses(entry) && IsSharedLibrary(entry)
            && !RenameToUpd(run.rootDir + entry.path, QString(), true)) {
            return false;
        }
    }

    int done = 0;
    for (int i = deleteCount - 1; i >= 0; --i) {
        const wzPackageEntry &entry = deleteEntries[i];
        if (++done % kProgressStep == kProgressStep - 1)
            WriteStepHeading(RenamingProgressLine(done, total));
        if (IsRenamedByPasses(entry) && !RenameToUpd(run.rootDir + entry.path, QString(), false))
            WriteNotice(MoveAsideFailureNotice(run.rootDir + entry.path));
    }
    for (int i = 0; i < copyCount; ++i) {
        const wzPackageEntry &entry = copyEntries[i];
        if (++done % kCopyProgressInterval == kCopyProgressInterval - 1)
            WriteStepHeading(RenamingProgressLine(done, total));
        if (IsRenamedByPasses(entry) && !RenameToUpd(run.rootDir + entry.path, QString(), true))
            return false;
    }

    if (reinstall) {
        for (const char *folder : kProgramFolders) {
            if (!RenameFolderExecutables(run.rootDir + QLatin1String(folder)))
                return false;
        }
    }
    errorText = MovedFolderError(stepFolders);
    return errorText.isEmpty();
}
