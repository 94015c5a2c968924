/*
 * Implements CopyFileW on the host. Both paths are resolved, the source is opened and checked to
 * be a plain file, and an existing target is checked before any write. The target is then opened
 * or created, emptied, filled by CopyContent and given the source's mode and last-write time.
 * Failures are reported through the last error.
 */
#include "platform/win32files.h"

#include "platform/callresult.h"
#include "platform/contentcopy.h"
#include "platform/filedescriptor.h"
#include "platform/filerules.h"
#include "platform/filetarget.h"
#include "platform/hostlocation.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Gives the target the source's mode and last-write time.
int CopyModeAndTime(int to, const struct statx &source)
{
    // The access time is left as it is (UTIME_OMIT). Only the modification time, with its
    // nanoseconds, is taken from the source.
    const timespec times[2] = {timespec{0, UTIME_OMIT},
                               timespec{source.stx_mtime.tv_sec, long(source.stx_mtime.tv_nsec)}};
    // fchmod after creation sets the mode whatever umask applied when the file was made.
    if (::fchmod(to, ModeTakenOver(source.stx_mode)) != 0 || ::futimens(to, times) != 0)
        return errno;
    return 0;
}

// statx keeps the device as a major and minor number, so makedev rebuilds the st_dev form for
// comparison.
bool IsSameFile(const struct stat &one, const struct statx &other)
{
    return one.st_dev == makedev(other.stx_dev_major, other.stx_dev_minor) && one.st_ino == other.stx_ino;
}

} // namespace

// Copies content, mode and last-write time. A target that cannot be completed
// is removed: a half-written copy must not pass for the file.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    HostTarget sourceTarget;
    HostTarget targetTarget;
    if (!ResolvePlainPath(existingFileName, &sourceTarget) || !ResolvePlainPath(newFileName, &targetTarget))
        return FALSE;
    const HostLocation &source = sourceTarget.file;
    const HostLocation &target = targetTarget.file;

    DWORD refusal = ERROR_SUCCESS;
    struct statx sourceInfo;
    FileDescriptor from(OpenFileOrFolder(source, O_RDONLY, 0, &refusal, &sourceInfo));
    if (!from.isOpen())
        return FailToOpen(source, refusal);
    // Without the basic fields, the size that bounds the copy and the later change check would be
    // unknown, so this fails as an I/O error.
    if ((sourceInfo.stx_mask & STATX_BASIC_STATS) != STATX_BASIC_STATS)
        return FailWithErrno(EIO);
    if (S_ISDIR(sourceInfo.stx_mode))
        return FailWith(ERROR_ACCESS_DENIED);
    refusal = HardLinkRefusal(source, from.get(), sourceInfo);
    if (refusal != ERROR_SUCCESS)
        return FailWith(refusal);

    struct stat targetInfo;
    // These checks come before the writing open, which could create or change the target. Copying
    // a file onto itself is refused, because emptying the target would empty the source.
    if (::fstatat(target.folder(), target.name(), &targetInfo, target.StatFlags()) == 0) {
        if (failIfExists)
            return FailWith(ERROR_FILE_EXISTS);
        if (IsSameFile(targetInfo, sourceInfo))
            return FailWith(ERROR_SHARING_VIOLATION);
        if (!IsFileOrFolder(targetInfo.st_mode))
            return FailWith(TypeRefusal(targetInfo.st_mode));
        if (S_ISDIR(targetInfo.st_mode) || IsReadOnlyFile(targetInfo))
            return FailWith(ERROR_ACCESS_DENIED);
    }

    // With failIfExists, the open itself also refuses a name that appeared after the check above.
    const int exclusive = failIfExists ? O_EXCL : 0;
    struct statx targetOpened;
    FileDescriptor to(OpenFileOrFolder(target, O_WRONLY | O_CREAT | exclusive, ModeTakenOver(sourceInfo.stx_mode),
                                       &refusal, &targetOpened));
    if (!to.isOpen())
        return errno == EEXIST && refusal == ERROR_SUCCESS ? FailWith(ERROR_FILE_EXISTS) : FailToOpen(target, refusal);
    refusal = HardLinkRefusal(target, to.get(), targetOpened);
    if (refusal != ERROR_SUCCESS)
        return FailWith(refusal);
    // A file that the exclusive creation has just made is empty already.
    if (!exclusive && ::ftruncate(to.get(), 0) != 0)
        return target.FailWithErrno(errno);

    int error = CopyContent(from.get(), to.get(), sourceInfo);
    if (!error)
        error = CopyModeAndTime(to.get(), sourceInfo);
    // Closing can report a delayed write error, which counts only when nothing failed before.
    const int closeError = to.close();
    if (!error)
        error = closeError;
    if (error) {
        ::unlinkat(target.folder(), target.name(), 0);
        return target.FailWithErrno(error);
    }
    return Succeed();
}
