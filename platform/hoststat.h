#pragma once

// Inside the layer: what the host's stat calls report, in the form the Win32
// calls give it back.

#include "platform/win32types.h"

#include <cstdint>
#include <ctime>
#include <sys/stat.h>

// Times before 1601 become 0.
FILETIME ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds);
FILETIME ToFileTime(const timespec &time);
FILETIME ToFileTime(const statx_timestamp &time);

// A missing time gives UTIME_OMIT, which leaves the file's time as it is.
timespec ToTimespec(const FILETIME *time);

// A link is described by itself, as Windows does: the reparse-point bit, and
// the folder bit when it leads to a folder. The link is looked up by name
// relative to folderFd (AT_FDCWD for a path).
DWORD FileAttributesOf(int folderFd, const char *name, mode_t mode);
