/*
 * Scans a process's output for a line with a given start, with one deadline bounding every wait in
 * the loop.
 */
#include "support/processlines.h"

#include <QDeadlineTimer>
#include <QProcess>

bool WaitForLine(QProcess &process, const QByteArray &beginning, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (process.canReadLine()) {
            if (process.readLine().startsWith(beginning))
                return true;
        }
        // A false from waitForReadyRead covers both a timeout and an exited process.
        if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
}
