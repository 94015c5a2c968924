#pragma once

#include "foundation/hostfiles.h"

#include <QString>

// Where a text of the installed state was read, and who may read that file:
// the text goes only into files that no more accounts may read.
struct wzTextSource
{
    QString file;
    FileReaders readers = kEveryone;
};

// Values computed once at the start of a run and used by all of its steps.
struct wzRunValues
{
    QString rootDir;      // the root, backslashes, with a trailing backslash
    QString filesDir;     // the package's "files" folder, with a trailing backslash
    QString winRootText;  // the root with backslashes, as given
    QString lxRootText;   // the installed Linux root setting, forward slashes
    wzTextSource lxRootSource;
};
