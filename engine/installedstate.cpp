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
    rootFolder = WithTrailingBackslash(rootFolder);
    installedVersion.clear();
    lxRootSetting.clear();
    if (!IsInstallation(rootFolder))
        return;
    root = rootFolder;

    // Read as a run reads: a link in the root must not show a file beyond it.
    // A root that cannot be confined (another one is held, it is no folder now,
    // or, as root, its path is not safe) tells nothing; the root held already
    // stays held after the reading.
    if (!ConfineToRoot(rootFolder))
        return;
    QByteArray version;
    if (ReadStateFile(rootFolder + QLatin1String("sub\\version.info"), &version)) {
        const QByteArray firstLine = version.split('\n').constFirst();
        installedVersion = RewriteReleaseCandidate(Utf8UpToFirstNul(firstLine).trimmed());
    }
    QByteArray script;
    if (ReadStateFile(rootFolder + QLatin1String("lx__wzControl.sh"), &script))
        lxRootSetting = LinuxRootSetting(script);
    EndConfinement();
}

// A file that cannot be read tells nothing; one too large for its kind is
// reported, as it was put there on purpose. What the state tells reaches the
// summary and the control scripts, which every account may read, so a file
// that not every account may read tells nothing either.
bool wzSetupConsole::ReadStateFile(const QString &path, QByteArray *content)
{
    if (ReadPublicFile(path, content, kMaxStateFileBytes))
        return true;
    if (GetLastError() == ERROR_FILE_TOO_LARGE)
        WriteNotice(QStringLiteral("The file '%1' is larger than %2 bytes, which no Vantreo release writes, and "
                                   "is not read.")
                        .arg(path)
                        .arg(kMaxStateFileBytes));
    return false;
}
