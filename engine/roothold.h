#pragma once

#include "engine/wzsetupconsole.h"

#include <QString>

// A hold on a run's root (wzSetupConsole::HoldRoot) for one scope: released
// at the scope's end, unless the engine held the root already when it was
// taken, as RunUpdate finds it inside a front end's hold.
class wzRootHold
{
public:
    explicit wzRootHold(wzSetupConsole &engine) : m_engine(engine) {}
    ~wzRootHold()
    {
        if (m_taken)
            m_engine.ReleaseRoot();
    }
    wzRootHold(const wzRootHold &) = delete;
    wzRootHold &operator=(const wzRootHold &) = delete;

    // False with the refusal in *refusal (see HoldRoot).
    bool Take(const QString &rootFolder, QString *refusal)
    {
        const bool heldBefore = m_engine.HoldsRoot();
        if (!m_engine.HoldRoot(rootFolder, refusal))
            return false;
        m_taken = !heldBefore;
        return true;
    }

private:
    wzSetupConsole &m_engine;
    bool m_taken = false;
};
