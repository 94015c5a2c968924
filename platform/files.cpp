#include "platform/win32files.h"

#include "platform/callresult.h"
#include "platform/handletable.h"
#include "platform/hostpath.h"
#include "platform/hoststat.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// A Windows path as the host sees it. "file:stream" names an alternate data
// stream, kept as an extended attribute in the form Samba uses, so that
// streams written by a Windows client of a Samba share are found here too.
// The host allows ':' in names: a name that exists as it is names that file.
struct HostTarget
{
    QByteArray file;
    QByteArray streamAttribute;

    bool IsStream() const { return !streamAttribute.isEmpty(); }
};

bool ResolveTarget(LPCWSTR path, HostTarget *target)
{
    if (!ResolveHostPath(path, &target->file))
        return false;
    const int nameStart = target->file.lastIndexOf('/') + 1;
    const int colon = target->file.indexOf(':', nameStart);
    struct stat info;
    if (colon < 0 || ::lstat(target->file.constData(), &info) == 0)
        return true;

    QByteArray stream = target->file.mid(colon + 1);
    target->file.truncate(colon);
    if (stream.toLower().endsWith(":$data"))
        stream.chop(6);
    if (stream.isEmpty() || stream.contains(':') || colon == nameStart) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    target->streamAttribute = "user.DosStream." + stream + ":$DATA";
    return true;
}

// For the calls that do not handle streams.
bool ResolvePlainPath(LPCWSTR path, QByteArray *hostPath)
{
    HostTarget target;
    if (!ResolveTarget(path, &target))
        return false;
    if (target.IsStream()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    *hostPath = target.file;
    return true;
}

// A file system without extended attributes has no streams at all.
DWORD StreamError(int error, const QByteArray &hostFile)
{
    if (error == ENODATA || error == ENOTSUP)
        return ERROR_FILE_NOT_FOUND;
    return Win32ErrorFromErrno(error, hostFile.constData());
}

// Windows refuses to write or delete a read-only file even for its
// administrators; root here would not be stopped by the mode alone.
bool IsReadOnlyFile(const struct stat &info)
{
    return !S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR);
}

// Writes all of the bytes, or gives the errno of the failure.
int WriteAll(int fd, const char *data, ssize_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(count));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        count -= written;
    }
    return 0;
}

// Copies the rest of one open file into another; 0 or the errno of the failure.
int CopyContent(int from, int to)
{
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t count = ::read(from, buffer.data(), buffer.size());
        if (count == 0)
            return 0;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int error = WriteAll(to, buffer.data(), count))
            return error;
    }
}

// Gives the target the source's mode and last-write time.
int CopyModeAndTime(int to, const struct stat &source)
{
    const timespec times[2] = {timespec{0, UTIME_OMIT}, source.st_mtim};
    if (::fchmod(to, source.st_mode & 07777) != 0 || ::futimens(to, times) != 0)
        return errno;
    return 0;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // Closes now; a write error reported only at closing is returned as errno.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// What CreateFileW gives out. A handle with read or write access holds the
// file open. One without only queries and stamps the file: it names the file
// by its path and keeps what the host reported at opening, so that reading
// times and size costs no call of its own; a stamp makes it ask again. While
// such a handle is open Windows lets nobody rename or delete the file unless
// it shares deletion, which the program's handles do not.
struct OpenFile
{
    int fd = -1;
    DWORD access = 0;
    QByteArray hostPath;
    std::mutex mutex;
    bool stateKnown = false;
    struct statx state {};
};

HandleTable<OpenFile> openFiles;

constexpr unsigned kQueriedFields = STATX_BASIC_STATS | STATX_BTIME;

// 0 or the errno of the failure.
int QueryFile(OpenFile &file, struct statx *info)
{
    if (file.fd >= 0)
        return ::statx(file.fd, "", AT_EMPTY_PATH, kQueriedFields, info) == 0 ? 0 : errno;
    std::lock_guard<std::mutex> lock(file.mutex);
    if (!file.stateKnown) {
        if (::statx(AT_FDCWD, file.hostPath.constData(), 0, kQueriedFields, &file.state) != 0)
            return errno;
        file.stateKnown = true;
    }
    *info = file.state;
    return 0;
}

// 0 or the errno of the failure.
int StampFile(OpenFile &file, const timespec times[2])
{
    if (file.fd >= 0)
        return ::utimensat(file.fd, "", times, AT_EMPTY_PATH) == 0 ? 0 : errno;
    std::lock_guard<std::mutex> lock(file.mutex);
    file.stateKnown = false;
    return ::utimensat(AT_FDCWD, file.hostPath.constData(), times, 0) == 0 ? 0 : errno;
}

int CreationFlags(DWORD creationDisposition)
{
    switch (creationDisposition) {
    case CREATE_NEW:
        return O_CREAT | O_EXCL;
    case CREATE_ALWAYS:
        return O_CREAT | O_TRUNC;
    case OPEN_EXISTING:
        return 0;
    case OPEN_ALWAYS:
        return O_CREAT;
    default:
        return -1;
    }
}

// Without read or write access an existing file is only queried and stamped,
// which needs no read right on Windows either.
bool OnlyQueriesAndStamps(DWORD desiredAccess, int creationFlags)
{
    return !(desiredAccess & (GENERIC_READ | GENERIC_WRITE)) && creationFlags == 0;
}

int AccessFlags(DWORD desiredAccess)
{
    const bool reads = desiredAccess & GENERIC_READ;
    const bool writes = desiredAccess & GENERIC_WRITE;
    if (reads && writes)
        return O_RDWR;
    return writes ? O_WRONLY : O_RDONLY;
}

// Where the handle outlives a change of the working folder.
QByteArray AbsoluteHostPath(const QByteArray &hostPath)
{
    if (hostPath.startsWith('/'))
        return hostPath;
    return QFile::encodeName(QDir::currentPath()) + '/' + hostPath;
}

// One stat does all that opening would: the file exists, and a folder is
// asked for as one.
std::unique_ptr<OpenFile> OpenForQuery(const QByteArray &hostPath, DWORD desiredAccess, DWORD flagsAndAttributes)
{
    auto file = std::make_unique<OpenFile>();
    if (::statx(AT_FDCWD, hostPath.constData(), 0, kQueriedFields, &file->state) != 0) {
        SetLastErrorFromErrno(errno, hostPath.constData());
        return nullptr;
    }
    if (S_ISDIR(file->state.stx_mode) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    file->stateKnown = true;
    file->access = desiredAccess;
    file->hostPath = AbsoluteHostPath(hostPath);
    return file;
}

// The checks come before the open, which would already truncate or create.
std::unique_ptr<OpenFile> OpenForData(const QByteArray &hostPath, DWORD desiredAccess, DWORD creationDisposition,
                                      int creationFlags, DWORD flagsAndAttributes)
{
    struct stat info;
    if (::stat(hostPath.constData(), &info) == 0) {
        const bool changesContent = (desiredAccess & GENERIC_WRITE) || creationDisposition == CREATE_ALWAYS;
        const bool isFolder = S_ISDIR(info.st_mode);
        if (creationDisposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return nullptr;
        }
        if ((isFolder && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS))
            || (changesContent && IsReadOnlyFile(info))) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }

    const int flags = AccessFlags(desiredAccess) | creationFlags | O_CLOEXEC;
    const int fd = ::open(hostPath.constData(), flags, 0666);
    if (fd < 0) {
        SetLastErrorFromErrno(errno, hostPath.constData());
        return nullptr;
    }
    auto file = std::make_unique<OpenFile>();
    file->fd = fd;
    file->access = desiredAccess;
    return file;
}

// A refusal that the target of a move gives unless it is the moved file itself.
DWORD MoveRefusal(const struct stat &target, DWORD flags)
{
    if (!(flags & MOVEFILE_REPLACE_EXISTING))
        return ERROR_ALREADY_EXISTS;
    if (S_ISDIR(target.st_mode) || IsReadOnlyFile(target))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    HostTarget target;
    if (!ResolveTarget(fileName, &target))
        return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (::lstat(target.file.constData(), &info) != 0) {
        SetLastErrorFromErrno(errno, target.file.constData());
        return INVALID_FILE_ATTRIBUTES;
    }
    if (target.IsStream()
        && ::getxattr(target.file.constData(), target.streamAttribute.constData(), nullptr, 0) < 0) {
        SetLastError(StreamError(errno, target.file));
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(ERROR_SUCCESS);
    return FileAttributesOf(AT_FDCWD, target.file.constData(), info.st_mode);
}

// Only the read-only bit has a meaning here; Windows ignores it on folders,
// and a link has no mode of its own.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes)
{
    HostTarget target;
    if (!ResolveTarget(fileName, &target))
        return FALSE;
    struct stat info;
    if (::lstat(target.file.constData(), &info) != 0)
        return FailWithErrno(errno, target.file.constData());
    if (!S_ISREG(info.st_mode))
        return Succeed();

    const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? info.st_mode & ~writeBits
                                                               : info.st_mode | S_IWUSR;
    if (::chmod(target.file.constData(), mode & 07777) != 0)
        return FailWithErrno(errno, target.file.constData());
    return Succeed();
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    HostTarget target;
    if (!ResolveTarget(fileName, &target))
        return FALSE;
    if (target.IsStream()) {
        if (::removexattr(target.file.constData(), target.streamAttribute.constData()) != 0)
            return FailWith(StreamError(errno, target.file));
        return Succeed();
    }

    struct stat info;
    if (::lstat(target.file.constData(), &info) != 0)
        return FailWithErrno(errno, target.file.constData());
    if (S_ISDIR(info.st_mode) || IsReadOnlyFile(info))
        return FailWith(ERROR_ACCESS_DENIED);
    if (::unlink(target.file.constData()) != 0)
        return FailWithErrno(errno, target.file.constData());
    return Succeed();
}

// Copies content, mode and last-write time. A target that cannot be completed
// is removed: a half-written copy must not pass for the file.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    QByteArray source;
    QByteArray target;
    if (!ResolvePlainPath(existingFileName, &source) || !ResolvePlainPath(newFileName, &target))
        return FALSE;

    FileDescriptor from(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    if (!from.isOpen())
        return FailWithErrno(errno, source.constData());
    struct stat sourceInfo;
    if (::fstat(from.get(), &sourceInfo) != 0)
        return FailWithErrno(errno, source.constData());
    if (S_ISDIR(sourceInfo.st_mode))
        return FailWith(ERROR_ACCESS_DENIED);

    struct stat targetInfo;
    if (::stat(target.constData(), &targetInfo) == 0) {
        if (failIfExists)
            return FailWith(ERROR_FILE_EXISTS);
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
            return FailWith(ERROR_SHARING_VIOLATION);
        if (S_ISDIR(targetInfo.st_mode) || IsReadOnlyFile(targetInfo))
            return FailWith(ERROR_ACCESS_DENIED);
    }

    const int exclusive = failIfExists ? O_EXCL : 0;
    FileDescriptor to(::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | exclusive,
                             sourceInfo.st_mode & 0777));
    if (!to.isOpen())
        return errno == EEXIST ? FailWith(ERROR_FILE_EXISTS) : FailWithErrno(errno, target.constData());

    int error = CopyContent(from.get(), to.get());
    if (!error)
        error = CopyModeAndTime(to.get(), sourceInfo);
    const int closeError = to.close();
    if (!error)
        error = closeError;
    if (error) {
        ::unlink(target.constData());
        return FailWithErrno(error, target.constData());
    }
    return Succeed();
}

BOOL CreateDirectoryW(LPCWSTR pathName, SECURITY_ATTRIBUTES *)
{
    QByteArray hostPath;
    if (!ResolvePlainPath(pathName, &hostPath))
        return FALSE;
    if (::mkdir(hostPath.constData(), 0777) != 0)
        return FailWithErrno(errno, hostPath.constData());
    return Succeed();
}

// One rename: whoever opens the new name finds either the old file or the
// moved one, never a file in between. A missing source is reported before
// anything about the target.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    if (flags & ~MOVEFILE_REPLACE_EXISTING)
        return FailWith(ERROR_INVALID_PARAMETER);
    QByteArray source;
    QByteArray target;
    if (!ResolvePlainPath(existingFileName, &source) || !ResolvePlainPath(newFileName, &target))
        return FALSE;
    struct stat sourceInfo;
    struct stat targetInfo;
    if (::lstat(target.constData(), &targetInfo) == 0) {
        const DWORD refusal = MoveRefusal(targetInfo, flags);
        if (refusal != ERROR_SUCCESS) {
            if (::lstat(source.constData(), &sourceInfo) != 0)
                return FailWithErrno(errno, source.constData());
            if (!(targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino))
                return FailWith(refusal);
        }
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        const int error = errno;
        if (::lstat(source.constData(), &sourceInfo) != 0)
            return FailWithErrno(errno, source.constData());
        return FailWithErrno(error, target.constData());
    }
    return Succeed();
}

// Share modes are not enforced: the host has no mandatory locks.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD, SECURITY_ATTRIBUTES *,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    const int creationFlags = CreationFlags(creationDisposition);
    if (creationFlags < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    QByteArray hostPath;
    if (!ResolvePlainPath(fileName, &hostPath))
        return INVALID_HANDLE_VALUE;

    std::unique_ptr<OpenFile> file =
        OnlyQueriesAndStamps(desiredAccess, creationFlags)
            ? OpenForQuery(hostPath, desiredAccess, flagsAndAttributes)
            : OpenForData(hostPath, desiredAccess, creationDisposition, creationFlags, flagsAndAttributes);
    if (!file)
        return INVALID_HANDLE_VALUE;
    SetLastError(ERROR_SUCCESS);
    return openFiles.Add(std::move(file));
}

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
    if (const int error = StampFile(*openFile, times))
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
    fileSize->QuadPart = S_ISREG(info.stx_mode) ? static_cast<LONGLONG>(info.stx_size) : 0;
    return Succeed();
}

BOOL CloseHandle(HANDLE object)
{
    const std::unique_ptr<OpenFile> openFile = openFiles.Take(object);
    if (!openFile)
        return FALSE;
    if (openFile->fd >= 0 && ::close(openFile->fd) != 0)
        return FailWithErrno(errno);
    return Succeed();
}
