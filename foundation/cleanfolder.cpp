#include "foundation/cleanfolder.h"

#include "foundation/diriterator.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/fixedstring.h"
#include "foundation/paths.h"
#include "foundation/timevalue.h"
#include "platform/win32.h"

namespace {

bool CleanTree(const QString &folder, bool removeFolder, bool recurse, int minAgeMinutes,
               const QStringList *onlyEndings, bool &removed, QString *failure);

// Deletes a symbolic link itself; what it leads to is never touched. The
// layer's DeleteFileW removes a link to a folder too.
bool RemoveLink(const QString &path)
{
    CWidePath widePath;
    return ToWidePath(path, widePath) && DeleteFileW(widePath.text);
}

bool IsLink(const QString &path)
{
    return HasAttribute(path, FILE_ATTRIBUTE_REPARSE_POINT);
}

// The entries of one folder, judged one by one. Cleaning never descends into a
// link: a link inside the tree goes as a whole or stays, so that nothing
// outside the tree is ever deleted.
class FolderCleaning
{
public:
    FolderCleaning(bool removeFolder, int minAgeMinutes, const QStringList *onlyEndings)
        : remove(removeFolder)
        , m_minAgeMinutes(minAgeMinutes)
        , m_onlyEndings(onlyEndings)
    {
        CurrentTime(m_now);
    }

    void CleanFile(const CDirIterator &entry);
    void CleanSubFolder(const CDirIterator &entry);
    // Keeps the first failure: what could not be listed or removed, and why.
    void NoteFailure(const QString &what, const QString &path);

    bool nothingKept = true;
    bool remove;
    QString failure;

private:
    void CleanMatchesBelow(const CDirIterator &entry);
    void DeleteIfOldEnough(const CDirIterator &entry);
    bool IsOldEnough(const CTimeValue &time) const;

    const int m_minAgeMinutes;
    const QStringList *const m_onlyEndings;
    CTimeValue m_now;
};

void FolderCleaning::CleanFile(const CDirIterator &entry)
{
    if (m_onlyEndings) {
        if (!EndsWithAny(entry.FileName(), *m_onlyEndings)) {
            nothingKept = false;
            return;
        }
        remove = true;
    }
    DeleteIfOldEnough(entry);
}

// A sub-folder is cleaned whole, unless endings are given and its name ends
// with none of them; then only the matches below it go.
void FolderCleaning::CleanSubFolder(const CDirIterator &entry)
{
    if (m_onlyEndings && !EndsWithAny(entry.FileName(), *m_onlyEndings)) {
        CleanMatchesBelow(entry);
        return;
    }
    if (m_onlyEndings)
        remove = true;
    if (entry.IsLink()) {
        DeleteIfOldEnough(entry);
        return;
    }
    bool subFolderRemoved = false;
    if (!CleanTree(entry.FilePath(), true, true, m_minAgeMinutes, nullptr, subFolderRemoved, &failure))
        nothingKept = false;
}

void FolderCleaning::NoteFailure(const QString &what, const QString &path)
{
    if (failure.isEmpty())
        failure =
            what + QLatin1String(" '") + path + QLatin1String("' !\n") + GetErrorTextW(kLastErrorCode).ToQString();
}

void FolderCleaning::CleanMatchesBelow(const CDirIterator &entry)
{
    nothingKept = false;
    if (entry.IsLink())
        return;
    bool subFolderRemoved = false;
    CleanTree(entry.FilePath(), false, true, m_minAgeMinutes, m_onlyEndings, subFolderRemoved, &failure);
    if (subFolderRemoved)
        remove = true;
}

void FolderCleaning::DeleteIfOldEnough(const CDirIterator &entry)
{
    if (!IsOldEnough(entry.FileTime())) {
        nothingKept = false;
        return;
    }
    const bool deleted = entry.IsLink() ? RemoveLink(entry.FilePath()) : RemoveFile(entry.FilePath()).isEmpty();
    if (!deleted) {
        nothingKept = false;
        NoteFailure(QStringLiteral("Unable to delete"), entry.FilePath());
    }
}

bool FolderCleaning::IsOldEnough(const CTimeValue &time) const
{
    if (m_minAgeMinutes < 1)
        return true;
    CTimeValue last = time;
    return IntervalElapsed(last, std::int64_t(m_minAgeMinutes) * 60, false, &m_now);
}

// The whole listing is read first, so that deleting never disturbs the search.
void CleanEntries(const QString &folder, bool recurse, FolderCleaning &cleaning,
                  const QString &keptName = QString())
{
    CDirIterator entries;
    entries.Open(folder, true, true);
    if (entries.Failure() != ERROR_SUCCESS) {
        SetLastError(entries.Failure());
        cleaning.nothingKept = false;
        cleaning.NoteFailure(QStringLiteral("Unable to list"), folder);
    }
    while (entries.Next()) {
        if (!keptName.isEmpty() && entries.FileName().compare(keptName, Qt::CaseInsensitive) == 0)
            cleaning.nothingKept = false;
        else if (!entries.IsFolder())
            cleaning.CleanFile(entries);
        else if (recurse)
            cleaning.CleanSubFolder(entries);
    }
}

// CleanFolderTree, keeping in *failure, when it is empty, the first thing
// that could not be looked up, listed or removed, and why.
bool CleanTree(const QString &folder, bool removeFolder, bool recurse, int minAgeMinutes,
               const QStringList *onlyEndings, bool &removed, QString *failure)
{
    removed = false;
    if (folder.isEmpty())
        return true;
    const Lookup found = LookUpFolder(folder);
    if (found == Lookup::Failed && failure->isEmpty())
        *failure = LookupFailureText(folder);
    if (found != Lookup::Present)
        return found == Lookup::Absent;
    // A link in the place of a folder to remove goes as a whole. (Below a
    // confined root the layer enters no link either.)
    if (removeFolder && IsLink(folder)) {
        QString link = folder;
        if (link.endsWith(QLatin1Char('\\')))
            link.chop(1);
        removed = RemoveLink(link);
        return removed;
    }

    FolderCleaning cleaning(removeFolder, minAgeMinutes, onlyEndings);
    CleanEntries(folder, recurse, cleaning);
    if (failure->isEmpty())
        *failure = cleaning.failure;

    removed = false;
    if (!cleaning.nothingKept || !cleaning.remove)
        return true;
    removed = RemoveEmptyFolder(folder);
    if (!removed && failure->isEmpty())
        *failure = QLatin1String("Unable to remove '") + folder + QLatin1String("' !\n")
                   + GetErrorTextW(kLastErrorCode).ToQString();
    return removed;
}

} // namespace

bool CleanFolder(const QString &folder, bool removeFolder, bool recurse, int minAgeMinutes,
                 const QStringList *onlyEndings)
{
    bool removed = false;
    return CleanFolderTree(folder, removeFolder, recurse, minAgeMinutes, onlyEndings, removed);
}

bool CleanFolderTree(const QString &folder, bool removeFolder, bool recurse, int minAgeMinutes,
                     const QStringList *onlyEndings, bool &removed)
{
    QString failure;
    return CleanTree(folder, removeFolder, recurse, minAgeMinutes, onlyEndings, removed, &failure);
}

QString EmptyFolderExcept(const QString &folder, const QString &keptName)
{
    const Lookup found = LookUpFolder(folder);
    if (found != Lookup::Present)
        return found == Lookup::Absent ? QString() : LookupFailureText(folder);
    FolderCleaning cleaning(false, -1, nullptr);
    CleanEntries(folder, true, cleaning, keptName);
    return cleaning.failure;
}
