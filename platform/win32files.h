#pragma once

#include "platform/win32types.h"
#include "platform/win32security.h"

#include <cstdint>

// File attributes, deletion, copying, folders, handles, times and sizes. A path
// "file:stream" names the alternate data stream "stream" of "file".

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x00000100;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;

struct SECURITY_ATTRIBUTES;

DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
BOOL DeleteFileW(LPCWSTR fileName);
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
BOOL CreateDirectoryW(LPCWSTR pathName, SECURITY_ATTRIBUTES *securityAttributes);
BOOL RemoveDirectoryW(LPCWSTR pathName);
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
BOOL ReplaceFileW(LPCWSTR replacedFileName, LPCWSTR replacementFileName, LPCWSTR backupFileName, DWORD replaceFlags,
                  LPVOID exclude, LPVOID reserved);

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES *securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL GetFileTime(HANDLE file, FILETIME *creationTime, FILETIME *lastAccessTime,
                 FILETIME *lastWriteTime);
BOOL SetFileTime(HANDLE file, const FILETIME *creationTime, const FILETIME *lastAccessTime,
                 const FILETIME *lastWriteTime);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER *fileSize);
BOOL CloseHandle(HANDLE object);

// The run-time library's descriptor for a handle of CreateFileW with read or
// write access, for stdio and Qt's file classes; it takes the handle over
// (close the descriptor, not the handle). The flags are not used: the handle's
// access decides. -1 for any other handle.
constexpr int _O_RDONLY = 0x0000;
constexpr int _O_APPEND = 0x0008;
int _open_osfhandle(std::intptr_t osfhandle, int flags);

// Reading and closing such a descriptor directly; -1 with errno set.
int _read(int fd, void *buffer, unsigned int count);
int _close(int fd);
// Moving its position (SEEK_SET, SEEK_CUR, SEEK_END): the new position, or -1
// with errno set.
std::int64_t _lseeki64(int fd, std::int64_t offset, int origin);

// Flushing such a descriptor's file to the disk, so that it survives a power
// loss; -1 with errno set.
int _commit(int fd);

// Stamping such a descriptor's file with a last-access and a last-write time
// (seconds since 1970); -1 with errno set.
struct _utimbuf
{
    std::int64_t actime;
    std::int64_t modtime;
};
int _futime(int fd, struct _utimbuf *fileTime);
