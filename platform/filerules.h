#pragma once

// Inside the layer: the rules that the file calls share: which files are read
// or written, which are never changed in place, and what mode a file takes
// over from another.

#include "platform/hostlocation.h"
#include "platform/win32types.h"

#include <sys/stat.h>

// What the file calls ask statx for.
constexpr unsigned kQueriedFields = STATX_BASIC_STATS | STATX_BTIME;

// Windows refuses to write or delete a read-only file even for its
// administrators; root here would not be stopped by the mode alone.
bool IsReadOnlyFile(const struct stat &info);

// Only files and folders are read or written; a device could give data
// without end, and a pipe could block the run.
bool IsFileOrFolder(mode_t mode);

// The refusal for what a path below the root names when it is neither a file
// nor a folder: a link there is never followed.
DWORD TypeRefusal(mode_t mode);

// Below the root a name may be a second hard link to a file elsewhere that
// the farm account could not write itself; such a file is never changed in
// place. Nor is it copied: it is not the root's own, and a farm account could
// make one file of its own cost a copy at each of many names. 0, or the
// refusal for the file behind fd, also the error of a failed fstat.
DWORD HardLinkRefusal(const HostLocation &location, int fd);
// The same from what the host reported when fd was opened, where it did.
DWORD HardLinkRefusal(const HostLocation &location, int fd, const struct statx &opened);

// The mode a file takes over from another: its permissions alone. Whatever
// file a mode comes from, no file made here carries a set-user-ID,
// set-group-ID or sticky bit: a farm account's program, copied by root, would
// run as root.
mode_t ModeTakenOver(mode_t mode);

// Opens without waiting for a pipe's other end, and without a terminal
// becoming the run's own; the type is checked on the descriptor, whose statx
// goes to *opened: a descriptor whose type cannot be told is closed again. A
// file that an exclusive creation has just made needs no check (stx_mask 0).
// -1 with errno set, or with ERROR_BAD_FILE_TYPE in *refusal.
int OpenFileOrFolder(const HostLocation &location, int flags, mode_t mode, DWORD *refusal, struct statx *opened);

// After OpenFileOrFolder failed: the refusal, or the error of errno.
BOOL FailToOpen(const HostLocation &location, DWORD refusal);
