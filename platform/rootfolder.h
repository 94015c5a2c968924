#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The folder that an installation root's own path leads to. The root is
// writable by every farm account, and so may be the folders that hold it:
// the folder that the administrator was asked about must be the folder that
// is changed.

// The same device and inode is the same folder, whatever its name.
struct FolderIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool IsKnown() const { return inode != 0; }
    bool operator==(const FolderIdentity &other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FolderIdentity &other) const { return !(*this == other); }
};

struct RootFolder
{
    FolderIdentity identity;
    QString resolvedPath; // Windows form, ending in a backslash
    QString unsafeStep;   // Windows form: what made the path unsafe; empty when it is safe
};

// Resolves the root's own path (Windows form) to the folder it leads to now.
// When the process runs as root, by our own rule, stricter than systemd's: no
// link on the way that another account owns, no folder on the way that
// another account owns, and nothing on the way that another account may
// rename (an entry of a folder that such an account may write, unless the
// sticky bit keeps it to its own entries). A path that breaks the rule is
// refused with ERROR_CANT_ACCESS_FILE and the step in unsafeStep. False with
// the last error set. On Windows the share's own rights decide this.
bool ExamineRootFolder(const QString &root, RootFolder *folder);

// For the layer's own calls: the folder that an absolute host path leads to,
// resolved by the rule above, opened to read; -1 with errno set, or with the
// host path of the unsafe step in *unsafeStep.
int OpenRootFolder(const QByteArray &absolutePath, QByteArray *unsafeStep);

// The path that the host reports for an open descriptor's object; false with
// errno set when it reports none.
bool ResolvedPathOf(int fd, QByteArray *path);
