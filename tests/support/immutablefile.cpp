/*
 * Sets the immutable flag with the chattr tool when the guard is built and clears it at
 * destruction, but only when setting it succeeded.
 */
#include "support/immutablefile.h"

#include <QProcess>

namespace {

bool RunChattr(const QString &flag, const QString &path)
{
    // QProcess::execute returns a negative value when chattr cannot start or crashes, so only exit
    // code 0 counts as set.
    return QProcess::execute(QStringLiteral("chattr"), {flag, path}) == 0;
}

} // namespace

ImmutableFile::ImmutableFile(const QString &hostPath)
    : m_path(hostPath)
    , m_set(RunChattr(QStringLiteral("+i"), hostPath))
{
}

ImmutableFile::~ImmutableFile()
{
    if (m_set)
        RunChattr(QStringLiteral("-i"), m_path);
}
