/*
 * Aliases for the basic Win32 integer, character, pointer and handle types, at the widths Windows
 * gives them, so code written against the Windows API builds on this host. WCHAR is char16_t.
 */
#pragma once

#include <cstdint>

// Basic Win32 types with the sizes Windows gives them.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using UINT = unsigned int;
using CHAR = char;
using WCHAR = char16_t;
using LPSTR = char *;
using LPCSTR = const char *;
using LPWSTR = WCHAR *;
using LPCWSTR = const WCHAR *;
using LPVOID = void *;
using LPCVOID = const void *;
using HANDLE = void *;
using HMODULE = void *;
using LPDWORD = DWORD *;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// The all-ones pointer, made by widening -1 to pointer width, is distinct from a null handle.
// Being inline const, it is one object shared by every including file.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

union LARGE_INTEGER {
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
