/*
 * Starts copies of the setup program with a prepared environment and collects their exit code and
 * output. Run and RunPausedAt both go through Start and then Finish. RunPausedAt also holds the
 * child at a fault pause while a callback acts.
 */
#include "support/setupprogram.h"

#include "support/faultpause.h"

#include <QProcess>

namespace {

constexpr int kRunTimeoutMs = 120000;

RunResult Finish(QProcess &process)
{
    RunResult result;
    // A crash, a timeout or a failed start leaves exitCode at -1; the process is killed and reaped
    // before its output is read.
    if (process.waitForFinished(kRunTimeoutMs) && process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

SetupProgram::SetupProgram(const QString &filePath, const QString &workingFolder)
    : m_filePath(filePath)
    , m_workingFolder(workingFolder)
{
}

void SetupProgram::Start(QProcess &process, const QStringList &arguments, const QString &wzRoot,
                         const SyscallFault &fault) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited WZ_ROOT is always dropped, so only an explicit argument reaches the child.
    environment.remove(QStringLiteral("WZ_ROOT"));
    if (!wzRoot.isEmpty())
        environment.insert(QStringLiteral("WZ_ROOT"), wzRoot);
    fault.AddTo(environment);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_workingFolder);
    process.start(m_filePath, arguments);
}

RunResult SetupProgram::Run(const QStringList &arguments, const QString &wzRoot, const SyscallFault &fault) const
{
    QProcess process;
    Start(process, arguments, wzRoot, fault);
    return Finish(process);
}

RunResult SetupProgram::RunPausedAt(const QStringList &arguments, const QString &wzRoot, SyscallFault fault,
                                    const std::function<void()> &meanwhile, bool *paused) const
{
    FaultPause pause;
    fault.pause = pause.Fifo();
    QProcess process;
    Start(process, arguments, wzRoot, fault);
    *paused = pause.IsValid() && process.waitForStarted() && pause.WaitUntilPaused(process.processId(), kRunTimeoutMs);
    if (*paused) {
        meanwhile();
        pause.Resume();
    }
    return Finish(process);
}

RunResult SetupProgram::RunConsole(const QString &root, const QString &wzRoot) const
{
    return Run(ConsoleArguments(root), wzRoot);
}

QStringList SetupProgram::ConsoleArguments(const QString &root)
{
    return {QStringLiteral("-console"), QStringLiteral("-wzRoot"), root};
}
