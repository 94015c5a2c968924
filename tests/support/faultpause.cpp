#include "support/faultpause.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

FaultPause::FaultPause()
    : m_fifo(m_dir.path() + QLatin1String("/pause"))
{
    const QByteArray fifo = QFile::encodeName(m_fifo);
    if (m_dir.isValid() && ::mkfifo(fifo.constData(), 0600) == 0)
        m_listener = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

FaultPause::~FaultPause()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

// A FIFO opened without waiting shows no end before its first writer came and
// went, so the poll waits for the program's byte, or for its end.
bool FaultPause::WaitUntilPaused(qint64 pid, int timeoutMs)
{
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    pollfd waiting[] = {{m_listener, POLLIN, 0}, {process, POLLIN, 0}};
    char byte = 0;
    m_paused = m_listener >= 0 && process >= 0 && ::poll(waiting, 2, timeoutMs) > 0
               && (waiting[0].revents & POLLIN) && ::read(m_listener, &byte, 1) == 1;
    if (process >= 0)
        ::close(process);
    return m_paused;
}

// The program opens the FIFO to read once nobody else holds it open that way,
// and goes on at the end of what it reads. A program that never paused is
// not waited for.
void FaultPause::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    ::close(m_listener);
    m_listener = -1;
    const int fd = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}
