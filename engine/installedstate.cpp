#include "engine/wzsetupconsole.h"

#include "engine/rootsetting.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "platform/win32.h"

namespace {

bool NameExists(const QString &path)
{
    return FileFactsOf(path).exists;
}

// Splits off the run of decimal digits at the end of text.
void SplitTrailingDigits(const QString &text, QString *prefix, QString *digits)
{
    int start = text.size();
    while (start > 0 && text.at(start - 1).isDigit() && text.at(start - 1).unicode() < 128)
        --start;
    *prefix = text.left(start);
    *digits = text.mid(start);
}

// A release candidate "9.1.05rc" is shown as the release it follows, with the
// candidate named behind it: "9.1.04  [9.1.05 Release Candidate]".
QString RewriteReleaseCandidate(const QString &version)
{
    if (!version.endsWith(QLatin1String("rc"), Qt::CaseInsensitive))
        return version;
    const QString candidate = version.chopped(2);
    QString prefix;
    QString digits;
    SplitTrailingDigits(candidate, &prefix, &digits);
    bool ok = false;
    const int number = digits.toInt(&ok, 10);
    if (!ok)
        return version;

    QString base;
    if (number >= 1) {
        base = prefix + QStringLiteral("%1").arg(number - 1, 2, 10, QLatin1Char('0'));
    } else {
        if (!prefix.endsWith(QLatin1Char('.')))
            return version;
        QString majorPrefix;
        QString minorDigits;
        SplitTrailingDigits(prefix.chopped(1), &majorPrefix, &minorDigits);
        const int minor = minorDigits.toInt(&ok, 10);
        if (!ok || minor == 0)
            return version;
        base = majorPrefix + QStringLiteral("%1.xx").arg(minor - 1);
    }
    return QStringLiteral("%1  [%2 Release Candidate]").arg(base, candidate);
}

} // namespace

bool wzSetupConsole::IsInstallation(QString rootFolder)
{
    if (rootFolder.isEmpty())
        return false;
    rootFolder = WithTrailingBackslash(rootFolder);
    return NameExists(rootFolder + QLatin1String("sub\\cfg_global\\globalconfig.ini"))
           || NameExists(rootFolder + QLatin1String("sub\\cfg_global\\relink_win.cfg"))
           || NameExists(rootFolder + QLatin1String("bin\\win\\wzClient.exe"));
}

bool IsInstallationRoot(const QString &rootFolder)
{
    if (rootFolder.isEmpty())
        return false;
    const QString releaseRoot = QString(rootFolder).replace(QLatin1String("_debug"), QLatin1String("_release"));
    return FileExists(rootFolder + QLatin1String("sub\\cfg_global\\globalconfig.ini"))
           || FolderExists(rootFolder + QLatin1String("sub\\cfg_global\\"))
           || FileExists(rootFolder + QLatin1String("bin\\win64\\wzClientconsole.exe"))
           || FileExists(rootFolder + QLatin1String("bin\\win64\\wzServerconsole.exe"))
           || FileExists(rootFolder + QLatin1String("bin\\win64\\wzControl.exe"))
           || FileExists(rootFolder + QLatin1String("sub\\cfg_global\\relink_win.cfg"))
           || FileExists(releaseRoot + QLatin1String("sub\\cfg_global\\relink_win.cfg"));
}

void wzSetupConsole::ReadInstalledState(QString rootFolder)
{
    installedVersion.clear();
    lxRootSetting.clear();
    installedVersionSource = wzTextSource();
    lxRootSettingSource = wzTextSource();
    if (rootFolder.isEmpty())
        return;
    rootFolder = WithTrailingBackslash(rootFolder);
    if (!IsInstallation(rootFolder)) {
        // A fresh installation killed after it emptied the root is taken up again there.
        if (HasOwnKeptRootSetting(rootFolder))
            root = rootFolder;
        return;
    }
    root = rootFolder;

    // Read as a run reads: a link in the root must not show a file beyond it.
    // A root that cannot be confined (another one is held, it is no folder now,
    // or, as root, its path is not safe) tells nothing; the root held already
    // stays held after the reading.
    if (!ConfineToRoot(rootFolder))
        return;
    const QString versionFile = rootFolder + QLatin1String("sub\\version.info");
    QByteArray version;
    ReadFacts versionFacts;
    if (ReadStateFile(versionFile, &version, &versionFacts)) {
        const QByteArray firstLine = version.split('\n').constFirst();
        installedVersion = RewriteReleaseCandidate(Utf8UpToFirstNul(firstLine).trimmed());
        installedVersionSource = {versionFile, versionFacts.readers};
    }
    const QString scriptFile = rootFolder + QLatin1String("lx__wzControl.sh");
    QByteArray script;
    ReadFacts scriptFacts;
    if (ReadStateFile(scriptFile, &script, &scriptFacts))
        lxRootSetting = CarriedRootSetting(script, scriptFile, scriptFacts.readers, &lxRootSettingSource);
    EndConfinement();
}

// A file that cannot be read tells nothing; one too large for its kind is
// reported, as it was put there on purpose.
bool wzSetupConsole::ReadStateFile(const QString &path, QByteArray *content, ReadFacts *facts)
{
    if (ReadFileWithFacts(path, content, kMaxStateFileBytes, facts))
        return true;
    if (GetLastError() == ERROR_FILE_TOO_LARGE)
        WriteNotice(QStringLiteral("The file '%1' is larger than %2 bytes, which no Vantreo release writes, and "
                                   "is not read.")
                        .arg(path)
                        .arg(kMaxStateFileBytes));
    return false;
}

QString wzSetupConsole::CarriedRootSetting(const QByteArray &script, const QString &file, FileReaders readers,
                                           wzTextSource *source)
{
    const QString setting = LinuxRootSetting(script);
    if (setting.isEmpty())
        return QString();
    if (!IsPlainRootSetting(setting)) {
        WriteNotice(ShellActiveSettingNotice(file));
        return QString();
    }
    *source = {file, readers};
    return setting;
}
