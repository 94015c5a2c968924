#pragma once

#include "platform/rootfolder.h"

#include <QString>

// Keeps a run inside its installation root. While a root is confined, every
// layer call on a path below it resolves that path from a handle on the root
// taken once: it never leaves the root, never passes through a symbolic link
// (a link itself is listed, deleted or renamed, but never followed), and a
// link at the end of the path is never opened. Paths elsewhere (the package
// folder) keep the host's ordinary rules. On Windows the share's own rules do
// this, and these calls are no-ops.

// The root (Windows form) may itself be a link; it is resolved now, by the
// rule of ExamineRootFolder. Each ConfineToRoot that succeeds must be matched
// by one EndConfinement: confining the root that is confined already keeps it
// as it was resolved and counts one more holder, and the confinement (with its
// lock) ends with the last one. False with the last error set when the root
// cannot be opened (ERROR_CANT_ACCESS_FILE when its path is not safe), and
// with ERROR_BUSY while another root is confined.
bool ConfineToRoot(const QString &root);

// The folder that the confined root resolved to; unknown when none is
// confined (the last error then ERROR_SUCCESS) or when its identity could not
// be read (the last error tells why).
FolderIdentity ConfinedRootIdentity();

// One run per root: a lock on the confined root folder itself, held until the
// confinement ends or the process does. False with ERROR_LOCK_VIOLATION when
// another process holds it.
bool LockConfinedRoot();

void EndConfinement();

// Within one step of a run that works on many files, each folder below the
// confined root is resolved once: while a KeptFolders object lives, a folder
// that a call resolves is kept open (it was reached beneath the root without
// following a link), and later calls on names in it use it with the *at
// calls. Should another account move such a folder away meanwhile, the step's
// later effects land in that folder where it went, never beyond a link; the
// step asks MovedFolder at its end, so that it is not taken for done. A
// folder that the run itself removes or renames is dropped at once. One may
// live within another: the folders stay kept until the outermost one ends.
// No-op where nothing is confined.
class KeptFolders
{
public:
    KeptFolders();
    ~KeptFolders();
    KeptFolders(const KeptFolders &) = delete;
    KeptFolders &operator=(const KeptFolders &) = delete;

    // The first kept folder (Windows form, with a trailing backslash) that is
    // no longer the folder at its place below the root, moved away or put
    // in another's place; empty when every one is where it was. The last
    // error is ERROR_SUCCESS, or, when the folder's place could not be looked
    // up, the reason: a failed lookup is no move.
    QString MovedFolder() const;
};
