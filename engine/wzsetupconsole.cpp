/*
 * Sends the engine's log lines to the window as WriteLogSignal, or to standard output as Latin-1
 * text in console mode; destroying the engine releases any root it still holds.
 */
#include "engine/wzsetupconsole.h"

#include <QCoreApplication>

#include <cstdio>

wzSetupConsole::wzSetupConsole() = default;

wzSetupConsole::~wzSetupConsole()
{
    ReleaseRoot();
}

void wzSetupConsole::WriteLogLine(const QString &line, bool windowOnly, bool processEvents)
{
    if (!logToStdout) {
        emit WriteLogSignal(line);
        if (processEvents)
            QCoreApplication::processEvents();
        return;
    }
    // In console mode item lines are left out, so only headings and notices reach standard output.
    if (windowOnly)
        return;
    const QByteArray bytes = line.toLatin1();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
