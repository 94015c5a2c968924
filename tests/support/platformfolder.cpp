/*
 * Builds the fixture folder behind PlatformFolder and maps its entries to Windows-form paths;
 * MakeFolder must run before any path call, since those use m_dir.
 */
#include "support/platformfolder.h"

#include "support/packagebuilder.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>

bool PlatformFolder::MakeFolder()
{
    // Replacing the pointer deletes the previous temporary folder and its contents.
    m_dir.reset(new QTemporaryDir);
    return m_dir->isValid() && WriteTestFile(hostPath(QStringLiteral("file.txt")), "content")
           && WriteTestFile(hostPath(QStringLiteral("readonly.txt")), "kept")
           && QFile::setPermissions(hostPath(QStringLiteral("readonly.txt")), QFile::ReadOwner | QFile::ReadGroup)
           && QDir().mkpath(hostPath(QStringLiteral("folder")));
}

QString PlatformFolder::windowsPath(const QString &name) const
{
    return WindowsPath(hostPath(name));
}
