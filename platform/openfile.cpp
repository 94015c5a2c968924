#include "platform/openfile.h"

#include "platform/filerules.h"
#include "platform/hostlocation.h"
#include "platform/win32errors.h"

#include <cerrno>
#include <fcntl.h>

HandleTable<OpenFile> openFiles;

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

namespace {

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

} // namespace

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
