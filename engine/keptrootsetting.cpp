#include "engine/wzsetupconsole.h"

#include "engine/rootsetting.h"
#include "foundation/cleanfolder.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"

bool wzSetupConsole::FreshRootSetting(const QString &rootFolder, QString *setting, QString *failure)
{
    *setting = lxRootSetting;
    *failure = installedStateFailure;
    if (!failure->isEmpty() || !setting->isEmpty())
        return failure->isEmpty();
    QByteArray kept;
    if (ReadStateFile(rootFolder + kKeptRootSettingName, &kept, failure))
        *setting = LinuxRootSetting(kept);
    return failure->isEmpty();
}

bool wzSetupConsole::EmptyFreshRoot(const QString &rootFolder, QString *failure)
{
    const QString keeper = rootFolder + kKeptRootSettingName;
    QString setting;
    if (!FreshRootSetting(rootFolder, &setting, failure)) {
        *failure += QStringLiteral("\nNothing has been deleted.\n");
        return false;
    }
    if (!setting.isEmpty() && !WriteFileSafely(keeper, LinuxRootSettingLine(setting))) {
        *failure = QStringLiteral("Unable to keep the Linux root setting in '") + keeper + QStringLiteral("' !\n")
                   + GetErrorTextW(kLastErrorCode).ToQString() + QStringLiteral("\nNothing has been deleted.\n");
        return false;
    }
    const QString leftOver = EmptyFolderExcept(rootFolder, kKeptRootSettingName);
    if (leftOver.isEmpty())
        return true;
    *failure = QStringLiteral("Unable to empty the folder '") + rootFolder + QStringLiteral("' !\n") + leftOver
               + QLatin1Char('\n');
    return false;
}

void wzSetupConsole::ForgetKeptRootSetting(const QString &rootDir)
{
    RemoveFile(rootDir + kKeptRootSettingName);
}
