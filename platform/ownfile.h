#pragma once

#include "platform/win32types.h"

// Whether a file is the running account's own, for a file the run left for a
// later run of its own to read, or whose rights a file of the run takes. On
// Windows this would compare the file's owner and its access list with the
// process token.

// True when the open file behind a run-time library descriptor is a regular
// file that the running account owns, under one name only, and that no other
// account may write (its mode gives neither the group nor all others the
// write right); false also when the host cannot tell.
bool IsOwnPrivateFile(int fd);
// The same for a file that a handle of CreateFileW holds open to read.
bool IsOwnPrivateFile(HANDLE file);
