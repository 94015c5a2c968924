/*
 * Turns a SyscallFault into environment variables for the preload library; a fault with no call
 * adds nothing and leaves the environment as it is.
 */
#include "support/syscallfault.h"

#include <QProcessEnvironment>

void SyscallFault::AddTo(QProcessEnvironment &environment) const
{
    if (IsNone())
        return;
    // The library path comes from this test process's WZ_SYSCALL_FAULTS variable and replaces any
    // LD_PRELOAD already in the environment.
    environment.insert(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("WZ_SYSCALL_FAULTS"));
    // The sanitizers' run-time library would insist on coming first.
    QString sanitizerOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Appends to existing sanitizer options with a colon separator rather than overwriting them.
    if (!sanitizerOptions.isEmpty())
        sanitizerOptions += QLatin1Char(':');
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizerOptions + QLatin1String("verify_asan_link_order=0"));
    environment.insert(QStringLiteral("WZ_FAULT_CALL"), call);
    environment.insert(QStringLiteral("WZ_FAULT_NAME"), name);
    environment.insert(QStringLiteral("WZ_FAULT_AT"), QString::number(at));
    if (error != 0)
        environment.insert(QStringLiteral("WZ_FAULT_ERRNO"), QString::number(error));
    // Flags are added only when set, because the library treats the mere presence of these
    // variables as on.
    if (andLater)
        environment.insert(QStringLiteral("WZ_FAULT_AND_LATER"), QStringLiteral("1"));
    if (report)
        environment.insert(QStringLiteral("WZ_FAULT_REPORT"), QStringLiteral("1"));
    if (!tally.isEmpty())
        environment.insert(QStringLiteral("WZ_FAULT_TALLY"), tally);
    if (!pause.isEmpty())
        environment.insert(QStringLiteral("WZ_FAULT_PAUSE"), pause);
}
