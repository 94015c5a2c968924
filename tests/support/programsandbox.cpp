#include "support/programsandbox.h"

#include "support/packagebuilder.h"

#include <QFileInfo>

ProgramSandbox::ProgramSandbox()
    : m_base(QFileInfo(m_dir.path()).canonicalFilePath())
{
}

SetupProgram ProgramSandbox::CopyProgram(const QString &folder) const
{
    const QString program = CopySetupProgram(Path(folder));
    return program.isEmpty() ? SetupProgram() : SetupProgram(program, m_base);
}
