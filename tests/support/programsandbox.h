#pragma once

#include "support/packagebuilder.h"
#include "support/setupprogram.h"

#include <QString>
#include <QTemporaryDir>

// A temporary folder for copies of the built program, their packages and the
// roots they install into. Its paths are resolved ones, as the program sees
// its own.
class ProgramSandbox
{
public:
    ProgramSandbox();

    bool IsValid() const { return m_dir.isValid(); }
    QString Base() const { return m_base; }
    QString Path(const QString &relative) const { return m_base + QLatin1Char('/') + relative; }

    // A copy of the built program in a folder below the base, which runs from
    // the base; null when it could not be copied.
    SetupProgram CopyProgram(const QString &folder) const;

    // A package of `version` in a folder below the base, an update or a fresh
    // installation, for the caller to fill.
    PackageBuilder NewPackage(const QString &folder, bool isUpdate, const QString &version) const;
    // Writes the package and copies the built program beside it; null when
    // either cannot be written.
    SetupProgram ProgramWithPackage(const PackageBuilder &package) const;

private:
    QTemporaryDir m_dir;
    QString m_base;
};
