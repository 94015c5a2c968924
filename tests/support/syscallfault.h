#pragma once

#include <QString>

class QProcess;
class QProcessEnvironment;

// Stops the program just before one of its file-changing system calls, by
// the library that tests/syscallfaults builds and the run preloads: the
// process is killed with SIGKILL, or the call fails with the given errno, or
// it pauses until the test lets it go ahead.
struct SyscallFault
{
    QString call;           // rename, unlink, mkdir, open, write, stamp or any; empty: no fault
    QString name;           // a text that a path of the call contains; empty: every call
    int at = 0;             // the 1-based count of the matching call; 0: only counted
    int error = 0;          // 0: the kill
    bool andLater = false;  // every later matching call fails too
    QString tally;          // a file that gets the number of matching calls at exit
    // A file: the matching call neither fails nor kills, but waits until the
    // file appears (after making PauseSign()) and then goes ahead.
    QString pause;

    bool IsNone() const { return call.isEmpty(); }
    void AddTo(QProcessEnvironment &environment) const;

    QString PauseSign() const { return pause + QLatin1String(".waiting"); }
    // Until the call made the sign: false when the process ended first or
    // the time ran out. Resume() lets the call go on.
    bool WaitUntilPaused(QProcess &process, int timeoutMs) const;
    bool Resume() const;
};
