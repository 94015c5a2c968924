/*
 * Checks an open file's type, owner, link count and write bits with fstat, reached either from a
 * descriptor or from the descriptor that a handle holds.
 */
#include "platform/ownfile.h"

#include "platform/openfile.h"

#include <sys/stat.h>
#include <unistd.h>

bool IsOwnPrivateFile(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1
           && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsOwnPrivateFile(HANDLE file)
{
    const OpenFile *openFile = openFiles.Find(file);
    return openFile && openFile->fd >= 0 && IsOwnPrivateFile(openFile->fd);
}
