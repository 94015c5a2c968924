/*
 * Walks the entries of a folder through the Win32 find functions, and filters each entry by
 * whether it is a folder and by how its name ends. It can also read the whole listing into a
 * snapshot at opening and walk that instead. Open resets the private state and turns the path into
 * a search pattern plus a prefix for full paths. When reading first or sorting, Open drains Next
 * into the snapshot, sorts it if asked, and switches to list mode. Next then either advances an
 * index into the snapshot or reads find data until an entry is accepted. The accessors answer for
 * the entry that the last successful Next reached.
 */
#include "foundation/diriterator.h"

#include "foundation/fileops.h"
#include "foundation/fixedstring.h"
#include "foundation/paths.h"
#include "platform/win32.h"

#include <QVector>

#include <algorithm>

namespace {

// One entry of a listing read at opening, filled from the accessors in search mode so that it
// outlives the find data it came from.
struct SnapshotEntry
{
    QString name;
    CTimeValue time;
    std::int64_t size = 0;
    bool folder = false;
    bool link = false;
};

} // namespace

class CDirIteratorPrivate
{
public:
    ~CDirIteratorPrivate() { CloseSearch(); }

    void SetPrefixAndPattern(const QString &path);
    bool ReadSearch();
    void CloseSearch();
    void Stop();
    bool Accepts() const;
    const SnapshotEntry *CurrentEntry() const;
    void SortSnapshot(bool descending);

    // active tells whether Next may still yield entries. listMode tells the accessors to read the
    // snapshot instead of the find data.
    bool active = false;
    bool listMode = false;
    bool includeFolders = false;
    // Ends before the entry names, so FilePath is this prefix plus the current name.
    QString folderPrefix;
    QStringList nameEndings;
    QString pattern;
    // -1 before the first Next of a listing, so that Next moves it to 0.
    int snapshotIndex = -1;
    WIN32_FIND_DATAW findData = {};
    HANDLE searchHandle = INVALID_HANDLE_VALUE;
    // The first Win32 error that ended a walk early. A value set while opening makes the first
    // Next end at once.
    DWORD failure = ERROR_SUCCESS;
    QVector<SnapshotEntry> snapshot;
};

namespace {

// What ends a search without a failure: its end, no match, no folder.
bool EndsSearch(DWORD error)
{
    return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

// Only a text ending in '*' is a pattern; any other text that names no
// existing file is taken as a folder.
void CDirIteratorPrivate::SetPrefixAndPattern(const QString &path)
{
    pattern = path;
    // A pattern ending in \* lists that folder: C:\dir\* keeps its pattern and drops only the star
    // for the prefix C:\dir\.
    if (pattern.endsWith(QLatin1String("\\*"))) {
        folderPrefix = pattern.chopped(1);
    } else if (pattern.endsWith(QLatin1Char('*'))) {
        // With other text before the star, as in C:\dir\*.txt, the search matches the names and
        // ParentFolder gives the prefix.
        folderPrefix = ParentFolder(pattern);
    } else if (const Lookup file = LookUpFile(pattern); file != Lookup::Absent) {
        // A failed lookup is kept in failure, so Next ends the walk before any search and Failure
        // reports the lookup's error.
        if (file == Lookup::Failed)
            failure = GetLastError();
        folderPrefix = ParentFolder(pattern);
    } else {
        // Anything else is searched as a folder: the pattern becomes the prefix plus a star, so
        // C:\dir lists the entries inside C:\dir.
        folderPrefix = WithTrailingBackslash(pattern);
        pattern = folderPrefix + QLatin1Char('*');
    }
}

// Starts the search or reads its next entry into the find data.
bool CDirIteratorPrivate::ReadSearch()
{
    // Once a search is open, each call fetches the next entry, and a failure leaves the last error
    // for Next to classify.
    if (searchHandle != INVALID_HANDLE_VALUE)
        return FindNextFileW(searchHandle, &findData);

    // A pattern too long for the long form is not searched rather than cut short.
    CWidePath name;
    if (!ToWidePath(pattern, name))
        return false;
    searchHandle = FindFirstFileExW(name.text, FindExInfoStandard, &findData, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // Older systems refuse the large fetch.
    if (searchHandle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
        searchHandle = FindFirstFileW(name.text, &findData);
    return searchHandle != INVALID_HANDLE_VALUE;
}

void CDirIteratorPrivate::CloseSearch()
{
    if (searchHandle == INVALID_HANDLE_VALUE)
        return;
    // The handle is reset after closing, so a later call from Stop or the destructor does nothing.
    FindClose(searchHandle);
    searchHandle = INVALID_HANDLE_VALUE;
}

void CDirIteratorPrivate::Stop()
{
    CloseSearch();
    // Clearing listMode makes Open's draining loop end in search mode; Open turns list mode on
    // afterwards.
    active = false;
    listMode = false;
}

bool CDirIteratorPrivate::Accepts() const
{
    if (!active)
        return false;
    const QString name = QString::fromUtf16(findData.cFileName);
    // Folders, including the . and .. entries, pass only with includeFolders. Name endings filter
    // files only.
    if (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return includeFolders && name != QLatin1String(".") && name != QLatin1String("..");
    return nameEndings.isEmpty() || EndsWithAny(name, nameEndings);
}

const SnapshotEntry *CDirIteratorPrivate::CurrentEntry() const
{
    // Null before the first Next of a listing and once the index has passed the end.
    if (snapshotIndex < 0 || snapshotIndex >= snapshot.size())
        return nullptr;
    return &snapshot.at(snapshotIndex);
}

void CDirIteratorPrivate::SortSnapshot(bool descending)
{
    // Names compare without regard to case, and the stable sort keeps names that differ only in
    // case in search order.
    std::stable_sort(snapshot.begin(), snapshot.end(),
                     [descending](const SnapshotEntry &a, const SnapshotEntry &b) {
                         const int order = a.name.compare(b.name, Qt::CaseInsensitive);
                         return descending ? order > 0 : order < 0;
                     });
}

CDirIterator::CDirIterator()
    : d(new CDirIteratorPrivate)
{
}

CDirIterator::~CDirIterator()
{
    delete d;
}

void CDirIterator::Open(const QString &path, bool includeFolders, bool readAllFirst, bool sortByName,
                        bool sortDescending)
{
    // Closes any search left from an earlier Open before the state is reset.
    d->Stop();
    d->failure = ERROR_SUCCESS;
    d->includeFolders = includeFolders;
    d->SetPrefixAndPattern(ToNativeSeparators(path));
    d->active = true;
    d->snapshot.clear();
    d->snapshotIndex = -1;
    // Without reading first or sorting, the search itself starts at the first Next.
    if (!readAllFirst && !sortByName)
        return;

    // The loop ends through Stop, which clears active, so active is set again to walk the
    // snapshot. A failure met while reading stays in failure, and the entries read before it are
    // kept.
    while (Next())
        d->snapshot.append({FileName(), FileTime(), FileSize(), IsFolder(), IsLink()});
    if (sortByName)
        d->SortSnapshot(sortDescending);
    d->active = true;
    d->listMode = true;
}

bool CDirIterator::Next()
{
    if (!d->active)
        return false;
    if (d->listMode) {
        // With three entries the index goes 0, 1, 2, and the fourth call ends the walk.
        if (d->snapshotIndex + 1 < d->snapshot.size()) {
            ++d->snapshotIndex;
            return true;
        }
        d->active = false;
        return false;
    }
    do {
        // An error that only marks the end of the search or no match leaves failure at
        // ERROR_SUCCESS.
        if (d->failure != ERROR_SUCCESS || !d->ReadSearch()) {
            if (d->failure == ERROR_SUCCESS && !EndsSearch(GetLastError()))
                d->failure = GetLastError();
            d->Stop();
            return false;
        }
    } while (!d->Accepts());
    return true;
}

QString CDirIterator::FileName() const
{
    if (!d->listMode)
        return QString::fromUtf16(d->findData.cFileName);
    const SnapshotEntry *entry = d->CurrentEntry();
    return entry ? entry->name : QString();
}

QString CDirIterator::FilePath() const
{
    return d->folderPrefix + FileName();
}

bool CDirIterator::IsFolder() const
{
    if (!d->active)
        return false;
    if (!d->listMode)
        return d->findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const SnapshotEntry *entry = d->CurrentEntry();
    return entry && entry->folder;
}

bool CDirIterator::IsLink() const
{
    if (!d->active)
        return false;
    if (!d->listMode)
        return d->findData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    const SnapshotEntry *entry = d->CurrentEntry();
    return entry && entry->link;
}

CTimeValue CDirIterator::FileTime() const
{
    if (d->listMode) {
        const SnapshotEntry *entry = d->CurrentEntry();
        return entry ? entry->time : CTimeValue();
    }
    // A last-write stamp whose high part is zero is taken as unset, and the creation time stands
    // in.
    const FILETIME &stamp = d->findData.ftLastWriteTime.dwHighDateTime != 0 ? d->findData.ftLastWriteTime
                                                                             : d->findData.ftCreationTime;
    CTimeValue time;
    FileTimeToTimeValue(stamp, time);
    return time;
}

std::int64_t CDirIterator::FileSize() const
{
    if (d->listMode) {
        const SnapshotEntry *entry = d->CurrentEntry();
        return entry ? entry->size : 0;
    }
    if (!d->active)
        return 0;
    // A high part of 1 and a low part of 0 give 4294967296 bytes.
    return static_cast<std::int64_t>((std::uint64_t(d->findData.nFileSizeHigh) << 32)
                                     | d->findData.nFileSizeLow);
}

int CDirIterator::Count() const
{
    // Counts only the snapshot, so it is 0 unless the listing was read at opening.
    return d->snapshot.size();
}

DWORD CDirIterator::Failure() const
{
    return d->failure;
}

void CDirIterator::AddNameEnding(const QString &ending)
{
    // An empty ending would match every name, so it is not added.
    if (!ending.isEmpty())
        d->nameEndings.append(ending);
}

bool EndsWithAny(const QString &name, const QStringList &endings)
{
    return std::any_of(endings.cbegin(), endings.cend(), [&name](const QString &ending) {
        return name.endsWith(ending, Qt::CaseInsensitive);
    });
}
