#pragma once

#include <QString>
#include <QTemporaryDir>

// Holds a program at one of its system calls while the test acts, instead of
// hoping that the program is still at that point when the test gets there:
//
//     FaultPause pause;
//     SyscallFault fault;
//     fault.call = QStringLiteral("unlink");
//     fault.at = 1;
//     fault.pause = pause.Fifo();
//     program.Start(process, arguments, root, fault);
//     QVERIFY(pause.WaitUntilPaused(process.processId(), timeoutMs));
//     ... the program waits before its first unlink ...
//     pause.Resume();
//
// The call happens once the program goes on. Create it before the program starts.
class FaultPause
{
public:
    FaultPause();
    ~FaultPause();
    FaultPause(const FaultPause &) = delete;
    FaultPause &operator=(const FaultPause &) = delete;

    bool IsValid() const { return m_listener >= 0; }
    QString Fifo() const { return m_fifo; }
    // True once the program of that process id waits at its call; false when
    // it ends or the time runs out first.
    bool WaitUntilPaused(qint64 pid, int timeoutMs);
    // Lets the program that WaitUntilPaused saw waiting go on.
    void Resume();

private:
    QTemporaryDir m_dir;
    QString m_fifo;
    int m_listener = -1;  // the FIFO open to read, so that the program's writing open returns
    bool m_paused = false;
};
