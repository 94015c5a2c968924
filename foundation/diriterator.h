#pragma once

#include "foundation/timevalue.h"
#include "platform/win32.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CDirIteratorPrivate;

// Walks a folder, a pattern ending in '*' or a single file. With readAllFirst
// the listing is read at opening, so the caller may rename or delete entries
// while it walks.
class CDirIterator
{
public:
    CDirIterator();
    ~CDirIterator();
    CDirIterator(const CDirIterator &) = delete;
    CDirIterator &operator=(const CDirIterator &) = delete;

    void Open(const QString &path, bool includeFolders, bool readAllFirst, bool sortByName = false,
              bool sortDescending = false);
    bool Next();

    QString FileName() const;
    QString FilePath() const;
    bool IsFolder() const;
    // A symbolic link (or other reparse point), which IsFolder reports by what it leads to.
    bool IsLink() const;
    CTimeValue FileTime() const;
    std::int64_t FileSize() const;
    int Count() const;
    // The Win32 error that ended the walk before its end, ERROR_SUCCESS when
    // it ended there (a missing folder and no match included).
    DWORD Failure() const;

    // Accepts only files whose names end with one of the endings; add before Open.
    void AddNameEnding(const QString &ending);

private:
    CDirIteratorPrivate *d;
};

// Whether the name ends with one of the endings, without regard to case.
bool EndsWithAny(const QString &name, const QStringList &endings);
