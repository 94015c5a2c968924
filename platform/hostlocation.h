#pragma once

// Inside the layer: where a host path leads. Every file call goes through a
// HostLocation, so that paths below a confined root are resolved from the
// root's handle (see confinement.h) and all others as the host resolves them.

#include "platform/filedescriptor.h"
#include "platform/win32types.h"

#include <QByteArray>

#include <fcntl.h>

class HostLocation
{
public:
    // False with the last error set: a missing or linked folder on the way, or
    // a path that climbs out of the confined root. A path in the same folder
    // below the root as sibling's uses sibling's folder, which must outlive it.
    bool Resolve(const QByteArray &hostPath, const HostLocation *sibling = nullptr);

    // The folder to resolve name() in (AT_FDCWD for a path outside the root).
    int folder() const { return m_folder.isOpen() ? m_folder.get() : m_borrowedFolder; }
    const char *name() const { return m_name.constData(); }
    void SetName(const QByteArray &name) { m_name = name; }
    bool IsConfined() const { return m_confined; }

    // Flags for the *at calls: below the root the last link is never followed.
    int StatFlags() const { return m_confined ? AT_SYMLINK_NOFOLLOW : 0; }
    int OpenFlags() const { return m_confined ? O_NOFOLLOW : 0; }

    // An O_PATH descriptor on the named object itself; -1 with errno set.
    int OpenPath() const;

    // The Win32 error for the errno of a call on name(); below the root the
    // folder is known to exist, and ELOOP means a link at the end.
    DWORD ErrorFor(int error) const;
    BOOL FailWithErrno(int error) const;

    // After the name was removed or renamed: kept folders at or below it are
    // no longer where they were.
    void ForgetKeptFolders() const;

private:
    FileDescriptor m_folder;
    int m_borrowedFolder = AT_FDCWD;
    QByteArray m_name;
    QByteArray m_folderPath;
    bool m_confined = false;
};

// Opens relativePath below the folder with no symbolic link on the way, the
// last name included, and nothing reached outside the folder; -1 with errno
// set (ENOSYS where the kernel cannot resolve so, EAGAIN when renames
// elsewhere kept misleading the resolution at every try).
int OpenWithoutLinks(int folderFd, const QByteArray &relativePath, int flags);

// Whether folderFd is the folder that relativePath names below the root now,
// reached as a call would reach it. False with errno 0 when another folder or
// none is there, with the errno of the lookup when that failed otherwise.
bool IsFolderAt(int rootFd, const QByteArray &relativePath, int folderFd);

// The name by which calls without an *at form (extended attributes) reach an
// O_PATH descriptor's object.
QByteArray DescriptorPath(int fd);

// Where a handle outlives a change of the working folder.
QByteArray AbsoluteHostPath(const QByteArray &hostPath);

// Kept by the confinement: for an absolute path below the confined root, the
// root's descriptor and the path relative to it (empty for the root itself).
bool FindConfinedRoot(const QByteArray &absolutePath, int *rootFd, QByteArray *relativePath);

// The folders of a step (see KeptFolders), by their path relative to the
// root: the descriptor of one resolved before, or -1; KeepFolder takes a
// folder just resolved over and gives its descriptor, or -1 (and leaves it
// with the caller) when no step keeps folders or there is no room.
int KeptFolder(const QByteArray &relativeFolder);
int KeepFolder(const QByteArray &relativeFolder, FileDescriptor &folder);
void ForgetKeptFolders(const QByteArray &relativePath);
