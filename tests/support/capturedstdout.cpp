/*
 * Runs an action with file descriptor 1 pointing to a temporary file, then restores the original
 * descriptor and returns what the file holds. stdout is flushed before the redirect and again
 * before the restore, so only the action's own output ends up in the file.
 */
#include "support/capturedstdout.h"

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

QByteArray CapturedStdout(const std::function<void()> &action)
{
    QTemporaryFile capture;
    if (!capture.open())
        return QByteArray("<cannot create capture file>");
    std::fflush(stdout);
    const int savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(capture.handle(), STDOUT_FILENO);
    action();
    std::fflush(stdout);
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);
    capture.seek(0);
    return capture.readAll();
}
