/*
 * Maps the Win32 attribute calls onto host stat results and mode bits. GetFileAttributesW looks at
 * the name itself, never following a link; for a stream name it also requires the extended
 * attribute to exist. SetFileAttributesW changes only the write bits of regular files. Below the
 * confined root it does so through a descriptor, so the file that was checked is the file changed.
 */
#include "platform/win32files.h"

#include "platform/callresult.h"
#include "platform/filedescriptor.h"
#include "platform/filerules.h"
#include "platform/filetarget.h"
#include "platform/hostlocation.h"
#include "platform/hoststat.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// Read-only clears all three write bits, otherwise only the owner's is set: 0100644 gives 0444
// read-only and 0644 otherwise, and & 07777 drops the type bits before chmod.
mode_t ModeWithAttributes(mode_t mode, DWORD attributes)
{
    const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    return ((attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~writeBits : mode | S_IWUSR) & 07777;
}

// Below the root the mode changes on the file that was checked, and not on a
// file that has other hard links.
BOOL SetConfinedFileMode(const HostLocation &location, DWORD attributes)
{
    const FileDescriptor file(location.OpenPath());
    struct stat info;
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0)
        return location.FailWithErrno(errno);
    const mode_t mode = ModeWithAttributes(info.st_mode, attributes);
    // An unchanged mode or a non-regular file needs no hard-link check and no call.
    if (!S_ISREG(info.st_mode) || mode == (info.st_mode & 07777))
        return Succeed();
    const DWORD refusal = HardLinkRefusal(location, file.get());
    if (refusal != ERROR_SUCCESS)
        return FailWith(refusal);
    // chmod goes through the descriptor's path, so it reaches the file that fstat looked at, not
    // whatever the name holds now.
    if (::chmod(DescriptorPath(file.get()).constData(), mode) != 0)
        return location.FailWithErrno(errno);
    return Succeed();
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    HostTarget target;
    if (!ResolveTarget(fileName, &target))
        return INVALID_FILE_ATTRIBUTES;
    const HostLocation &file = target.file;
    struct stat info;
    if (::fstatat(file.folder(), file.name(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        file.FailWithErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    // The file must exist and the attribute too; getxattr with a null buffer and size 0 only asks
    // for the value's length.
    if (target.IsStream()) {
        const DWORD error = StreamCall(target, StreamAccess::Query, [&target](const char *path) {
            return static_cast<int>(::getxattr(path, target.streamAttribute.constData(), nullptr, 0));
        });
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return INVALID_FILE_ATTRIBUTES;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return FileAttributesOf(file.folder(), file.name(), info.st_mode);
}

// Only the read-only bit has a meaning here; Windows ignores it on folders,
// and a link has no mode of its own.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes)
{
    HostTarget target;
    if (!ResolveTarget(fileName, &target))
        return FALSE;
    const HostLocation &file = target.file;
    struct stat info;
    if (::fstatat(file.folder(), file.name(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return file.FailWithErrno(errno);
    if (!S_ISREG(info.st_mode))
        return Succeed();
    if (file.IsConfined())
        return SetConfinedFileMode(file, attributes);
    if (::fchmodat(file.folder(), file.name(), ModeWithAttributes(info.st_mode, attributes), 0) != 0)
        return file.FailWithErrno(errno);
    return Succeed();
}
