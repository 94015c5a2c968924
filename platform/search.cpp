/*
 * Gives the Win32 directory search calls over a host folder listing. FindFirstFileExW splits the
 * resolved path into a folder and its last part, case-folds that part as the pattern, opens the
 * folder as a DIR stream and keeps it in a Search in the searches table. FindNextFileW and
 * FindClose reach the Search through the handle FindFirstFileExW returned. NextMatch does every
 * step: it skips names Windows could not hold or that do not match, and fills WIN32_FIND_DATAW
 * from a statx of the entry that does not follow links.
 */
#include "platform/win32search.h"

#include "platform/callresult.h"
#include "platform/handletable.h"
#include "platform/hostlocation.h"
#include "platform/hostpath.h"
#include "platform/hoststat.h"
#include "platform/win32files.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// An open search: the folder's listing and the last path component to match.
struct Search
{
    // closedir also closes the descriptor that fdopendir took over.
    ~Search()
    {
        if (folder)
            ::closedir(folder);
    }

    DIR *folder = nullptr;
    QString foldedPattern;
};

// Maps each handle FindFirstFileExW returned to its Search until FindClose takes it out.
HandleTable<Search> searches;

// '*' matches any run of characters, '?' exactly one; both texts are case-folded.
bool MatchesWildcard(const QString &name, const QString &pattern)
{
    // Greedy matching with one point to go back to: after a mismatch the last '*' takes one more
    // character and matching starts again behind it. For "abcb" against "*b", the star grows to
    // "a", then to "abc", and the last "b" matches.
    int n = 0;
    int p = 0;
    int starAt = -1;
    int starMatchedUpTo = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern.at(p) == QLatin1Char('?') || pattern.at(p) == name.at(n))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starAt = p++;
            starMatchedUpTo = n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++starMatchedUpTo;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab" matches "ab*" and an empty name matches only
    // stars.
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// 0 when described, else the errno: ENOENT when the entry vanished since it
// was listed.
int DescribeEntry(int folderFd, const char *hostName, WIN32_FIND_DATAW *data)
{
    struct statx info;
    // AT_SYMLINK_NOFOLLOW describes a link itself, in line with FileAttributesOf.
    if (::statx(folderFd, hostName, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return errno;

    *data = WIN32_FIND_DATAW();
    data->dwFileAttributes = FileAttributesOf(folderFd, hostName, info.stx_mode);
    data->ftLastWriteTime = ToFileTime(info.stx_mtime);
    data->ftLastAccessTime = ToFileTime(info.stx_atime);
    // Where the host gives no birth time, the creation time is the last write time.
    data->ftCreationTime = (info.stx_mask & STATX_BTIME) ? ToFileTime(info.stx_btime)
                                                          : data->ftLastWriteTime;
    // Only regular files get a size; folders and links keep 0 from the zeroed structure.
    if (S_ISREG(info.stx_mode)) {
        // A 64-bit size is split in two: 0x140000000 gives high 1 and low 0x40000000.
        data->nFileSizeHigh = static_cast<DWORD>(info.stx_size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(info.stx_size);
    }

    const QString name = QFile::decodeName(hostName);
    // At most MAX_PATH - 1 UTF-16 units are copied, so the zeroed array always keeps a terminator.
    const int units = qMin(name.size(), int(MAX_PATH) - 1);
    for (int i = 0; i < units; ++i)
        data->cFileName[i] = name.at(i).unicode();
    return 0;
}

// A name with a backslash, '*' or '?', or bytes that are not UTF-8, cannot
// exist on Windows: the program would read it as a path, a pattern or another
// name. Such entries are not listed; they stay where they are.
bool IsWindowsName(const char *hostName)
{
    const QByteArray name(hostName);
    if (name.contains('\\') || name.contains('*') || name.contains('?'))
        return false;
    const QString decoded = QString::fromUtf8(name);
    // The bytes must be valid UTF-8 and must also survive Qt's local encoding both ways, so a name
    // handed back by the program maps to the same bytes.
    return decoded.toUtf8() == name && QFile::encodeName(QFile::decodeName(name)) == name;
}

// Reads on to the next entry that matches; at the end sets ERROR_NO_MORE_FILES.
bool NextMatch(Search &search, WIN32_FIND_DATAW *data)
{
    for (;;) {
        // readdir returns null both at the end and on failure, and only a set errno tells the two
        // apart.
        errno = 0;
        const dirent *entry = ::readdir(search.folder);
        if (!entry) {
            SetLastError(errno ? Win32ErrorFromErrno(errno) : ERROR_NO_MORE_FILES);
            return false;
        }
        if (!IsWindowsName(entry->d_name))
            continue;
        // Name and pattern are both case-folded, so matching ignores case.
        const QString folded = QFile::decodeName(entry->d_name).toCaseFolded();
        if (!MatchesWildcard(folded, search.foldedPattern))
            continue;
        // An entry that cannot be described for any other reason ends the
        // search: left out, it would pass for one that is not there.
        const int error = DescribeEntry(::dirfd(search.folder), entry->d_name, data);
        if (error == 0)
            return true;
        // ENOENT means the entry went away after readdir listed it, so it is skipped and reading
        // goes on.
        if (error != ENOENT) {
            SetLastErrorFromErrno(error);
            return false;
        }
    }
}

} // namespace

HANDLE FindFirstFileExW(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevel, LPVOID findFileData,
                        FINDEX_SEARCH_OPS searchOp, LPVOID searchFilter, DWORD additionalFlags)
{
    // FindExSearchLimitToDirectories is accepted but searched as a plain name match; any other
    // flag than large fetch, or any filter, is refused.
    const bool knownRequest = (infoLevel == FindExInfoStandard || infoLevel == FindExInfoBasic)
                              && (searchOp == FindExSearchNameMatch
                                  || searchOp == FindExSearchLimitToDirectories)
                              && !searchFilter && !(additionalFlags & ~FIND_FIRST_EX_LARGE_FETCH);
    if (!knownRequest || !findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    QByteArray hostPath;
    if (!ResolveHostPath(fileName, &hostPath))
        return INVALID_HANDLE_VALUE;

    const int slash = hostPath.lastIndexOf('/');
    // "x*" reads ".", "/x*" reads "/", and "/a/b*" reads "/a".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : hostPath.left(slash);
    auto search = std::make_unique<Search>();
    search->foldedPattern = QFile::decodeName(hostPath.mid(slash + 1)).toCaseFolded();
    // A path that ends in a separator leaves no pattern and finds nothing.
    if (search->foldedPattern.isEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    HostLocation location;
    if (!location.Resolve(folder))
        return INVALID_HANDLE_VALUE;
    FileDescriptor folderFd(::openat(location.folder(), location.name(),
                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC | location.OpenFlags()));
    search->folder = folderFd.isOpen() ? ::fdopendir(folderFd.get()) : nullptr;
    if (!search->folder) {
        // ENOENT or ENOTDIR from the open or from fdopendir become ERROR_PATH_NOT_FOUND; other
        // errors go through the location's mapping.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        SetLastError(missing ? ERROR_PATH_NOT_FOUND : location.ErrorFor(errno));
        return INVALID_HANDLE_VALUE;
    }
    // The DIR stream now owns the descriptor, and releasing it keeps FileDescriptor from closing
    // it as well.
    folderFd.release();
    if (!NextMatch(*search, static_cast<WIN32_FIND_DATAW *>(findFileData))) {
        // An empty result is ERROR_FILE_NOT_FOUND on the first call, while FindNextFileW keeps
        // ERROR_NO_MORE_FILES at the end.
        if (GetLastError() == ERROR_NO_MORE_FILES)
            SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return searches.Add(std::move(search));
}

HANDLE FindFirstFileW(LPCWSTR fileName, WIN32_FIND_DATAW *findFileData)
{
    return FindFirstFileExW(fileName, FindExInfoStandard, findFileData, FindExSearchNameMatch,
                            nullptr, 0);
}

BOOL FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW *findFileData)
{
    Search *search = searches.Find(findFile);
    if (!search)
        return FALSE;
    if (!findFileData)
        return FailWith(ERROR_INVALID_PARAMETER);
    return NextMatch(*search, findFileData) ? Succeed() : FALSE;
}

BOOL FindClose(HANDLE findFile)
{
    if (!searches.Take(findFile))
        return FALSE;
    return Succeed();
}
