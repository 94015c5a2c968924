#include "platform/win32files.h"

#include "platform/callresult.h"
#include "platform/filerules.h"
#include "platform/filetarget.h"
#include "platform/hostlocation.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// A refusal that the target of a move gives unless it is the moved file itself.
DWORD MoveRefusal(const struct stat &target, DWORD flags)
{
    if (!(flags & MOVEFILE_REPLACE_EXISTING))
        return ERROR_ALREADY_EXISTS;
    if (S_ISDIR(target.st_mode) || IsReadOnlyFile(target))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Without the replacing flag a name that appears in the meantime is not
// replaced either; file systems without that rename check beforehand only.
int Rename(const HostLocation &source, const HostLocation &target, bool mayReplace)
{
    if (!mayReplace) {
        const int result = ::renameat2(source.folder(), source.name(), target.folder(), target.name(),
                                       RENAME_NOREPLACE);
        if (result == 0 || (errno != EINVAL && errno != ENOSYS))
            return result;
    }
    return ::renameat(source.folder(), source.name(), target.folder(), target.name());
}

// Both names must be files that may be replaced: Windows needs write access
// to both, and a link below the root is never moved in a file's stead.
DWORD ReplaceRefusal(const HostLocation &replaced, const HostLocation &replacement)
{
    for (const HostLocation *location : {&replaced, &replacement}) {
        struct stat info;
        if (::fstatat(location->folder(), location->name(), &info, location->StatFlags()) != 0)
            return location->ErrorFor(errno);
        if (!S_ISREG(info.st_mode))
            return S_ISDIR(info.st_mode) ? ERROR_ACCESS_DENIED : TypeRefusal(info.st_mode);
        if (IsReadOnlyFile(info))
            return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

// The file systems that cannot exchange two names in one step.
bool ExchangeRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

int Exchange(const HostLocation &first, const HostLocation &second)
{
    return ::renameat2(first.folder(), first.name(), second.folder(), second.name(), RENAME_EXCHANGE);
}

int RenameOver(const HostLocation &source, const HostLocation &target)
{
    return ::renameat(source.folder(), source.name(), target.folder(), target.name());
}

// After a failed rename: a missing source is reported before anything about the target.
BOOL RenameFailure(const HostLocation &source, const HostLocation &target, int error)
{
    struct stat sourceInfo;
    if (::fstatat(source.folder(), source.name(), &sourceInfo, AT_SYMLINK_NOFOLLOW) != 0)
        return source.FailWithErrno(errno);
    return error == EEXIST ? FailWith(ERROR_ALREADY_EXISTS) : target.FailWithErrno(error);
}

} // namespace

BOOL DeleteFileW(LPCWSTR fileName)
{
    HostTarget target;
    if (!ResolveTarget(fileName, &target))
        return FALSE;
    const HostLocation &file = target.file;
    if (target.IsStream()) {
        const DWORD error = StreamCall(target, StreamAccess::Change, [&target](const char *path) {
            return ::removexattr(path, target.streamAttribute.constData());
        });
        return error == ERROR_SUCCESS ? Succeed() : FailWith(error);
    }

    struct stat info;
    if (::fstatat(file.folder(), file.name(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return file.FailWithErrno(errno);
    if (S_ISDIR(info.st_mode) || IsReadOnlyFile(info))
        return FailWith(ERROR_ACCESS_DENIED);
    if (::unlinkat(file.folder(), file.name(), 0) != 0)
        return file.FailWithErrno(errno);
    return Succeed();
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    HostTarget target;
    if (!ResolvePlainPath(pathName, &target))
        return FALSE;
    if (::unlinkat(target.file.folder(), target.file.name(), AT_REMOVEDIR) != 0)
        return target.file.FailWithErrno(errno);
    target.file.ForgetKeptFolders();
    return Succeed();
}

BOOL CreateDirectoryW(LPCWSTR pathName, SECURITY_ATTRIBUTES *)
{
    HostTarget target;
    if (!ResolvePlainPath(pathName, &target))
        return FALSE;
    if (::mkdirat(target.file.folder(), target.file.name(), 0777) != 0)
        return target.file.FailWithErrno(errno);
    return Succeed();
}

// One rename: whoever opens the new name finds either the old file or the
// moved one, never a file in between. A missing source is reported before
// anything about the target.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    if (flags & ~MOVEFILE_REPLACE_EXISTING)
        return FailWith(ERROR_INVALID_PARAMETER);
    // A rename within one folder resolves it once; the source outlives the target.
    HostTarget sourceTarget;
    HostTarget targetTarget;
    if (!ResolvePlainPath(existingFileName, &sourceTarget)
        || !ResolvePlainPath(newFileName, &targetTarget, &sourceTarget))
        return FALSE;
    const HostLocation &source = sourceTarget.file;
    const HostLocation &target = targetTarget.file;
    // A free name needs no look before: the rename itself refuses a taken one.
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
        if (::renameat2(source.folder(), source.name(), target.folder(), target.name(), RENAME_NOREPLACE) == 0) {
            source.ForgetKeptFolders();
            return Succeed();
        }
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
            return RenameFailure(source, target, errno);
    }
    struct stat sourceInfo;
    struct stat targetInfo;
    bool mayReplace = false;
    if (::fstatat(target.folder(), target.name(), &targetInfo, AT_SYMLINK_NOFOLLOW) == 0) {
        const DWORD refusal = MoveRefusal(targetInfo, flags);
        if (refusal != ERROR_SUCCESS) {
            if (::fstatat(source.folder(), source.name(), &sourceInfo, AT_SYMLINK_NOFOLLOW) != 0)
                return source.FailWithErrno(errno);
            if (!(targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino))
                return FailWith(refusal);
        }
        mayReplace = true;
    }
    if (Rename(source, target, mayReplace || (flags & MOVEFILE_REPLACE_EXISTING)) != 0)
        return RenameFailure(source, target, errno);
    source.ForgetKeptFolders();
    target.ForgetKeptFolders();
    return Succeed();
}

// Where the file system can exchange two names, the replacement and the
// replaced file swap names in one step, and the replaced file then takes the
// backup name: the replaced file's name is never empty. Elsewhere the two
// renames of Windows: the replaced file to the backup name, the replacement
// to its name. An existing backup is replaced, as on Windows. Each failure's
// message carries the host's reason; names that cannot be swapped back are
// no longer as they were, so that failure gives the host's error itself.
BOOL ReplaceFileW(LPCWSTR replacedFileName, LPCWSTR replacementFileName, LPCWSTR backupFileName, DWORD replaceFlags,
                  LPVOID exclude, LPVOID reserved)
{
    if (replaceFlags != 0 || exclude || reserved)
        return FailWith(ERROR_INVALID_PARAMETER);
    HostTarget replacedTarget;
    HostTarget replacementTarget;
    HostTarget backupTarget;
    if (!ResolvePlainPath(replacedFileName, &replacedTarget)
        || !ResolvePlainPath(replacementFileName, &replacementTarget, &replacedTarget)
        || (backupFileName && !ResolvePlainPath(backupFileName, &backupTarget, &replacedTarget)))
        return FALSE;
    const HostLocation &replaced = replacedTarget.file;
    const HostLocation &replacement = replacementTarget.file;
    const HostLocation &backup = backupTarget.file;
    const DWORD refusal = ReplaceRefusal(replaced, replacement);
    if (refusal != ERROR_SUCCESS)
        return FailWith(refusal);

    if (!backupFileName)
        return RenameOver(replacement, replaced) == 0 ? Succeed()
                                                      : FailWithCause(ERROR_UNABLE_TO_MOVE_REPLACEMENT, errno);
    if (Exchange(replacement, replaced) == 0) {
        if (RenameOver(replacement, backup) == 0)
            return Succeed();
        // Both names as they were, as Windows leaves them for this error.
        const int error = errno;
        if (Exchange(replacement, replaced) != 0)
            return FailWithErrno(errno);
        return FailWithCause(ERROR_UNABLE_TO_MOVE_REPLACEMENT, error);
    }
    if (!ExchangeRefused(errno))
        return FailWithCause(ERROR_UNABLE_TO_REMOVE_REPLACED, errno);
    if (RenameOver(replaced, backup) != 0)
        return FailWithCause(ERROR_UNABLE_TO_REMOVE_REPLACED, errno);
    if (RenameOver(replacement, replaced) != 0)
        return FailWithCause(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, errno);
    return Succeed();
}
