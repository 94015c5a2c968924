#pragma once

#include "platform/win32.h"

// Attaches the program to the console of the process that started it, so that
// a console run reports where it was called. Streams that go to files stay there.
bool AttachParentConsole(const bool &noAttach);

// Whether the standard stream (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE) leads to a file.
bool IsStdHandleFile(DWORD stdHandle);
