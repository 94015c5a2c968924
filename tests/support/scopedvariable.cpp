/*
 * Saves, overrides and restores one environment variable, keeping unset apart from set-to-empty so
 * the destructor restores the exact earlier state.
 */
#include "support/scopedvariable.h"

#include <QtGlobal>

ScopedVariable::ScopedVariable(const char *name, const QByteArray &value)
    : m_name(name)
    , m_wasSet(qEnvironmentVariableIsSet(name))
    , m_previous(qgetenv(name))
{
    qputenv(name, value);
}

ScopedVariable::~ScopedVariable()
{
    if (m_wasSet)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}
