/*
 * Emulates the Windows standard handles on the host: three static entries wrap descriptors 0, 1
 * and 2, and a HANDLE is the address of one of them. GetStdHandle hands out these addresses, and
 * GetFileInformationByHandle accepts only them, answering from fstat when the descriptor is a
 * regular file. Attaching a console always fails.
 */
#include "platform/win32console.h"

#include "platform/hoststat.h"
#include "platform/win32errors.h"
#include "platform/win32files.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

struct StandardHandle
{
    int fd;
};

// Each entry holds the descriptor equal to its index, so GetStdHandle's entries 0 to 2 wrap the
// host's stdin, stdout and stderr.
StandardHandle standardHandles[] = {{0}, {1}, {2}};

StandardHandle *AsStandardHandle(HANDLE handle)
{
    for (StandardHandle &standard : standardHandles) {
        if (handle == &standard)
            return &standard;
    }
    return nullptr;
}

} // namespace

BOOL AttachConsole(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HANDLE GetStdHandle(DWORD stdHandle)
{
    SetLastError(ERROR_SUCCESS);
    switch (stdHandle) {
    case STD_INPUT_HANDLE:
        return &standardHandles[0];
    case STD_OUTPUT_HANDLE:
        return &standardHandles[1];
    case STD_ERROR_HANDLE:
        return &standardHandles[2];
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION *information)
{
    const StandardHandle *standard = AsStandardHandle(file);
    struct stat status;
    if (!standard || !information) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (::fstat(standard->fd, &status) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // Pipes, terminals and other files that are not regular are refused as an invalid handle.
    if (!S_ISREG(status.st_mode)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::memset(information, 0, sizeof *information);
    information->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    information->ftLastAccessTime = ToFileTime(status.st_atim);
    information->ftLastWriteTime = ToFileTime(status.st_mtim);
    information->ftCreationTime = information->ftLastWriteTime;
    // Example: a size of 5 GiB, 0x140000000, splits into a high part of 1 and a low part of
    // 0x40000000.
    information->nFileSizeHigh = static_cast<DWORD>(static_cast<unsigned long long>(status.st_size) >> 32);
    information->nFileSizeLow = static_cast<DWORD>(status.st_size);
    information->nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
    // The inode is split like the size to give the file index; the volume serial stays zero from
    // the memset.
    information->nFileIndexHigh = static_cast<DWORD>(status.st_ino >> 32);
    information->nFileIndexLow = static_cast<DWORD>(status.st_ino);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void RegisterStaticPlatformIntegration()
{
}
