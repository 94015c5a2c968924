#pragma once

#include <QString>

class QProcessEnvironment;

// Stops the program just before one of its file system calls, by the library
// that tests/syscallfaults builds and the run preloads: the process is killed
// with SIGKILL, the call fails with the given errno, or it waits at a pause.
struct SyscallFault
{
    // rename, unlink, mkdir, open, write, stamp, sync or any (of these), lookup,
    // read, list or close; several separated by commas; empty: no fault
    QString call;
    QString name;           // a text that a path of the call contains; empty: every call
    int at = 0;             // the 1-based count of the matching call; 0: only counted
    int error = 0;          // 0: the kill
    bool andLater = false;  // every later matching call fails too
    QString tally;          // a file that gets the number of matching calls at exit
    QString pause;          // a FaultPause's FIFO: the call waits there instead of failing
    bool report = false;    // a call that fails is named on standard error

    bool IsNone() const { return call.isEmpty(); }
    void AddTo(QProcessEnvironment &environment) const;
};
