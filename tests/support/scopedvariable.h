#pragma once

#include <QByteArray>

// Sets an environment variable of this process, for the programs it starts
// meanwhile, and gives it back its value (or unsets it) at the end of the scope.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};
