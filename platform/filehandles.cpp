/*
 * Implements the handle-based time, size and close calls, and the C run-time descriptor wrappers,
 * over the OpenFile records in openFiles. Time and size reads go through QueryFile, which returns
 * 0 or an errno. Stamps go through StampFile, which can also return -1 after setting the last
 * error itself. _open_osfhandle hands a handle's descriptor over to the run-time functions.
 */
#include "platform/win32files.h"

#include "platform/callresult.h"
#include "platform/hoststat.h"
#include "platform/openfile.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The creation time is the birth time where the file system keeps one, else
// the last-write time.
BOOL GetFileTime(HANDLE file, FILETIME *creationTime, FILETIME *lastAccessTime,
                 FILETIME *lastWriteTime)
{
    OpenFile *openFile = openFiles.Find(file);
    if (!openFile)
        return FALSE;
    struct statx info;
    if (const int error = QueryFile(*openFile, &info))
        return FailWithErrno(error);
    // The birth time is used only when stx_mask says the host filled it in.
    if (creationTime)
        *creationTime = ToFileTime((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime);
    if (lastAccessTime)
        *lastAccessTime = ToFileTime(info.stx_atime);
    if (lastWriteTime)
        *lastWriteTime = ToFileTime(info.stx_mtime);
    return Succeed();
}

// The host cannot set a creation time; that one is accepted and left as it is.
BOOL SetFileTime(HANDLE file, const FILETIME *, const FILETIME *lastAccessTime,
                 const FILETIME *lastWriteTime)
{
    OpenFile *openFile = openFiles.Find(file);
    if (!openFile)
        return FALSE;
    if (!(openFile->access & (GENERIC_WRITE | FILE_WRITE_ATTRIBUTES)))
        return FailWith(ERROR_ACCESS_DENIED);
    const timespec times[2] = {ToTimespec(lastAccessTime), ToTimespec(lastWriteTime)};
    const int error = StampFile(*openFile, times);
    // -1 means StampFile has set the last error already; a positive value is an errno still to be
    // translated.
    if (error < 0)
        return FALSE;
    if (error)
        return FailWithErrno(error);
    return Succeed();
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER *fileSize)
{
    OpenFile *openFile = openFiles.Find(file);
    if (!openFile)
        return FALSE;
    if (!fileSize)
        return FailWith(ERROR_INVALID_PARAMETER);
    struct statx info;
    if (const int error = QueryFile(*openFile, &info))
        return FailWithErrno(error);
    // Anything but a regular file, such as a folder, reports size 0.
    fileSize->QuadPart = S_ISREG(info.stx_mode) ? static_cast<LONGLONG>(info.stx_size) : 0;
    return Succeed();
}

BOOL CloseHandle(HANDLE object)
{
    // Take removes the handle before the close, so the handle is gone even when the close fails.
    const std::unique_ptr<OpenFile> openFile = openFiles.Take(object);
    if (!openFile)
        return FALSE;
    if (openFile->fd >= 0 && ::close(openFile->fd) != 0)
        return FailWithErrno(errno);
    return Succeed();
}

int _open_osfhandle(std::intptr_t osfhandle, int)
{
    OpenFile *openFile = openFiles.Find(reinterpret_cast<HANDLE>(osfhandle));
    if (!openFile)
        return -1;
    // A query-only handle holds no data descriptor to hand over and stays in the table.
    if (openFile->fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // The descriptor now belongs to the caller: the record is destroyed without closing it.
    const std::unique_ptr<OpenFile> taken = openFiles.Take(reinterpret_cast<HANDLE>(osfhandle));
    SetLastError(ERROR_SUCCESS);
    return taken->fd;
}

// A read interrupted by a signal is repeated, as the run-time library does.
int _read(int fd, void *buffer, unsigned int count)
{
    for (;;) {
        const ssize_t result = ::read(fd, buffer, count);
        if (result >= 0 || errno != EINTR)
            return static_cast<int>(result);
    }
}

int _close(int fd)
{
    return ::close(fd);
}

int _commit(int fd)
{
    return ::fsync(fd);
}

std::int64_t _lseeki64(int fd, std::int64_t offset, int origin)
{
    return ::lseek(fd, offset, origin);
}

int _futime(int fd, struct _utimbuf *fileTime)
{
    // Only whole seconds are given; the nanosecond parts are 0.
    const timespec times[2] = {timespec{static_cast<time_t>(fileTime->actime), 0},
                               timespec{static_cast<time_t>(fileTime->modtime), 0}};
    return ::futimens(fd, times);
}
