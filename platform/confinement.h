#pragma once

#include <QString>

// Keeps a run inside its installation root. While a root is confined, every
// layer call on a path below it resolves that path from a handle on the root
// taken once: it never leaves the root, never passes through a symbolic link
// (a link itself is listed, deleted or renamed, but never followed), and a
// link at the end of the path is never opened. Paths elsewhere (the package
// folder) keep the host's ordinary rules. On Windows the share's own rules do
// this, and these calls are no-ops.

// The root (Windows form) may itself be a link; it is resolved now. Confining
// the root that is confined already changes nothing. False with the last error
// set when the root cannot be opened.
bool ConfineToRoot(const QString &root);

// One run per root: a lock on the confined root folder itself, held until the
// confinement ends or the process does. False with ERROR_LOCK_VIOLATION when
// another process holds it.
bool LockConfinedRoot();

void EndConfinement();
