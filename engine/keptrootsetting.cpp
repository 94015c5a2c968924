#include "engine/wzsetupconsole.h"

#include "engine/rootsetting.h"
#include "foundation/cleanfolder.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"
#include "platform/win32.h"

namespace {

// The root's control script, whose rights the kept setting takes.
const QLatin1String kLinuxScriptName("lx__wzControl.sh");

} // namespace

// A folder or nothing at the keeper's name keeps no setting.
bool wzSetupConsole::ReadKeptRootSetting(const QString &keeper, QByteArray *kept, ReadFacts *facts, QString *failure)
{
    const Lookup found = LookUpFile(keeper);
    if (found == Lookup::Failed)
        *failure = LookupFailureText(keeper);
    return found == Lookup::Present && ReadStateFile(keeper, kept, facts, failure);
}

bool wzSetupConsole::HasOwnKeptRootSetting(const QString &rootFolder, QString *failure)
{
    if (!ConfineToRoot(rootFolder))
        return false;
    QByteArray kept;
    ReadFacts facts;
    const bool own = ReadKeptRootSetting(rootFolder + kKeptRootSettingName, &kept, &facts, failure) && facts.ownPrivate;
    EndConfinement();
    return own;
}

bool wzSetupConsole::FreshRootSetting(const QString &rootFolder, QString *setting, wzTextSource *source,
                                      QString *failure)
{
    *setting = lxRootSetting;
    *source = lxRootSettingSource;
    *failure = installedStateFailure;
    if (!failure->isEmpty() || !setting->isEmpty())
        return failure->isEmpty();
    const QString keeper = rootFolder + kKeptRootSettingName;
    QByteArray kept;
    ReadFacts facts;
    if (!ReadKeptRootSetting(keeper, &kept, &facts, failure))
        return failure->isEmpty();
    // Another account may put a file at the keeper's name in a root it may write.
    if (!facts.ownPrivate) {
        WriteNotice(QLatin1String("The kept Linux root setting '") + keeper
                    + QLatin1String("' is not used: it is no file of this setup's own (another account owns it, it "
                                    "has further names, or other accounts may write it)."));
        return true;
    }
    *setting = CarriedRootSetting(kept, keeper, facts.readers, source);
    return true;
}

// The keeper takes the rights of the root's control script; a setting that
// it would show to more accounts than its own file did is not kept.
bool wzSetupConsole::KeepRootSetting(const QString &rootFolder, const QString &setting, const wzTextSource &source,
                                     bool *kept)
{
    const QString keeper = rootFolder + kKeptRootSettingName;
    // What another account may have left at the name is not read.
    const Rewriting keepSetting = [&](const QByteArray &, FileReaders newReaders, QByteArray *newContent) {
        *kept = !LetsMoreRead(newReaders, source.readers);
        *newContent = LinuxRootSettingLine(setting);
        return *kept;
    };
    // A later run takes it only as a file that no other account may have written.
    if (!RewriteFileSafely(keeper, rootFolder + kLinuxScriptName, kContentNotRead, keepSetting, OtherWriters::None))
        return false;
    if (!*kept)
        WriteNotice(QLatin1String("The Linux root setting from '") + source.file + QLatin1String("' is not kept in '")
                    + keeper + QLatin1String("': more accounts could read it there than may read that file."));
    return true;
}

bool wzSetupConsole::EmptyFreshRoot(const QString &rootFolder, QString *failure)
{
    QString setting;
    wzTextSource source;
    if (!FreshRootSetting(rootFolder, &setting, &source, failure)) {
        *failure += QStringLiteral("\nNothing has been deleted.\n");
        return false;
    }
    bool kept = false;
    if (!setting.isEmpty() && !KeepRootSetting(rootFolder, setting, source, &kept)) {
        *failure = QStringLiteral("Unable to keep the Linux root setting in '") + rootFolder + kKeptRootSettingName
                   + QStringLiteral("' !\n") + GetErrorTextW(kLastErrorCode).ToQString()
                   + QStringLiteral("\nNothing has been deleted.\n");
        return false;
    }
    // Whatever else is at the keeper's name goes with the rest.
    const QString leftOver = EmptyFolderExcept(rootFolder, kept ? QString(kKeptRootSettingName) : QString());
    if (leftOver.isEmpty())
        return true;
    *failure = QStringLiteral("Unable to empty the folder '") + rootFolder + QStringLiteral("' !\n") + leftOver
               + QLatin1Char('\n');
    return false;
}

bool wzSetupConsole::ForgetKeptRootSetting(const QString &rootDir)
{
    const QString keeper = rootDir + kKeptRootSettingName;
    const QString error = RemoveFile(keeper);
    if (error.isEmpty())
        return true;
    errorText =
        QLatin1String("Unable to remove the kept Linux root setting '") + keeper + QLatin1String("' !\n") + error;
    return false;
}
