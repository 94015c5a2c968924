#pragma once

#include "engine/wzsetupconsole.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// An installation root and a package folder beside it in a temporary folder,
// with the engine pointed at both and its log lines collected in `lines`.
// Tests set the engine's other settings as Init and the front end would.
class EngineFixture
{
public:
    explicit EngineFixture(const QString &rootName = QStringLiteral("root"));

    // Host paths ending in '/'.
    QString root() const;
    QString packageFiles() const;

    // The whole run, with the lines of this run only.
    bool Run();

    QTemporaryDir dir;
    std::unique_ptr<wzSetupConsole> engine;
    QStringList lines;

private:
    QString m_rootName;
};
