#pragma once

#include "support/syscallfault.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// How a run of the program ended.
struct RunResult
{
    int exitCode = -1; // stays -1 when the program did not end normally
    QByteArray out;
    QByteArray err;
};

// A copy of the built wzSetup program. It finds its package from its own
// path, so it runs from another working folder, and without the caller's
// WZ_ROOT unless a run sets one.
class SetupProgram
{
public:
    SetupProgram() = default;
    SetupProgram(const QString &filePath, const QString &workingFolder);

    bool IsNull() const { return m_filePath.isEmpty(); }

    void Start(QProcess &process, const QStringList &arguments, const QString &wzRoot = QString(),
               const SyscallFault &fault = SyscallFault()) const;
    // Waits up to two minutes; a run that takes longer is killed.
    RunResult Run(const QStringList &arguments, const QString &wzRoot = QString(),
                  const SyscallFault &fault = SyscallFault()) const;
    RunResult RunConsole(const QString &root, const QString &wzRoot = QString()) const;
    // A run held at the fault's call (its kind, name and count; the call
    // then happens) while `meanwhile` acts, and then to its end; *paused is
    // false when the run ended without reaching that call.
    RunResult RunPausedAt(const QStringList &arguments, const QString &wzRoot, SyscallFault fault,
                          const std::function<void()> &meanwhile, bool *paused) const;

    // A console installation or update into the root.
    static QStringList ConsoleArguments(const QString &root);

private:
    QString m_filePath;
    QString m_workingFolder;
};
