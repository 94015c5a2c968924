#include "platform/win32files.h"

#include "platform/callresult.h"
#include "platform/confinement.h"
#include "platform/contentcopy.h"
#include "platform/filedescriptor.h"
#include "platform/handletable.h"
#include "platform/hostlocation.h"
#include "platform/hostpath.h"
#include "platform/hoststat.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A Windows path as the host sees it. "file:stream" names an alternate data
// stream, kept as an extended attribute in the form Samba uses, so that
// streams written by a Windows client of a Samba share are found here too.
// The host allows ':' in names: a name that exists as it is names that file.
// Windows' full form "file:stream:$DATA" always names a stream, so that a
// caller can name one that no file of that name stands in for.
struct HostTarget
{
    HostLocation file;
    QByteArray streamAttribute;

    bool IsStream() const { return !streamAttribute.isEmpty(); }
};

const QByteArray kStreamType(":$data");

bool ResolveTarget(LPCWSTR path, HostTarget *target, const HostTarget *sibling = nullptr)
{
    QByteArray hostPath;
    if (!ResolveHostPath(path, &hostPath) || !target->file.Resolve(hostPath, sibling ? &sibling->file : nullptr))
        return false;
    const QByteArray name = target->file.name();
    const int nameStart = name.lastIndexOf('/') + 1;
    const bool typed = name.toLower().endsWith(kStreamType);
    const QByteArray untyped = typed ? name.chopped(kStreamType.size()) : name;
    // Typed, the stream is the last name before the type, so that a file
    // whose own name holds ':' has streams too.
    const int colon = typed ? untyped.lastIndexOf(':') : untyped.indexOf(':', nameStart);
    struct stat info;
    if (colon < nameStart
        || (!typed && ::fstatat(target->file.folder(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0))
        return true;

    const QByteArray stream = untyped.mid(colon + 1);
    target->file.SetName(untyped.left(colon));
    if (stream.isEmpty() || stream.contains(':') || colon == nameStart) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    target->streamAttribute = "user.DosStream." + stream + ":$DATA";
    return true;
}

// For the calls that do not handle streams.
bool ResolvePlainPath(LPCWSTR path, HostTarget *target, const HostTarget *sibling = nullptr)
{
    if (!ResolveTarget(path, target, sibling))
        return false;
    if (target->IsStream()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return true;
}

// A file system without extended attributes has no streams at all.
DWORD StreamError(int error, const HostLocation &file)
{
    if (error == ENODATA || error == ENOTSUP)
        return ERROR_FILE_NOT_FOUND;
    return file.ErrorFor(error);
}

DWORD HardLinkRefusal(const HostLocation &location, int fd);

enum class StreamAccess { Query, Change };

// The extended attributes of the file itself: below a confined root a link
// is not followed to another file's attributes, and a file with other hard
// links keeps its streams. 0 or the Win32 error.
DWORD StreamCall(const HostTarget &target, StreamAccess access, const std::function<int(const char *)> &call)
{
    FileDescriptor file(target.file.OpenPath());
    if (!file.isOpen())
        return target.file.ErrorFor(errno);
    struct stat info;
    if (::fstat(file.get(), &info) == 0 && S_ISLNK(info.st_mode))
        return ERROR_CANT_ACCESS_FILE;
    const DWORD refusal =
        access == StreamAccess::Change ? HardLinkRefusal(target.file, file.get()) : DWORD(ERROR_SUCCESS);
    if (refusal != ERROR_SUCCESS)
        return refusal;
    if (call(DescriptorPath(file.get()).constData()) < 0)
        return StreamError(errno, target.file);
    return ERROR_SUCCESS;
}

// Windows refuses to write or delete a read-only file even for its
// administrators; root here would not be stopped by the mode alone.
bool IsReadOnlyFile(const struct stat &info)
{
    return !S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR);
}

// Only files and folders are read or written; a device could give data
// without end, and a pipe could block the run.
bool IsFileOrFolder(mode_t mode)
{
    return S_ISREG(mode) || S_ISDIR(mode);
}

// The refusal for what a path below the root names when it is neither a file
// nor a folder: a link there is never followed.
DWORD TypeRefusal(mode_t mode)
{
    return S_ISLNK(mode) ? ERROR_CANT_ACCESS_FILE : ERROR_BAD_FILE_TYPE;
}

constexpr unsigned kQueriedFields = STATX_BASIC_STATS | STATX_BTIME;

// Opens without waiting for a pipe's other end, and without a terminal
// becoming the run's own; the type is checked on the descriptor, whose statx
// goes to *opened (stx_mask 0 when unknown). A file that an exclusive
// creation has just made needs no check. -1 with errno set, or with
// ERROR_BAD_FILE_TYPE in *refusal.
int OpenFileOrFolder(const HostLocation &location, int flags, mode_t mode, DWORD *refusal, struct statx *opened)
{
    *refusal = ERROR_SUCCESS;
    opened->stx_mask = 0;
    const int fd = ::openat(location.folder(), location.name(),
                            flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | location.OpenFlags(), mode);
    if (fd < 0 || (flags & O_EXCL))
        return fd;
    if (::statx(fd, "", AT_EMPTY_PATH, kQueriedFields, opened) != 0)
        opened->stx_mask = 0;
    else if (!IsFileOrFolder(opened->stx_mode)) {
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

// The mode a file takes over from another: its permissions alone. Whatever
// file a mode comes from, no file made here carries a set-user-ID,
// set-group-ID or sticky bit: a farm account's program, copied by root, would
// run as root.
mode_t ModeTakenOver(mode_t mode)
{
    return mode & (S_IRWXU | S_IRWXG | S_IRWXO);
}

// Gives the target the source's mode and last-write time.
int CopyModeAndTime(int to, const struct statx &source)
{
    const timespec times[2] = {timespec{0, UTIME_OMIT},
                               timespec{source.stx_mtime.tv_sec, long(source.stx_mtime.tv_nsec)}};
    if (::fchmod(to, ModeTakenOver(source.stx_mode)) != 0 || ::futimens(to, times) != 0)
        return errno;
    return 0;
}

bool IsSameFile(const struct stat &one, const struct statx &other)
{
    return one.st_dev == makedev(other.stx_dev_major, other.stx_dev_minor) && one.st_ino == other.stx_ino;
}

// What CreateFileW gives out. A handle with read or write access holds the
// file open. One without only queries and stamps the file: it names the file
// by its path. A handle that only queries or reads keeps what the host
// reported at opening, so that reading times and size costs no call of its
// own; a stamp makes it ask again. While such a handle is open Windows lets
// nobody rename or delete the file unless it shares deletion, which the
// program's handles do not.
struct OpenFile
{
    int fd = -1;
    DWORD access = 0;
    QByteArray hostPath;
    // Below the root a handle that only queries and stamps holds the file it
    // looked at (O_PATH), and stamps that file.
    FileDescriptor queried;
    std::mutex mutex;
    bool stateKnown = false;
    struct statx state {};
};

HandleTable<OpenFile> openFiles;

// 0 or the errno of the failure.
int QueryFile(OpenFile &file, struct statx *info)
{
    std::lock_guard<std::mutex> lock(file.mutex);
    if (file.stateKnown) {
        *info = file.state;
        return 0;
    }
    if (file.fd >= 0)
        return ::statx(file.fd, "", AT_EMPTY_PATH, kQueriedFields, info) == 0 ? 0 : errno;
    if (file.queried.isOpen()) {
        if (::statx(file.queried.get(), "", AT_EMPTY_PATH, kQueriedFields, &file.state) != 0)
            return errno;
    } else {
        HostLocation location;
        if (!location.Resolve(file.hostPath))
            return ENOENT;
        if (::statx(location.folder(), location.name(), location.StatFlags(), kQueriedFields, &file.state) != 0)
            return errno;
    }
    file.stateKnown = true;
    *info = file.state;
    return 0;
}

// The held file of a query handle below the root: a link is never stamped,
// nor a file that has other hard links. 0, the errno of the failure, or -1
// with the last error set.
int StampQueriedFile(OpenFile &file, const timespec times[2])
{
    if (!file.stateKnown && ::statx(file.queried.get(), "", AT_EMPTY_PATH, kQueriedFields, &file.state) != 0)
        return errno;
    file.stateKnown = false;
    const bool manyLinks = S_ISREG(file.state.stx_mode) && file.state.stx_nlink > 1;
    if (S_ISLNK(file.state.stx_mode) || manyLinks) {
        SetLastError(manyLinks ? ERROR_TOO_MANY_LINKS : ERROR_CANT_ACCESS_FILE);
        return -1;
    }
    return ::utimensat(AT_FDCWD, DescriptorPath(file.queried.get()).constData(), times, 0) == 0 ? 0 : errno;
}

// Below the root a name may be a second hard link to a file elsewhere that
// the farm account could not write itself; such a file is never changed in
// place. 0, or the refusal for the file behind fd.
DWORD HardLinkRefusal(const HostLocation &location, int fd)
{
    struct stat info;
    if (!location.IsConfined() || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink <= 1)
        return ERROR_SUCCESS;
    return ERROR_TOO_MANY_LINKS;
}

// The same from what the host reported when fd was opened, where it did.
DWORD HardLinkRefusal(const HostLocation &location, int fd, const struct statx &opened)
{
    if ((opened.stx_mask & (STATX_TYPE | STATX_NLINK)) != (STATX_TYPE | STATX_NLINK))
        return HardLinkRefusal(location, fd);
    if (!location.IsConfined() || !S_ISREG(opened.stx_mode) || opened.stx_nlink <= 1)
        return ERROR_SUCCESS;
    return ERROR_TOO_MANY_LINKS;
}

// Below the root the file that is stamped is the one that was checked: a link
// is never stamped, nor a file that has other hard links. 0, the errno of the
// failure, or -1 with the last error set.
int StampConfinedFile(const HostLocation &location, const timespec times[2])
{
    const FileDescriptor file(location.OpenPath());
    struct stat info;
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0)
        return errno;
    const DWORD refusal = S_ISLNK(info.st_mode) ? ERROR_CANT_ACCESS_FILE : HardLinkRefusal(location, file.get());
    if (refusal != ERROR_SUCCESS) {
        SetLastError(refusal);
        return -1;
    }
    return ::utimensat(AT_FDCWD, DescriptorPath(file.get()).constData(), times, 0) == 0 ? 0 : errno;
}

// 0, the errno of the failure, or -1 with the last error set.
int StampFile(OpenFile &file, const timespec times[2])
{
    std::lock_guard<std::mutex> lock(file.mutex);
    if (file.queried.isOpen())
        return StampQueriedFile(file, times);
    file.stateKnown = false;
    if (file.fd >= 0)
        return ::utimensat(file.fd, "", times, AT_EMPTY_PATH) == 0 ? 0 : errno;
    HostLocation location;
    if (!location.Resolve(file.hostPath))
        return ENOENT;
    if (!location.IsConfined())
        return ::utimensat(location.folder(), location.name(), times, 0) == 0 ? 0 : errno;
    return StampConfinedFile(location, times);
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
    return !(desiredAccess & (GENERIC_READ | GENERIC_WRITE | FILE_APPEND_DATA)) && creationFlags == 0;
}

// Appending alone writes at the end whatever else writes to the file.
int AccessFlags(DWORD desiredAccess)
{
    const bool reads = desiredAccess & GENERIC_READ;
    const bool writes = desiredAccess & (GENERIC_WRITE | FILE_APPEND_DATA);
    const int append = (desiredAccess & FILE_APPEND_DATA) && !(desiredAccess & GENERIC_WRITE) ? O_APPEND : 0;
    if (reads && writes)
        return O_RDWR | append;
    return writes ? O_WRONLY | append : O_RDONLY;
}

// What a query handle knows from its opening; false with errno set. Below the
// root it holds the file it looked at.
bool QueryAtOpening(const HostLocation &location, OpenFile &file)
{
    if (!location.IsConfined())
        return ::statx(location.folder(), location.name(), location.StatFlags(), kQueriedFields, &file.state) == 0;
    file.queried.reset(location.OpenPath());
    return file.queried.isOpen() && ::statx(file.queried.get(), "", AT_EMPTY_PATH, kQueriedFields, &file.state) == 0;
}

// One stat does all that opening would: the file exists, and a folder is
// asked for as one.
std::unique_ptr<OpenFile> OpenForQuery(const QByteArray &hostPath, const HostLocation &location,
                                       DWORD desiredAccess, DWORD flagsAndAttributes)
{
    auto file = std::make_unique<OpenFile>();
    if (!QueryAtOpening(location, *file)) {
        location.FailWithErrno(errno);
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

bool ChangesContent(DWORD desiredAccess, DWORD creationDisposition)
{
    return (desiredAccess & (GENERIC_WRITE | FILE_APPEND_DATA)) || creationDisposition == CREATE_ALWAYS;
}

// Where opening would already write to an existing file, the checks come
// before it. False with the last error set.
bool MayOpenToChange(const HostLocation &location, DWORD flagsAndAttributes)
{
    struct stat info;
    if (::fstatat(location.folder(), location.name(), &info, location.StatFlags()) != 0)
        return true;
    if (!IsFileOrFolder(info.st_mode))
        return FailWith(TypeRefusal(info.st_mode));
    if ((S_ISDIR(info.st_mode) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) || IsReadOnlyFile(info))
        return FailWith(ERROR_ACCESS_DENIED);
    return true;
}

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
    if (!S_ISREG(info.st_mode) || mode == (info.st_mode & 07777))
        return Succeed();
    const DWORD refusal = HardLinkRefusal(location, file.get());
    if (refusal != ERROR_SUCCESS)
        return FailWith(refusal);
    if (::chmod(DescriptorPath(file.get()).constData(), mode) != 0)
        return location.FailWithErrno(errno);
    return Succeed();
}

// The mode of a file that an open creates: the host's for new files, or the
// permissions of a template file, given exactly, whatever the umask.
struct NewFileMode
{
    mode_t mode = 0666;
    bool exact = false;
};

// A file that CREATE_NEW makes takes over the template's permissions, as
// Windows gives it the template's attributes; other openings ignore the
// template, as Windows does for an existing file. False with the last error
// set when the template is no open file.
bool ModeForNewFile(HANDLE templateFile, DWORD creationDisposition, NewFileMode *newFile)
{
    if (!templateFile || creationDisposition != CREATE_NEW)
        return true;
    OpenFile *model = openFiles.Find(templateFile);
    if (!model)
        return false;
    struct statx info;
    if (const int error = QueryFile(*model, &info))
        return FailWithErrno(error);
    newFile->mode = ModeTakenOver(info.stx_mode);
    newFile->exact = true;
    return true;
}

// A file just created with an exact mode; false with the last error set, and
// the file removed again.
bool GiveExactMode(const HostLocation &location, int fd, const NewFileMode &newFile)
{
    if (!newFile.exact || ::fchmod(fd, newFile.mode) == 0)
        return true;
    const int error = errno;
    ::unlinkat(location.folder(), location.name(), 0);
    return location.FailWithErrno(error);
}

// Reading, and creating a name that must not exist yet, change nothing by
// opening: those are checked on what was opened, with no call before. Other
// writing opens are checked before; a file is emptied only once the
// descriptor shows which file it is, and a file just made by an exclusive
// creation has no other name.
std::unique_ptr<OpenFile> OpenForData(const HostLocation &location, DWORD desiredAccess, DWORD creationDisposition,
                                      int creationFlags, DWORD flagsAndAttributes, const NewFileMode &newFile)
{
    const bool changesContent = ChangesContent(desiredAccess, creationDisposition);
    if (changesContent && creationDisposition != CREATE_NEW && !MayOpenToChange(location, flagsAndAttributes))
        return nullptr;

    DWORD refusal = ERROR_SUCCESS;
    struct statx opened;
    FileDescriptor fd(OpenFileOrFolder(location, AccessFlags(desiredAccess) | (creationFlags & ~O_TRUNC), newFile.mode,
                                       &refusal, &opened));
    if (!fd.isOpen()) {
        // Also a name that appeared since a check is not taken over.
        if (errno == EEXIST && creationDisposition == CREATE_NEW)
            refusal = ERROR_FILE_EXISTS;
        FailToOpen(location, refusal);
        return nullptr;
    }
    if (!GiveExactMode(location, fd.get(), newFile))
        return nullptr;
    if ((opened.stx_mask & STATX_TYPE) && S_ISDIR(opened.stx_mode)
        && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (changesContent && !(creationFlags & O_EXCL)) {
        refusal = HardLinkRefusal(location, fd.get(), opened);
        if (refusal != ERROR_SUCCESS) {
            SetLastError(refusal);
            return nullptr;
        }
    }
    if ((creationFlags & O_TRUNC) && ::ftruncate(fd.get(), 0) != 0) {
        location.FailWithErrno(errno);
        return nullptr;
    }
    auto file = std::make_unique<OpenFile>();
    file->fd = fd.release();
    file->access = desiredAccess;
    file->state = opened;
    file->stateKnown = !changesContent && (opened.stx_mask & STATX_BASIC_STATS) == STATX_BASIC_STATS;
    return file;
}

// An O_PATH descriptor on a folder whose own name is no link; -1 with the
// last error set. A trailing separator would have that name followed.
int OpenFolderItself(LPCWSTR folder)
{
    QByteArray hostFolder;
    if (!ResolveHostPath(folder, &hostFolder))
        return -1;
    while (hostFolder.size() > 1 && hostFolder.endsWith('/'))
        hostFolder.chop(1);
    HostLocation location;
    if (!location.Resolve(hostFolder))
        return -1;
    const int fd = ::openat(location.folder(), location.name(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    // A link at the name is no folder to this open.
    const int error = errno;
    struct stat info;
    if (error == ENOTDIR && ::fstatat(location.folder(), location.name(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(info.st_mode))
        SetLastError(ERROR_CANT_ACCESS_FILE);
    else
        location.FailWithErrno(error);
    return -1;
}

// Why OpenPlainFileBelow found no plain file.
DWORD PlainFileError(int error)
{
    switch (error) {
    case ENOSYS:
        return ERROR_NOT_SUPPORTED;
    case ELOOP:
    case EXDEV:
        return ERROR_CANT_ACCESS_FILE;
    default:
        return Win32ErrorFromErrno(error);
    }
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
    if ((sourceInfo.stx_mask & STATX_BASIC_STATS) != STATX_BASIC_STATS)
        return FailWithErrno(EIO);
    if (S_ISDIR(sourceInfo.stx_mode))
        return FailWith(ERROR_ACCESS_DENIED);

    struct stat targetInfo;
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
    const int closeError = to.close();
    if (!error)
        error = closeError;
    if (error) {
        ::unlinkat(target.folder(), target.name(), 0);
        return target.FailWithErrno(error);
    }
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

namespace {

// After a failed rename: a missing source is reported before anything about the target.
BOOL RenameFailure(const HostLocation &source, const HostLocation &target, int error)
{
    struct stat sourceInfo;
    if (::fstatat(source.folder(), source.name(), &sourceInfo, AT_SYMLINK_NOFOLLOW) != 0)
        return source.FailWithErrno(errno);
    return error == EEXIST ? FailWith(ERROR_ALREADY_EXISTS) : target.FailWithErrno(error);
}

} // namespace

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

// Share modes are not enforced: the host has no mandatory locks.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD, SECURITY_ATTRIBUTES *, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile)
{
    const int creationFlags = CreationFlags(creationDisposition);
    if (creationFlags < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    NewFileMode newFile;
    if (!ModeForNewFile(templateFile, creationDisposition, &newFile))
        return INVALID_HANDLE_VALUE;
    QByteArray hostPath;
    HostTarget target;
    if (!ResolveHostPath(fileName, &hostPath) || !ResolvePlainPath(fileName, &target))
        return INVALID_HANDLE_VALUE;

    std::unique_ptr<OpenFile> file =
        OnlyQueriesAndStamps(desiredAccess, creationFlags)
            ? OpenForQuery(hostPath, target.file, desiredAccess, flagsAndAttributes)
            : OpenForData(target.file, desiredAccess, creationDisposition, creationFlags, flagsAndAttributes, newFile);
    if (!file)
        return INVALID_HANDLE_VALUE;
    SetLastError(ERROR_SUCCESS);
    return openFiles.Add(std::move(file));
}
// A handle that holds the folder's O_PATH descriptor; it reads nothing itself.
HANDLE OpenPlainFolder(LPCWSTR folder)
{
    FileDescriptor base(OpenFolderItself(folder));
    if (!base.isOpen())
        return INVALID_HANDLE_VALUE;
    auto file = std::make_unique<OpenFile>();
    file->fd = base.release();
    SetLastError(ERROR_SUCCESS);
    return openFiles.Add(std::move(file));
}

HANDLE OpenPlainFileBelow(HANDLE folder, LPCWSTR relativePath)
{
    const OpenFile *base = openFiles.Find(folder);
    if (!base)
        return INVALID_HANDLE_VALUE;
    const QByteArray relative =
        QFile::encodeName(QString::fromUtf16(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    FileDescriptor fd(OpenWithoutLinks(base->fd, relative, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd.isOpen()) {
        SetLastError(PlainFileError(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_unique<OpenFile>();
    if (::statx(fd.get(), "", AT_EMPTY_PATH, kQueriedFields, &file->state) != 0) {
        FailWithErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    if (!S_ISREG(file->state.stx_mode)) {
        SetLastError(ERROR_BAD_FILE_TYPE);
        return INVALID_HANDLE_VALUE;
    }
    file->fd = fd.release();
    file->access = GENERIC_READ;
    file->stateKnown = true;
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
    const int error = StampFile(*openFile, times);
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

int _open_osfhandle(std::intptr_t osfhandle, int)
{
    OpenFile *openFile = openFiles.Find(reinterpret_cast<HANDLE>(osfhandle));
    if (!openFile)
        return -1;
    if (openFile->fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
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
    const timespec times[2] = {timespec{static_cast<time_t>(fileTime->actime), 0},
                               timespec{static_cast<time_t>(fileTime->modtime), 0}};
    return ::futimens(fd, times);
}
