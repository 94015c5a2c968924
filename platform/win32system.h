#pragma once

#include "platform/win32types.h"

#include <cstddef>

// Blocks the calling thread.
void Sleep(DWORD milliseconds);

// The running executable's path (module null only), with backslashes, in the
// ANSI code page, which is Latin-1 on this host. Returns the count of bytes
// written without the terminator; a path that does not fit is cut at size - 1,
// the count is size and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// The current folder with backslashes, Latin-1. Returns the count written
// without the terminator, or the size needed (terminator included) when the
// buffer is too small, with ERROR_INSUFFICIENT_BUFFER.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

// The run-time library's environment lookup by UTF-16 name. On success
// *buffer holds a copy of the value, to be released with free(), and *length
// its size in units with the terminator; an unset variable gives a null
// buffer, length 0 and the result 0. Names are compared without regard to case
// when no exact match exists, as on Windows, where an empty value cannot be
// set either: an empty variable counts as unset. EINVAL for null arguments.
int _wdupenv_s(WCHAR **buffer, size_t *length, LPCWSTR name);

// The host name as a NetBIOS name: the part before the first dot, in capitals,
// cut at MAX_COMPUTERNAME_LENGTH. On entry *size is the buffer's size in
// units; on success it is the count written without the terminator. A buffer
// that is too small fails with ERROR_INSUFFICIENT_BUFFER and *size the size
// needed, terminator included.
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

struct OSVERSIONINFOW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

// The extended record: the plain one followed by these fields, as in memory on Windows.
struct OSVERSIONINFOEXW : OSVERSIONINFOW
{
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

using LPOSVERSIONINFOW = OSVERSIONINFOW *;

// Fills the record whose size dwOSVersionInfoSize gives: either record kind.
// This host reports version 6.2 (build 9200), as Windows does for a program
// without a compatibility manifest, and a server edition, since it has no
// connection limit of a workstation edition. Any other size fails with
// ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExW(LPOSVERSIONINFOW versionInformation);

// The remote name of a mapped drive letter. There are no drive letters here:
// always ERROR_NOT_CONNECTED, also as the last error.
DWORD WNetGetConnectionW(LPCWSTR localName, LPWSTR remoteName, LPDWORD length);
