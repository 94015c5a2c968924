/*
 * Connects stdout and stderr to the parent process's console unless both already go to files. It
 * attaches once, then reopens each stream that does not lead to a file onto CONOUT$, unbuffered,
 * so each write appears at once in the caller's window.
 */
#include "setup/consoleattach.h"

#include <cstdio>

namespace {

void ReopenOnConsole(bool goesToFile, DWORD stdHandle, FILE *stream)
{
    // A stream that leads to a file keeps its file, and one whose handle is invalid after
    // attaching is left as it is.
    if (goesToFile || GetStdHandle(stdHandle) == INVALID_HANDLE_VALUE)
        return;
    if (std::freopen("CONOUT$", "w", stream))
        std::setvbuf(stream, nullptr, _IONBF, 0);
}

} // namespace

bool AttachParentConsole(const bool &noAttach)
{
    if (noAttach)
        return false;
    const bool out = IsStdHandleFile(STD_OUTPUT_HANDLE);
    const bool err = IsStdHandleFile(STD_ERROR_HANDLE);
    if (out && err)
        return false;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    ReopenOnConsole(err, STD_ERROR_HANDLE, stderr);
    ReopenOnConsole(out, STD_OUTPUT_HANDLE, stdout);
    return true;
}

bool IsStdHandleFile(DWORD stdHandle)
{
    const HANDLE handle = GetStdHandle(stdHandle);
    BY_HANDLE_FILE_INFORMATION information;
    // A null handle, as for a process without that stream, counts as not a file; any handle whose
    // file information can be read counts as one.
    return handle && GetFileInformationByHandle(handle, &information);
}
