#include "engine/wzsetupconsole.h"

#include "engine/rootsetting.h"

#include "foundation/diriterator.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "foundation/systemcalls.h"

namespace {

// Empty root settings of the control scripts; the root goes before the closing quote.
const char *const kBatchPlaceholders[] = {"set \"WZ_ROOT=\"", "set \"WZ_ROOT_INSTALLER=\""};
const char *const kShellPlaceholders[] = {"setenv WZ_ROOT \"\"", "setenv WZ_ROOT_INSTALLER \"\""};

const QLatin1String kZoneStream(":Zone.Identifier");
// The stream's full name, which never names a file that is called like it.
const QLatin1String kZoneStreamPath(":Zone.Identifier:$DATA");

template <std::size_t N>
QByteArray FilledPlaceholders(QByteArray bytes, const char *const (&placeholders)[N], const QByteArray &root)
{
    for (const char *placeholder : placeholders) {
        const QByteArray empty(placeholder);
        bytes.replace(empty, QByteArray(empty).insert(empty.size() - 1, root));
    }
    return bytes;
}

template <std::size_t N>
bool HasPlaceholder(const QByteArray &bytes, const char *const (&placeholders)[N])
{
    for (const char *placeholder : placeholders) {
        if (bytes.contains(placeholder))
            return true;
    }
    return false;
}

// Works on the raw bytes, so line ends and encoding stay as they are.
QByteArray WithRootSettings(const wzRunValues &run, const QString &path, const QByteArray &script,
                            const QByteArray &lxRootText)
{
    if (path.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive))
        return FilledPlaceholders(script, kBatchPlaceholders, run.winRootText.toLatin1());
    return FilledPlaceholders(script, kShellPlaceholders, lxRootText);
}

QLatin1String RestartCommand(bool restartClients, bool restartServer)
{
    if (restartClients && restartServer)
        return QLatin1String("RestartServerAndClients");
    return QLatin1String(restartClients ? "RestartClients" : "RestartServer");
}

// The farm's server reads this file; its lines end in CR LF. Returns an error
// text, empty on success.
QString WriteRestartCommandFile(const QString &path, QLatin1String command)
{
    const QByteArray content = QByteArray(command.data(), command.size()) + "\r\n\r\n";
    return WriteFileSafely(path, content) ? QString() : GetErrorTextW(kLastErrorCode).ToQString();
}

// The filled script takes the rights of rightsFrom (the copy's when there is
// none); a setting that would show to more accounts there than may read the
// file it came from is either tried again (*tooWide) or left out with a notice.
Rewriting RootSettingsFill(const wzRunValues &run, const QString &path, bool mayTryAgain, bool *tooWide,
                           QString *notice)
{
    return [&run, path, mayTryAgain, tooWide, notice](const QByteArray &script, FileReaders newReaders,
                                                      QByteArray *filled) {
        QByteArray lxRootText = run.lxRootText.toLatin1();
        if (!lxRootText.isEmpty() && HasPlaceholder(script, kShellPlaceholders)
            && LetsMoreRead(newReaders, run.lxRootSource.readers)) {
            if (mayTryAgain) {
                *tooWide = true;
                return false;
            }
            lxRootText.clear();
            *notice = QLatin1String("The Linux root setting from '") + run.lxRootSource.file
                      + QLatin1String("' is left out of '") + run.rootDir + path
                      + QLatin1String("': more accounts may read that script than may read the file the setting "
                                      "came from.");
        }
        *filled = WithRootSettings(run, path, script, lxRootText);
        return *filled != script;
    };
}

} // namespace

bool HasRootSettings(const QString &path)
{
    return !path.contains(QLatin1Char('\\'))
           && (path.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive)
               || path.endsWith(QLatin1String(".sh"), Qt::CaseInsensitive));
}

// The new script takes the installed script's rights, or else the copy's;
// where the copy's would show the setting to more accounts than may read the
// file it came from, the kept setting's, which took that file's rights.
QString FillRootSettings(const wzRunValues &run, const QString &path, const QString &file, QString *notice)
{
    bool tooWide = false;
    bool filled = RewriteFileSafely(file, run.rootDir + path, kMaxStateFileBytes,
                                    RootSettingsFill(run, path, true, &tooWide, notice));
    if (filled && tooWide)
        filled = RewriteFileSafely(file, run.rootDir + kKeptRootSettingName, kMaxStateFileBytes,
                                   RootSettingsFill(run, path, false, &tooWide, notice));
    if (filled)
        return QString();
    return QLatin1String("Unable to fill in the root settings of the control script\n '") + run.rootDir + path
           + QLatin1String("' !\n") + GetErrorTextW(kLastErrorCode).ToQString() + QLatin1String("\n Aborting!");
}

// A script that the customer keeps gets its settings here.
QString wzSetupConsole::FillScriptPlaceholders(const wzRunValues &run, const QString &path)
{
    if (!HasRootSettings(path))
        return QString();
    QString notice;
    const QString error = FillRootSettings(run, path, run.rootDir + path, &notice);
    if (!notice.isEmpty())
        WriteNotice(notice);
    return error;
}

void wzSetupConsole::FinishInstalledFiles(const wzRunValues &run)
{
    WriteStepHeading(QStringLiteral("Set Executable rights"));
    SetExecutableRights(run.rootDir);

    int zoneCounter = 0;
    RemoveZoneIdentifiers(zoneCounter, run.rootDir);
    for (const char *folder : kProgramFolders)
        RemoveZoneIdentifiers(zoneCounter, run.rootDir + QLatin1String(folder));

    if (!isUpdate || !(restartClients || restartServer))
        return;
    WriteStepHeading(QStringLiteral("Informing WZ to restart"));
    const QString path = run.rootDir + QLatin1String("autoload\\setup.cmd");
    const QString error = WriteRestartCommandFile(path, RestartCommand(restartClients, restartServer));
    if (error.isEmpty())
        return;
    WriteNotice(QLatin1String("Unable to write a restart command for the wzServer '") + path + QLatin1String("' :")
                + error);
    WriteNotice(QStringLiteral("Please select all clients in wzControl and send a restart program to the clients.\n"
                               " After all are restarted (check the version display in the table), restart the "
                               "wzServer."));
}

void wzSetupConsole::RemoveZoneIdentifiers(int &counter, QString folder)
{
    CDirIterator files;
    files.Open(ToNativeSeparators(folder), false, true);
    while (files.Next()) {
        const QString stream = files.FileName() + kZoneStream;
        const QString error = RemoveFile(files.FilePath() + kZoneStreamPath);
        if (!error.isEmpty())
            WriteItemLine(QLatin1String("     Unable to delete Internet Zone Ident '") + stream + QLatin1String("' : ")
                          + error);
        else if (counter % kProgressStep == 0)
            WriteItemLine(QStringLiteral("    %1 Deleted Internet Zone Ident ").arg(counter, 4) + stream);
        ++counter;
    }
}
