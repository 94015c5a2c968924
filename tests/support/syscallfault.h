#pragma once

#include <QString>

class QProcessEnvironment;

// Stops the program just before one of its file-changing system calls, by
// the library that tests/syscallfaults builds and the run preloads: the
// process is killed with SIGKILL, or the call fails with the given errno.
// With the call "read" it only pauses (SIGSTOP) just after the matching
// opening of a file to read, until it is continued.
struct SyscallFault
{
    QString call;           // rename, unlink, mkdir, open, write, stamp, sync, any or read; empty: no fault
    QString name;           // a text that a path of the call contains; empty: every call
    int at = 0;             // the 1-based count of the matching call; 0: only counted
    int error = 0;          // 0: the kill
    bool andLater = false;  // every later matching call fails too
    QString tally;          // a file that gets the number of matching calls at exit
    QString pause;          // a FaultPause's FIFO: the call waits there instead of failing

    bool IsNone() const { return call.isEmpty(); }
    void AddTo(QProcessEnvironment &environment) const;
};
