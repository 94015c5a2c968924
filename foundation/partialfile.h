#pragma once

#include "foundation/fixedstring.h"

#include <QString>

#include <functional>

// The names beside a file under which a copy or a rewrite of it is written
// before it takes the file's place (".wzcopy~" names).

// The first such name of target; the same for each target, so that a later
// write removes what a killed run left there.
QString PartialPath(const QString &target);

// Whether a file name is one of target's partial names.
bool IsPartialNameOf(const QString &name, const QString &target);

// A partial file just created, by its path.
struct PartialFile
{
    QString path;
    CWidePath widePath;
};

// Makes the new file a partial name of target at the path it is given; false
// with the last error set, ERROR_FILE_EXISTS when the name is taken.
using PartialCreation = std::function<bool(const QString &partialPath)>;

// Creates target's partial file through create, at PartialPath(target) or, where
// another account took that name for anything the run cannot take back (a
// folder, a link to one, a file it may not delete), at the first further
// partial name that is free; a file that a killed run left at a name is
// removed first. False with the last error set.
bool CreatePartialFile(const QString &target, const PartialCreation &create, PartialFile *partial);
