#include "platform/plainfiles.h"

#include "platform/callresult.h"
#include "platform/filerules.h"
#include "platform/hostlocation.h"
#include "platform/hostpath.h"
#include "platform/openfile.h"
#include "platform/win32files.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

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

} // namespace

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
