#pragma once

#include "platform/win32types.h"

// Directory search. '*' and '?' match in the last path component without regard
// to case; "." and ".." are listed for folders; links are reported as Windows
// reports them (FILE_ATTRIBUTE_REPARSE_POINT, with the folder bit for a link to
// a folder).

constexpr DWORD MAX_PATH = 260;
constexpr DWORD FIND_FIRST_EX_LARGE_FETCH = 2;

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};

enum FINDEX_INFO_LEVELS { FindExInfoStandard, FindExInfoBasic };
enum FINDEX_SEARCH_OPS { FindExSearchNameMatch, FindExSearchLimitToDirectories };

HANDLE FindFirstFileExW(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevel, LPVOID findFileData,
                        FINDEX_SEARCH_OPS searchOp, LPVOID searchFilter, DWORD additionalFlags);
HANDLE FindFirstFileW(LPCWSTR fileName, WIN32_FIND_DATAW *findFileData);
BOOL FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW *findFileData);
BOOL FindClose(HANDLE findFile);
