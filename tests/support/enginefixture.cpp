/*
 * Builds the root and package/files folders inside a temporary folder and points the engine at
 * them. It also turns off stdout logging and appends each WriteLogSignal line to `lines`. Run
 * clears `lines` before calling RunUpdate, so they hold one run only.
 */
#include "support/enginefixture.h"

#include <QDir>

EngineFixture::EngineFixture(const QString &rootName)
    : engine(new wzSetupConsole)
    , m_rootName(rootName)
{
    QDir().mkpath(root());
    QDir().mkpath(packageFiles());
    engine->root = root();
    engine->packageFolder = dir.path() + QLatin1String("/package/");
    engine->logToStdout = false;
    QObject::connect(engine.get(), &wzSetupConsole::WriteLogSignal, [this](const QString &line) { lines << line; });
}

QString EngineFixture::root() const
{
    return dir.path() + QLatin1Char('/') + m_rootName + QLatin1Char('/');
}

QString EngineFixture::packageFiles() const
{
    return dir.path() + QLatin1String("/package/files/");
}

bool EngineFixture::Run()
{
    lines.clear();
    return engine->RunUpdate();
}
