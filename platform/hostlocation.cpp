#include "platform/hostlocation.h"

#include "platform/win32errors.h"

#include <QDir>
#include <QFile>

#include <linux/openat2.h>
#include <sys/syscall.h>

namespace {

constexpr int kRaceRetries = 8;

// Below the root every folder on the way is a real folder of the root.
int OpenBeneath(int rootFd, const QByteArray &relativePath)
{
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        const long fd = ::syscall(SYS_openat2, rootFd, relativePath.constData(), &how, sizeof how);
        // The kernel refuses a resolution that a concurrent rename may have misled.
        if (fd >= 0 || errno != EAGAIN || attempt == kRaceRetries)
            return static_cast<int>(fd);
    }
}

DWORD FolderError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ELOOP:
    case EXDEV:
        return ERROR_CANT_ACCESS_FILE;
    default:
        return Win32ErrorFromErrno(error);
    }
}

bool IsDotName(const QByteArray &name)
{
    return name == "." || name == "..";
}

} // namespace

QByteArray AbsoluteHostPath(const QByteArray &hostPath)
{
    if (hostPath.startsWith('/'))
        return hostPath;
    return QFile::encodeName(QDir::currentPath()) + '/' + hostPath;
}

bool HostLocation::Resolve(const QByteArray &hostPath)
{
    int rootFd = -1;
    QByteArray relativePath;
    m_confined = FindConfinedRoot(AbsoluteHostPath(hostPath), &rootFd, &relativePath);
    if (!m_confined) {
        m_folder.reset();
        m_borrowedFolder = AT_FDCWD;
        m_name = hostPath;
        return true;
    }

    // A path ending in "." or ".." names a folder, which is then resolved whole.
    const int slash = relativePath.lastIndexOf('/');
    const QByteArray last = relativePath.mid(slash + 1);
    QByteArray folderPath = relativePath.left(qMax(slash, 0));
    m_name = last;
    if (relativePath.isEmpty() || IsDotName(last)) {
        folderPath = relativePath;
        m_name = ".";
    }
    if (folderPath.isEmpty()) {
        m_folder.reset();
        m_borrowedFolder = rootFd;
        return true;
    }
    m_folder.reset(OpenBeneath(rootFd, folderPath));
    if (!m_folder.isOpen()) {
        SetLastError(FolderError(errno));
        return false;
    }
    return true;
}

int HostLocation::OpenPath() const
{
    return ::openat(folder(), name(), O_PATH | O_CLOEXEC | OpenFlags());
}

DWORD HostLocation::ErrorFor(int error) const
{
    if (!m_confined)
        return Win32ErrorFromErrno(error, name());
    if (error == ENOENT)
        return ERROR_FILE_NOT_FOUND;
    if (error == ELOOP)
        return ERROR_CANT_ACCESS_FILE;
    return Win32ErrorFromErrno(error);
}

BOOL HostLocation::FailWithErrno(int error) const
{
    SetLastError(ErrorFor(error));
    return FALSE;
}

QByteArray DescriptorPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}
