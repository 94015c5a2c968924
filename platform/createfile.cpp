#include "platform/win32files.h"

#include "platform/callresult.h"
#include "platform/filerules.h"
#include "platform/filetarget.h"
#include "platform/hostlocation.h"
#include "platform/hostpath.h"
#include "platform/openfile.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

} // namespace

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
