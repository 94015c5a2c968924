#include "platform/confinement.h"

#include "platform/hostlocation.h"
#include "platform/hostpath.h"
#include "platform/rootfolder.h"
#include "platform/win32errors.h"

#include <QList>

#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Kept folders stay open descriptors; far below the host's usual limit of
// open files. Beyond it a folder is resolved for each call, as outside a step.
constexpr std::size_t kMaxKeptFolders = 256;

// The path's segments without empty ones and ".", which name nothing else;
// ".." stays, as only the resolution can tell where it leads.
QList<QByteArray> Segments(const QByteArray &absolutePath)
{
    QList<QByteArray> segments = absolutePath.split('/');
    segments.removeAll(QByteArray());
    segments.removeAll(QByteArray("."));
    return segments;
}

// Whether the path begins with the root's segments; the rest is relative to it.
bool LiesBelow(const QList<QByteArray> &path, const QList<QByteArray> &root, QByteArray *relativePath)
{
    if (root.isEmpty() || path.size() < root.size())
        return false;
    for (int i = 0; i < root.size(); ++i) {
        if (path.at(i) != root.at(i))
            return false;
    }
    relativePath->clear();
    for (int i = root.size(); i < path.size(); ++i) {
        if (!relativePath->isEmpty())
            relativePath->append('/');
        relativePath->append(path.at(i));
    }
    return true;
}

// The root as the administrator named it and as it resolved at confining:
// the program names files by the first, a resolved path may use the second.
struct ConfinedRoot
{
    QString windowsRoot;
    int holders = 1;
    FileDescriptor folder;
    QList<QByteArray> namedSegments;
    QList<QByteArray> resolvedSegments;
};

std::mutex confinementMutex;
std::unique_ptr<ConfinedRoot> confined;

// By their path relative to the root; only while a KeptFolders lives, until
// the outermost one ends.
int folderKeepers = 0;
std::map<QByteArray, FileDescriptor> keptFolders;

bool LiesAtOrBelow(const QByteArray &path, const QByteArray &folder)
{
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == '/');
}

// A folder below the root as the program names it.
QString WindowsFolderBelow(const QString &windowsRoot, const QByteArray &relativeFolder)
{
    const QString separator = windowsRoot.endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\");
    return windowsRoot + separator + QString::fromUtf8(relativeFolder).replace(QLatin1Char('/'), QLatin1Char('\\'))
           + QLatin1Char('\\');
}

} // namespace

bool ConfineToRoot(const QString &root)
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    if (confined) {
        // Another root would end the confinement, and the lock, of its holder.
        if (confined->windowsRoot != root) {
            SetLastError(ERROR_BUSY);
            return false;
        }
        ++confined->holders;
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    QByteArray hostRoot;
    if (!ResolveHostPath(reinterpret_cast<LPCWSTR>(root.utf16()), &hostRoot))
        return false;
    hostRoot = AbsoluteHostPath(hostRoot);
    auto next = std::make_unique<ConfinedRoot>();
    QByteArray unsafeStep;
    next->folder.reset(OpenRootFolder(hostRoot, &unsafeStep));
    if (!unsafeStep.isEmpty()) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    QByteArray resolvedRoot;
    if (!next->folder.isOpen() || !ResolvedPathOf(next->folder.get(), &resolvedRoot)) {
        SetLastErrorFromErrno(errno, hostRoot.constData());
        return false;
    }
    next->windowsRoot = root;
    next->namedSegments = Segments(hostRoot);
    next->resolvedSegments = Segments(resolvedRoot);
    // Kept folders were reached from the root before.
    keptFolders.clear();
    confined = std::move(next);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool LockConfinedRoot()
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    if (!confined) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (::flock(confined->folder.get(), LOCK_EX | LOCK_NB) != 0) {
        SetLastError(errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : Win32ErrorFromErrno(errno));
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

FolderIdentity ConfinedRootIdentity()
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    SetLastError(ERROR_SUCCESS);
    struct stat info;
    if (!confined)
        return FolderIdentity();
    if (::fstat(confined->folder.get(), &info) != 0) {
        SetLastErrorFromErrno(errno);
        return FolderIdentity();
    }
    return FolderIdentity{info.st_dev, info.st_ino};
}

void EndConfinement()
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    if (!confined || --confined->holders > 0)
        return;
    keptFolders.clear();
    confined.reset();
}

KeptFolders::KeptFolders()
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    ++folderKeepers;
}

KeptFolders::~KeptFolders()
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    if (--folderKeepers == 0)
        keptFolders.clear();
}

QString KeptFolders::MovedFolder() const
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    SetLastError(ERROR_SUCCESS);
    if (!confined)
        return QString();
    for (const auto &kept : keptFolders) {
        if (!IsFolderAt(confined->folder.get(), kept.first, kept.second.get())) {
            SetLastErrorFromErrno(errno);
            return WindowsFolderBelow(confined->windowsRoot, kept.first);
        }
    }
    return QString();
}

int KeptFolder(const QByteArray &relativeFolder)
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    const auto kept = keptFolders.find(relativeFolder);
    return kept == keptFolders.end() ? -1 : kept->second.get();
}

int KeepFolder(const QByteArray &relativeFolder, FileDescriptor &folder)
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    // A ".." step could name a kept folder by a second path, which dropping
    // by path would miss.
    if (!confined || folderKeepers == 0 || keptFolders.size() >= kMaxKeptFolders
        || relativeFolder.split('/').contains(".."))
        return -1;
    const int fd = folder.get();
    keptFolders[relativeFolder] = std::move(folder);
    return fd;
}

// The paths that begin with relativePath lie together in the map's order.
void ForgetKeptFolders(const QByteArray &relativePath)
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    for (auto kept = keptFolders.lower_bound(relativePath);
         kept != keptFolders.end() && kept->first.startsWith(relativePath);) {
        if (LiesAtOrBelow(kept->first, relativePath))
            kept = keptFolders.erase(kept);
        else
            ++kept;
    }
}

bool FindConfinedRoot(const QByteArray &absolutePath, int *rootFd, QByteArray *relativePath)
{
    std::lock_guard<std::mutex> lock(confinementMutex);
    if (!confined)
        return false;
    const QList<QByteArray> path = Segments(absolutePath);
    if (!LiesBelow(path, confined->namedSegments, relativePath)
        && !LiesBelow(path, confined->resolvedSegments, relativePath))
        return false;
    *rootFd = confined->folder.get();
    return true;
}
