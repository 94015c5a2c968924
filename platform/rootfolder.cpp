/*
 * Resolves an installation root's path to the folder it leads to now. When the process runs as uid
 * 0, the path is walked one component at a time from "/" with O_PATH descriptors, and any step
 * whose folder or link another account owns, or whose entry another account may rename, is
 * refused. OpenRootFolder chooses between a plain open and that walk. ExamineRootFolder converts
 * the Windows path, opens the folder, and records its device, inode and the host's path for it in
 * Windows form. A non-empty unsafe step is the refusal, and it is tested before the descriptor.
 */
#include "platform/rootfolder.h"

#include "platform/filedescriptor.h"
#include "platform/hostlocation.h"
#include "platform/hostpath.h"
#include "platform/win32errors.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// As the kernel's own limit of links in one resolution.
constexpr int kMaxLinks = 40;
// Size of the buffer for a link target; a target that fills it whole is taken as cut off.
constexpr int kMaxLinkLength = 4096;
constexpr uid_t kAdministrator = 0;

// Drops empty and "." parts, so "/a//./b/" gives a and b; ".." stays for the walk to handle.
QList<QByteArray> Segments(const QByteArray &path)
{
    QList<QByteArray> segments = path.split('/');
    segments.removeAll(QByteArray());
    segments.removeAll(QByteArray("."));
    return segments;
}

// Adds no second separator: ("/", "x") gives "/x" and ("/a", "x") gives "/a/x"; an empty name
// gives a trailing slash.
QByteArray Joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Works on the text alone: "/a/b" gives "/a", while "/a" and "/" both give "/".
QByteArray ParentOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Another account may rename the entry when it may write its folder, unless
// the sticky bit of an administrator's folder keeps it from the
// administrator's entries.
bool OthersMayRename(const struct stat &folder, const struct stat &entry)
{
    // A folder not owned by uid 0 counts as writable by others whatever its mode; a folder owned
    // by uid 0 counts only when group or others may write it.
    const bool othersWrite = folder.st_uid != kAdministrator || (folder.st_mode & (S_IWGRP | S_IWOTH));
    const bool keptBySticky = (folder.st_mode & S_ISVTX) && entry.st_uid == kAdministrator;
    return othersWrite && !keptBySticky;
}

// Reads the target of the link held by an O_PATH descriptor through an empty name; false with
// errno set.
bool ReadLink(int linkFd, QByteArray *target)
{
    QByteArray buffer(kMaxLinkLength, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(linkFd, "", buffer.data(), static_cast<std::size_t>(buffer.size()));
    if (length < 0)
        return false;
    if (length >= buffer.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    *target = buffer.left(static_cast<int>(length));
    return true;
}

// One step at a time from the file system's root, each checked before it is
// taken, as systemd's chase does with CHASE_SAFE, but by the stricter rule above.
int OpenSafely(const QByteArray &absolutePath, QByteArray *unsafeStep)
{
    FileDescriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QByteArray currentPath("/");
    QList<QByteArray> todo = Segments(absolutePath);
    int links = 0;
    // A failed ".." open leaves current closed, which ends the loop and returns -1 with errno from
    // openat.
    while (current.isOpen() && !todo.isEmpty()) {
        const QByteArray name = todo.takeFirst();
        // ".." goes to the kernel's parent of the current folder, unchecked, and the text path
        // loses one part; at "/" both stay at "/".
        if (name == "..") {
            current.reset(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            currentPath = ParentOf(currentPath);
            continue;
        }
        struct stat folderInfo;
        if (::fstat(current.get(), &folderInfo) != 0)
            return -1;
        // The folder is checked before anything is opened in it, and the folder itself is reported
        // as the unsafe step.
        if (folderInfo.st_uid != kAdministrator) {
            *unsafeStep = currentPath;
            return -1;
        }
        const QByteArray stepPath = Joined(currentPath, name);
        // O_NOFOLLOW with O_PATH opens a link itself, so its owner and type can be checked before
        // it is followed.
        FileDescriptor entry(::openat(current.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat entryInfo;
        if (!entry.isOpen() || ::fstat(entry.get(), &entryInfo) != 0)
            return -1;
        if (OthersMayRename(folderInfo, entryInfo)
            || (S_ISLNK(entryInfo.st_mode) && entryInfo.st_uid != kAdministrator)) {
            *unsafeStep = stepPath;
            return -1;
        }
        if (S_ISLNK(entryInfo.st_mode)) {
            QByteArray target;
            // The count runs over the whole walk, so a 41st link anywhere gives ELOOP.
            if (++links > kMaxLinks) {
                errno = ELOOP;
                return -1;
            }
            if (!ReadLink(entry.get(), &target))
                return -1;
            // The target's parts go before what remains: at "/a/l/c" with l leading to "x/y", the
            // walk reads x, y, c from /a; an absolute target starts again from "/".
            todo = Segments(target) + todo;
            if (target.startsWith('/')) {
                current.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                currentPath = "/";
            }
            continue;
        }
        // An entry that is neither a folder nor a link ends the walk with ENOTDIR, even as the
        // last part.
        if (!S_ISDIR(entryInfo.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        current = std::move(entry);
        currentPath = stepPath;
    }
    // The O_PATH descriptor is reopened through "." so that the caller gets a folder it can read.
    return current.isOpen() ? ::openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
}

QString WindowsForm(const QByteArray &hostPath)
{
    return QFile::decodeName(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

int OpenRootFolder(const QByteArray &absolutePath, QByteArray *unsafeStep)
{
    unsafeStep->clear();
    // Under any other uid the host resolves the path itself, and no step is ever reported.
    if (::geteuid() != kAdministrator)
        return ::open(absolutePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return OpenSafely(absolutePath, unsafeStep);
}

// Reads the link that DescriptorPath names for fd; an empty target becomes EIO and one that fills
// the buffer ENAMETOOLONG.
bool ResolvedPathOf(int fd, QByteArray *path)
{
    QByteArray target(kMaxLinkLength, Qt::Uninitialized);
    const ssize_t length =
        ::readlink(DescriptorPath(fd).constData(), target.data(), static_cast<std::size_t>(target.size()));
    if (length <= 0 || length >= target.size()) {
        if (length >= 0)
            errno = length == 0 ? EIO : ENAMETOOLONG;
        return false;
    }
    *path = target.left(static_cast<int>(length));
    return true;
}

bool ExamineRootFolder(const QString &root, RootFolder *folder)
{
    *folder = RootFolder();
    QByteArray hostRoot;
    if (!ResolveHostPath(reinterpret_cast<LPCWSTR>(root.utf16()), &hostRoot))
        return false;
    hostRoot = AbsoluteHostPath(hostRoot);
    QByteArray unsafeStep;
    const FileDescriptor opened(OpenRootFolder(hostRoot, &unsafeStep));
    // The refusal is checked first, because opened is then closed and errno says nothing about it.
    if (!unsafeStep.isEmpty()) {
        folder->unsafeStep = WindowsForm(unsafeStep);
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    struct stat info;
    QByteArray resolvedPath;
    if (!opened.isOpen() || ::fstat(opened.get(), &info) != 0 || !ResolvedPathOf(opened.get(), &resolvedPath)) {
        SetLastErrorFromErrno(errno, hostRoot.constData());
        return false;
    }
    folder->identity.device = info.st_dev;
    folder->identity.inode = info.st_ino;
    // The empty name adds a trailing separator: "/srv/root" becomes "\srv\root\", and "/" stays
    // "\".
    folder->resolvedPath = WindowsForm(Joined(resolvedPath, QByteArray()));
    SetLastError(ERROR_SUCCESS);
    return true;
}
