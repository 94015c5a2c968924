#pragma once

#include <QByteArray>

class QProcess;

// Reads the process's current read channel line by line until a line that
// begins with `beginning`; false when the process ends or the time runs out
// first. A test waits for such a sign instead of sleeping.
bool WaitForLine(QProcess &process, const QByteArray &beginning, int timeoutMs);
