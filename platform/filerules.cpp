/*
 * Shared rules for the file calls. They decide which files count as read-only, which types may be
 * opened, and when a file with other hard links below the root is refused. OpenFileOrFolder opens
 * a name and then checks its type on the resulting descriptor.
 */
#include "platform/filerules.h"

#include "platform/callresult.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool IsReadOnlyFile(const struct stat &info)
{
    // Folders are never read-only here, and only the owner's write bit counts.
    return !S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR);
}

bool IsFileOrFolder(mode_t mode)
{
    return S_ISREG(mode) || S_ISDIR(mode);
}

DWORD TypeRefusal(mode_t mode)
{
    return S_ISLNK(mode) ? ERROR_CANT_ACCESS_FILE : ERROR_BAD_FILE_TYPE;
}

DWORD HardLinkRefusal(const HostLocation &location, int fd)
{
    if (!location.IsConfined())
        return ERROR_SUCCESS;
    // A file whose links cannot be counted may have others.
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return location.ErrorFor(errno);
    return S_ISREG(info.st_mode) && info.st_nlink > 1 ? DWORD(ERROR_TOO_MANY_LINKS) : DWORD(ERROR_SUCCESS);
}

DWORD HardLinkRefusal(const HostLocation &location, int fd, const struct statx &opened)
{
    // When the opening's statx lacked the type or the link count, fstat is asked instead.
    if ((opened.stx_mask & (STATX_TYPE | STATX_NLINK)) != (STATX_TYPE | STATX_NLINK))
        return HardLinkRefusal(location, fd);
    if (!location.IsConfined() || !S_ISREG(opened.stx_mode) || opened.stx_nlink <= 1)
        return ERROR_SUCCESS;
    return ERROR_TOO_MANY_LINKS;
}

mode_t ModeTakenOver(mode_t mode)
{
    return mode & (S_IRWXU | S_IRWXG | S_IRWXO);
}

int OpenFileOrFolder(const HostLocation &location, int flags, mode_t mode, DWORD *refusal, struct statx *opened)
{
    *refusal = ERROR_SUCCESS;
    opened->stx_mask = 0;
    const int fd = ::openat(location.folder(), location.name(),
                            flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | location.OpenFlags(), mode);
    // A file made by O_EXCL skips the check, and its stx_mask stays 0.
    if (fd < 0 || (flags & O_EXCL))
        return fd;
    // What cannot be told from a pipe or a device is not taken; a statx
    // that leaves the type out fails as an I/O error.
    errno = EIO;
    // errno is preset to EIO, so a statx that succeeds without reporting the type fails as EIO.
    if (::statx(fd, "", AT_EMPTY_PATH, kQueriedFields, opened) != 0 || !(opened->stx_mask & STATX_TYPE)) {
        const int error = errno;
        ::close(fd);
        opened->stx_mask = 0;
        // errno is restored, because close could have changed it.
        errno = error;
        return -1;
    }
    if (!IsFileOrFolder(opened->stx_mode)) {
        ::close(fd);
        *refusal = ERROR_BAD_FILE_TYPE;
        return -1;
    }
    return fd;
}

BOOL FailToOpen(const HostLocation &location, DWORD refusal)
{
    return refusal != ERROR_SUCCESS ? FailWith(refusal) : location.FailWithErrno(errno);
}
