#include "engine/wzsetupconsole.h"

#include "engine/rootsetting.h"
#include "foundation/cleanfolder.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"

QString wzSetupConsole::FreshRootSetting(const QString &rootFolder)
{
    if (!lxRootSetting.isEmpty())
        return lxRootSetting;
    QByteArray kept;
    return ReadStateFile(rootFolder + kKeptRootSettingName, &kept) ? LinuxRootSetting(kept) : QString();
}

bool wzSetupConsole::EmptyFreshRoot(const QString &rootFolder, QString *failure)
{
    const QString keeper = rootFolder + kKeptRootSettingName;
    const QString setting = FreshRootSetting(rootFolder);
    if (!setting.isEmpty() && !WriteFileSafely(keeper, LinuxRootSettingLine(setting))) {
        *failure = QStringLiteral("Unable to keep the Linux root setting in '") + keeper + QStringLiteral("' !\n")
                   + GetErrorTextW(kLastErrorCode).ToQString() + QStringLiteral("\nNothing has been deleted.\n");
        return false;
    }
    EmptyFolderExcept(rootFolder, kKeptRootSettingName);
    return true;
}

void wzSetupConsole::ForgetKeptRootSetting(const QString &rootDir)
{
    RemoveFile(rootDir + kKeptRootSettingName);
}
