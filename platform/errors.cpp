/*
 * Maps host errno values to Win32 error codes and keeps a per-thread last error. ENOENT becomes
 * "path not found" or "file not found" depending on whether the parent folder exists.
 * SetLastErrorWithCause stores a step code together with the translated host reason. CopyMessage
 * appends that reason when a message is asked for the same step code. FormatMessageW and
 * FormatMessageA answer only system-message requests, from a fixed table of one-line texts ending
 * in CR LF.
 */
#include "platform/win32errors.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Each thread has its own last error, as on Windows, and it starts at ERROR_SUCCESS.
thread_local DWORD lastError = ERROR_SUCCESS;

// A code that names a step rather than a reason (ReplaceFileW's) keeps the
// host's reason beside it, so that its message can tell why the step failed.
struct ErrorCause
{
    // The step code this cause belongs to; the cause shows only in the message for exactly this
    // code.
    DWORD code = ERROR_SUCCESS;
    // The Win32 translation of the host errno that made the step fail.
    DWORD cause = ERROR_SUCCESS;
};
// Holds only the latest SetLastErrorWithCause; a later SetLastError does not clear it, so a later
// message for the same code still carries this cause.
thread_local ErrorCause lastCause;

struct ErrnoMapping
{
    int error;
    DWORD code;
};

// Searched front to back by Win32ErrorFromErrno; several errno values share one code, and ENOENT
// is absent because it is settled before the search.
constexpr ErrnoMapping kErrnoMappings[] = {
    {EACCES, ERROR_ACCESS_DENIED},        {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_WRITE_PROTECT},         {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},     {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},   {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},            {EINVAL, ERROR_INVALID_PARAMETER},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}, {ENOTDIR, ERROR_DIRECTORY},
    {EISDIR, ERROR_ACCESS_DENIED},        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},  {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EBADF, ERROR_INVALID_HANDLE},        {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME}, {EIO, ERROR_IO_DEVICE},
    {ENOTSUP, ERROR_NOT_SUPPORTED},       {EAGAIN, ERROR_RETRY},
};

struct SystemMessage
{
    DWORD code;
    const char *text;
};

// Our own one-line wording for every code the layer produces.
constexpr SystemMessage kSystemMessages[] = {
    {ERROR_SUCCESS, "The operation completed."},
    {ERROR_FILE_NOT_FOUND, "The file does not exist."},
    {ERROR_PATH_NOT_FOUND, "The path does not exist."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Access was denied."},
    {ERROR_INVALID_HANDLE, "The handle is not valid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory for this operation."},
    {ERROR_NOT_SAME_DEVICE, "The file cannot be moved to another disk."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The medium is read-only."},
    {ERROR_SHARING_VIOLATION, "The file is in use by another process."},
    {ERROR_LOCK_VIOLATION, "Another process has locked the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_FILE_EXISTS, "The file exists already."},
    {ERROR_INVALID_PARAMETER, "A parameter is not valid."},
    {ERROR_DISK_FULL, "The disk is full."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small for the data."},
    {ERROR_INVALID_NAME, "The file name or folder name is not valid."},
    {ERROR_MOD_NOT_FOUND, "The module was not found."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_BAD_PATHNAME, "The path is too short or names the root of a network share."},
    {ERROR_MR_MID_NOT_FOUND, "No message text exists for this code."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "The file or folder exists already."},
    {ERROR_BAD_FILE_TYPE, "The file is neither a regular file nor a folder."},
    {ERROR_FILE_TOO_LARGE, "The file is too large."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name is too long."},
    {ERROR_DIRECTORY, "The folder name is not valid."},
    {ERROR_IO_DEVICE, "The device reported an input or output error."},
    {ERROR_TOO_MANY_LINKS, "The file has other hard links, so it is not changed in place."},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, "The file to be replaced could not be moved to its backup name."},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, "The replacement file could not take the name of the replaced file."},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
     "The replacement file could not take the name of the replaced file, which has its backup name now."},
    {ERROR_CONNECTION_UNAVAIL, "The remembered connection is not available now."},
    {ERROR_RETRY, "The path changed while it was followed, at every try; the operation may be tried again."},
    {ERROR_NONE_MAPPED, "No account name could be mapped to a security identifier."},
    {ERROR_CANT_ACCESS_FILE, "The path leads through a symbolic link or out of the installation root."},
    {ERROR_CANT_RESOLVE_FILENAME, "The file name cannot be resolved."},
    {ERROR_NOT_CONNECTED, "The network connection does not exist."},
};

// Linear search; nullptr for a code outside the table, which CopyMessage reports as
// ERROR_MR_MID_NOT_FOUND.
const char *SystemMessageText(DWORD code)
{
    for (const SystemMessage &message : kSystemMessages) {
        if (message.code == code)
            return message.text;
    }
    return nullptr;
}

// Cuts the last name off hostPath and asks, following links, whether what is left is a folder:
// "/a/b/" gives "/a", "/x" gives "/", and a bare "name" gives ".".
bool ParentFolderExists(const char *hostPath)
{
    std::string parent(hostPath);
    // size() > 1 keeps a lone "/" as the root instead of emptying it.
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    const std::string::size_type slash = parent.rfind('/');
    if (slash == std::string::npos)
        parent = ".";
    else
        parent.resize(slash == 0 ? 1 : slash);
    struct stat info;
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The message with CR LF, cut to the buffer; returns the count without the terminator.
// A message that is found leaves the last error alone: it is asked for while
// an error is being reported, as on Windows.
template <typename Unit>
DWORD CopyMessage(DWORD flags, LPCVOID source, DWORD messageId, Unit *buffer, DWORD size)
{
    // Only system messages with no source are served; any other request finds no text.
    const char *text = (flags & FORMAT_MESSAGE_FROM_SYSTEM) && !source ? SystemMessageText(messageId)
                                                                        : nullptr;
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::string line = text;
    // The cause counts only when this message is asked for the recorded step code:
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT with an EACCES cause reads "The replacement file could not
    // take the name of the replaced file. Access was denied." followed by CR LF.
    const char *cause = messageId == lastCause.code ? SystemMessageText(lastCause.cause) : nullptr;
    if (cause)
        line += std::string(" ") + cause;
    line += "\r\n";
    const DWORD count = static_cast<DWORD>(line.size());
    // The terminator needs one more unit: "The disk is full." with CR LF is 19 units, so size must
    // be at least 20; a null buffer fails the same way.
    if (!buffer || count >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (DWORD i = 0; i < count; ++i)
        buffer[i] = static_cast<Unit>(static_cast<unsigned char>(line[i]));
    buffer[count] = 0;
    return count;
}

} // namespace

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD errorCode)
{
    lastError = errorCode;
}

DWORD Win32ErrorFromErrno(int error, const char *hostPath)
{
    if (error == 0)
        return ERROR_SUCCESS;
    // With a host path whose parent folder is missing this is ERROR_PATH_NOT_FOUND; without a
    // path, or with an existing parent, ERROR_FILE_NOT_FOUND.
    if (error == ENOENT)
        return hostPath && !ParentFolderExists(hostPath) ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    for (const ErrnoMapping &mapping : kErrnoMappings) {
        if (mapping.error == error)
            return mapping.code;
    }
    // Any errno not in the table becomes ERROR_INVALID_PARAMETER.
    return ERROR_INVALID_PARAMETER;
}

void SetLastErrorFromErrno(int error, const char *hostPath)
{
    SetLastError(Win32ErrorFromErrno(error, hostPath));
}

void SetLastErrorWithCause(DWORD errorCode, int error)
{
    // The errno is translated without a path, so an ENOENT cause always reads as a missing file;
    // the cause is stored before the code is set.
    lastCause = ErrorCause{errorCode, Win32ErrorFromErrno(error)};
    SetLastError(errorCode);
}

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPWSTR buffer,
                     DWORD size, va_list *)
{
    // The language id and arguments are ignored; both forms share CopyMessage and differ only in
    // the unit they write.
    return CopyMessage(flags, source, messageId, buffer, size);
}

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPSTR buffer,
                     DWORD size, va_list *)
{
    return CopyMessage(flags, source, messageId, buffer, size);
}

HMODULE GetModuleHandleA(LPCSTR)
{
    // Every module name fails, giving nullptr with ERROR_MOD_NOT_FOUND.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
