#pragma once

#include "platform/win32types.h"

// Console attachment and standard handles. A POSIX program already writes to
// its caller's terminal, so attaching never succeeds here; the standard
// handles tell whether fd 1 or 2 leads to a regular file.

constexpr DWORD ATTACH_PARENT_PROCESS = static_cast<DWORD>(-1);
constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

struct BY_HANDLE_FILE_INFORMATION
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};

BOOL AttachConsole(DWORD processId);

// Handles of the standard streams; only GetFileInformationByHandle takes them.
HANDLE GetStdHandle(DWORD stdHandle);

// Succeeds only for a standard handle that leads to a regular file.
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION *information);

// Registers Qt's statically linked platform integration. Qt finds its own
// integration plug-in on this host, so there is nothing to register.
void RegisterStaticPlatformIntegration();
