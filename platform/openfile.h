#pragma once

// Inside the layer: the object behind a handle of CreateFileW, and the
// queries and stamps that go through it.

#include "platform/filedescriptor.h"
#include "platform/handletable.h"
#include "platform/win32types.h"

#include <QByteArray>

#include <ctime>
#include <mutex>
#include <sys/stat.h>

// What CreateFileW gives out. A handle with read or write access holds the
// file open. One without only queries and stamps the file: it names the file
// by its path. A handle that only queries or reads keeps what the host
// reported at opening, so that reading times and size costs no call of its
// own; a stamp makes it ask again. While such a handle is open Windows lets
// nobody rename or delete the file unless it shares deletion, which the
// program's handles do not.
struct OpenFile
{
    int fd = -1;
    DWORD access = 0;
    QByteArray hostPath;
    // Below the root a handle that only queries and stamps holds the file it
    // looked at (O_PATH), and stamps that file.
    FileDescriptor queried;
    std::mutex mutex;
    bool stateKnown = false;
    struct statx state {};
};

extern HandleTable<OpenFile> openFiles;

// 0 or the errno of the failure.
int QueryFile(OpenFile &file, struct statx *info);

// 0, the errno of the failure, or -1 with the last error set.
int StampFile(OpenFile &file, const timespec times[2]);
