#pragma once

#include <QString>

// Whether the package's files folder (Windows form), as its path resolves,
// lies in a folder that a root resolves to (Windows form, ending in a
// backslash): a root named through ".", ".." or a link still holds it.
bool PackageLiesIn(const QString &filesFolder, const QString &resolvedFolder);
