#pragma once

#include <QString>

// Values computed once at the start of a run and used by all of its steps.
struct wzRunValues
{
    QString rootDir;      // the root, backslashes, with a trailing backslash
    QString filesDir;     // the package's "files" folder, with a trailing backslash
    QString winRootText;  // the root with backslashes, as given
    QString lxRootText;   // the installed Linux root setting, forward slashes
};
