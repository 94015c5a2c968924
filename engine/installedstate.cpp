#include "engine/wzsetupconsole.h"

#include "engine/rootsetting.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "platform/win32.h"

namespace {

Lookup LookUpName(const QString &path)
{
    const FileFacts facts = FileFactsOf(path);
    if (facts.lookupFailed)
        return Lookup::Failed;
    return facts.exists ? Lookup::Present : Lookup::Absent;
}

// Errors of a root that tells nothing: another root held, no folder there,
// or, as root, a path that is not safe.
bool TellsNothing(DWORD confinementError)
{
    return confinementError == ERROR_BUSY || confinementError == ERROR_CANT_ACCESS_FILE
           || IsAbsenceError(confinementError);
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
    return LookUpInstallation(std::move(rootFolder)) == Lookup::Present;
}

Lookup wzSetupConsole::LookUpInstallation(QString rootFolder, QString *failure)
{
    if (rootFolder.isEmpty())
        return Lookup::Absent;
    rootFolder = WithTrailingBackslash(rootFolder);
    for (const char *name :
         {"sub\\cfg_global\\globalconfig.ini", "sub\\cfg_global\\relink_win.cfg", "bin\\win\\wzClient.exe"}) {
        const QString path = rootFolder + QLatin1String(name);
        const Lookup found = LookUpName(path);
        if (found == Lookup::Failed && failure)
            *failure = LookupFailureText(path);
        if (found != Lookup::Absent)
            return found;
    }
    return Lookup::Absent;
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
    installedStateFailure.clear();
    if (rootFolder.isEmpty())
        return;
    rootFolder = WithTrailingBackslash(rootFolder);
    QString failure;
    const Lookup installation = LookUpInstallation(rootFolder, &failure);
    if (installation == Lookup::Present)
        ReadConfinedState(rootFolder, &failure);
    // A fresh installation killed after it emptied the root is taken up again there.
    else if (installation == Lookup::Absent && HasOwnKeptRootSetting(rootFolder, &failure))
        root = rootFolder;
    if (!failure.isEmpty()) {
        installedVersion.clear();
        lxRootSetting.clear();
        installedVersionSource = wzTextSource();
        lxRootSettingSource = wzTextSource();
        installedStateFailure =
            QLatin1String("Unable to read the installed state of '") + rootFolder + QLatin1String("' !\n") + failure;
    }
}

void wzSetupConsole::ReadConfinedState(const QString &rootFolder, QString *failure)
{
    root = rootFolder;
    // Read as a run reads: a link in the root must not show a file beyond it.
    // A root that cannot be confined (another one is held, it is no folder now,
    // or, as root, its path is not safe) tells nothing; the root held already
    // stays held after the reading.
    if (!ConfineToRoot(rootFolder)) {
        if (!TellsNothing(GetLastError()))
            *failure = QLatin1String("Unable to open '") + rootFolder + QLatin1String("' !\n")
                       + GetErrorTextW(kLastErrorCode).ToQString();
        return;
    }
    const QString versionFile = rootFolder + QLatin1String("sub\\version.info");
    QByteArray version;
    ReadFacts versionFacts;
    if (ReadStateFile(versionFile, &version, &versionFacts, failure)) {
        const QByteArray firstLine = version.split('\n').constFirst();
        installedVersion = RewriteReleaseCandidate(Utf8UpToFirstNul(firstLine).trimmed());
        installedVersionSource = {versionFile, versionFacts.readers};
    }
    const QString scriptFile = rootFolder + QLatin1String("lx__wzControl.sh");
    QByteArray script;
    ReadFacts scriptFacts;
    if (failure->isEmpty() && ReadStateFile(scriptFile, &script, &scriptFacts, failure))
        lxRootSetting = CarriedRootSetting(script, scriptFile, scriptFacts.readers, &lxRootSettingSource);
    EndConfinement();
}

// A file that is not there tells nothing; one too large for its kind is
// reported, as it was put there on purpose. A file that fails to be read for
// any other reason gives its failure in *failure: taken for absent, it would
// lose the state for good.
bool wzSetupConsole::ReadStateFile(const QString &path, QByteArray *content, ReadFacts *facts, QString *failure)
{
    if (ReadFileWithFacts(path, content, kMaxStateFileBytes, facts))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_TOO_LARGE)
        WriteNotice(QStringLiteral("The file '%1' is larger than %2 bytes, which no Vantreo release writes, and "
                                   "is not read.")
                        .arg(path)
                        .arg(kMaxStateFileBytes));
    // A name too long for the program to write was never written by it.
    else if (!IsAbsenceError(error) && error != ERROR_FILENAME_EXCED_RANGE)
        *failure = QLatin1String("Unable to read '") + path + QLatin1String("' !\n")
                   + GetErrorTextW(kLastErrorCode).ToQString();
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
