/*
 * Resolves a host path to a folder descriptor and a last name for the *at calls. Outside a
 * confined root the path stays as given and resolves from the working folder. Below the root the
 * folder part is borrowed from a sibling or from kept folders, or else opened with openat2 held
 * beneath the root without links, falling back to a walk one name at a time. ErrorFor and
 * FolderError turn errno into Win32 errors, and IsFolderAt checks by device and inode that a kept
 * folder is still at its path.
 */
#include "platform/hostlocation.h"

#include "platform/win32errors.h"

#include <QDir>
#include <QFile>

#include <linux/openat2.h>
#include <vector>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace {

// Retries after the first try, so openat2 runs at most nine times.
constexpr int kRaceRetries = 8;

// The same resolution one folder at a time, for kernels without openat2:
// every step is taken from the folder reached so far and follows no link.
int WalkBeneath(int rootFd, const QByteArray &relativePath)
{
    // One descriptor per folder entered; ".." pops the last, which closes it, so the walk can
    // never climb above rootFd: "a/../.." fails with EXDEV at the second "..".
    std::vector<FileDescriptor> reached;
    for (const QByteArray &name : relativePath.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            if (reached.empty()) {
                errno = EXDEV;
                return -1;
            }
            reached.pop_back();
            continue;
        }
        const int from = reached.empty() ? rootFd : reached.back().get();
        const int fd = ::openat(from, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // The look at a name that is no folder must not change the reason.
            const int error = errno;
            struct stat info;
            // With O_PATH and O_NOFOLLOW a link opens as itself and fails O_DIRECTORY with
            // ENOTDIR; reporting ELOOP then makes a link on the way give the same error as under
            // RESOLVE_NO_SYMLINKS.
            const bool isLink = error == ENOTDIR && ::fstatat(from, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                                && S_ISLNK(info.st_mode);
            errno = isLink ? ELOOP : error;
            return -1;
        }
        reached.emplace_back(fd);
    }
    if (reached.empty())
        return ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    // Only the last descriptor goes to the caller; the others close with the vector.
    return reached.back().release();
}

// Below the root every folder on the way is a real folder of the root.
int OpenBeneath(int rootFd, const QByteArray &relativePath)
{
    const int fd = OpenWithoutLinks(rootFd, relativePath, O_PATH | O_DIRECTORY);
    return fd < 0 && errno == ENOSYS ? WalkBeneath(rootFd, relativePath) : fd;
}

DWORD FolderError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        // Errors here are about the folder part, so a missing or non-folder step is a missing
        // path, and a link or a climb out of the root is refused access.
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

int OpenWithoutLinks(int folderFd, const QByteArray &relativePath, int flags)
{
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // RESOLVE_BENEATH refuses absolute paths and ".." above folderFd; the other two refuse any
    // link on the way, the last name included.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        const long fd = ::syscall(SYS_openat2, folderFd, relativePath.constData(), &how, sizeof how);
        // The kernel refuses a resolution that a concurrent rename may have
        // misled; after the last try the caller gets EAGAIN (ERROR_RETRY).
        if (fd >= 0 || errno != EAGAIN || attempt == kRaceRetries)
            return static_cast<int>(fd);
    }
}

QByteArray AbsoluteHostPath(const QByteArray &hostPath)
{
    if (hostPath.startsWith('/'))
        return hostPath;
    // Prefixes the working folder in the file system's encoding; the path is not normalised, so
    // "./x" stays in it.
    return QFile::encodeName(QDir::currentPath()) + '/' + hostPath;
}

bool HostLocation::Resolve(const QByteArray &hostPath, const HostLocation *sibling)
{
    int rootFd = -1;
    QByteArray relativePath;
    m_confined = FindConfinedRoot(AbsoluteHostPath(hostPath), &rootFd, &relativePath);
    // Outside the root the name is the whole path as given, possibly relative, resolved from
    // AT_FDCWD.
    if (!m_confined) {
        m_folder.reset();
        m_borrowedFolder = AT_FDCWD;
        m_name = hostPath;
        return true;
    }

    // A path ending in "." or ".." names a folder, which is then resolved whole.
    const int slash = relativePath.lastIndexOf('/');
    const QByteArray last = relativePath.mid(slash + 1);
    // "a/b/c" gives folder "a/b" and name "c"; "c" gives an empty folder. qMax keeps left() from
    // getting -1 when there is no slash.
    QByteArray folderPath = relativePath.left(qMax(slash, 0));
    m_name = last;
    // "a/.." gives folder "a/.." and name "."; the empty path is the root itself.
    if (relativePath.isEmpty() || IsDotName(last)) {
        folderPath = relativePath;
        m_name = ".";
    }
    m_folderPath = folderPath;
    if (folderPath.isEmpty()) {
        m_folder.reset();
        // The root's descriptor is borrowed, not owned.
        m_borrowedFolder = rootFd;
        return true;
    }
    m_folder.reset();
    // m_folder was reset first so folder() returns the borrowed descriptor.
    if (sibling && sibling->m_confined && sibling->m_folderPath == folderPath) {
        m_borrowedFolder = sibling->folder();
        return true;
    }
    m_borrowedFolder = KeptFolder(folderPath);
    if (m_borrowedFolder >= 0)
        return true;
    m_folder.reset(OpenBeneath(rootFd, folderPath));
    if (!m_folder.isOpen()) {
        SetLastError(FolderError(errno));
        return false;
    }
    // If KeepFolder takes the folder, its descriptor is borrowed from the keeper; if it returns
    // -1, m_folder still owns it and folder() prefers it.
    m_borrowedFolder = KeepFolder(folderPath, m_folder);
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
    // Below the root the folder part has already resolved, so ENOENT can only mean the last name.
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

void HostLocation::ForgetKeptFolders() const
{
    if (!m_confined)
        return;
    // With name "." the folder path is the object itself; otherwise folder "a/b" and name "c"
    // forget "a/b/c".
    if (m_name == ".")
        ::ForgetKeptFolders(m_folderPath);
    else
        ::ForgetKeptFolders(m_folderPath.isEmpty() ? m_name : m_folderPath + '/' + m_name);
}

QByteArray DescriptorPath(int fd)
{
    // Descriptor 7 gives "/proc/self/fd/7".
    return "/proc/self/fd/" + QByteArray::number(fd);
}

bool IsFolderAt(int rootFd, const QByteArray &relativePath, int folderFd)
{
    const FileDescriptor current(OpenBeneath(rootFd, relativePath));
    if (!current.isOpen()) {
        // Nothing, no folder or a link there now: moved.
        if (FolderError(errno) == ERROR_PATH_NOT_FOUND || FolderError(errno) == ERROR_CANT_ACCESS_FILE)
            errno = 0;
        return false;
    }
    struct stat now;
    struct stat kept;
    if (::fstat(current.get(), &now) != 0 || ::fstat(folderFd, &kept) != 0)
        return false;
    errno = 0;
    // The same device and inode means the same folder.
    return now.st_dev == kept.st_dev && now.st_ino == kept.st_ino;
}
