#pragma once

#include "platform/win32types.h"

// A package's files must lie inside its files folder. OpenPlainFolder opens
// that folder once for all of its files, only when its own name is no
// symbolic link (ERROR_CANT_ACCESS_FILE otherwise); close the handle with
// CloseHandle. OpenPlainFileBelow opens relativePath (either separator) below
// such a folder for reading only when every folder on the way below it and
// the file itself are no symbolic links, and the file is a regular file: a
// handle as CreateFileW gives it with GENERIC_READ, its time and size known
// from the opening. Otherwise INVALID_HANDLE_VALUE with the last error set
// (ERROR_CANT_ACCESS_FILE for a link, ERROR_BAD_FILE_TYPE for what is no
// regular file, ERROR_NOT_SUPPORTED where the host cannot resolve that way,
// ERROR_INVALID_HANDLE for a folder that did not open), and the caller looks
// closer. On Windows this is CreateFileW on the joined path.
HANDLE OpenPlainFolder(LPCWSTR folder);
HANDLE OpenPlainFileBelow(HANDLE folder, LPCWSTR relativePath);
