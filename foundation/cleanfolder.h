#pragma once

#include <QString>
#include <QStringList>

// Deletes the files of a folder tree that pass the filters (a minimum age in
// minutes, below 1 for none; name endings, null for none) and removes emptied
// folders. False only when the folder itself was to be removed and that failed.
bool CleanFolder(const QString &folder, bool removeFolder, bool recurse, int minAgeMinutes,
                 const QStringList *onlyEndings = nullptr);
bool CleanFolderTree(const QString &folder, bool removeFolder, bool recurse, int minAgeMinutes,
                     const QStringList *onlyEndings, bool &removed);

// Empties a folder, whose own name stays, but for the entry of one name
// directly in it (compared without regard to case, as Windows names are).
// Goes on past what it cannot remove; the result names the first thing that
// could not be listed or removed, with the reason, and is empty on success.
QString EmptyFolderExcept(const QString &folder, const QString &keptName);
