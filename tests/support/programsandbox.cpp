/*
 * Resolves the sandbox base once and builds program copies and packages in folders relative to it.
 */
#include "support/programsandbox.h"

#include <QDir>
#include <QFileInfo>

// canonicalFilePath resolves symbolic links in the temporary path, so paths compare equal to the
// ones the program reports; it is empty if the folder was not made.
ProgramSandbox::ProgramSandbox()
    : m_base(QFileInfo(m_dir.path()).canonicalFilePath())
{
}

SetupProgram ProgramSandbox::CopyProgram(const QString &folder) const
{
    const QString program = CopySetupProgram(Path(folder));
    return program.isEmpty() ? SetupProgram() : SetupProgram(program, m_base);
}

PackageBuilder ProgramSandbox::NewPackage(const QString &folder, bool isUpdate, const QString &version) const
{
    PackageBuilder package(Path(folder));
    package.SetKey(QStringLiteral("Update"), isUpdate ? QStringLiteral("1") : QStringLiteral("0"));
    package.SetKey(QStringLiteral("thisVersion"), version);
    return package;
}

SetupProgram ProgramSandbox::ProgramWithPackage(const PackageBuilder &package) const
{
    return package.Write() ? CopyProgram(QDir(m_base).relativeFilePath(package.folder())) : SetupProgram();
}
