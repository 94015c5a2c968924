#pragma once

#include "platform/win32types.h"

// Blocks the calling thread.
void Sleep(DWORD milliseconds);

// The running executable's path (module null only), with backslashes, in the
// ANSI code page, which is Latin-1 on this host. Returns the count of bytes
// written without the terminator; a path that does not fit is cut at size - 1,
// the count is size and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// The current folder with backslashes, Latin-1. Returns the count written
// without the terminator, or the size needed (terminator included) when the
// buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
