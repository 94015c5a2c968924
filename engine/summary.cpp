#include "engine/wzsetupconsole.h"

#include "engine/roothold.h"
#include "engine/summarytext.h"
#include "foundation/diriterator.h"
#include "foundation/errortext.h"
#include "foundation/partialfile.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "foundation/timevalue.h"

#include <functional>

namespace {

const QLatin1String kRemovedIntro(
    "<hr>\n<h2>IMPORTANT ------ Files removed ------ IMPORTANT</h2>\n<hr>\n"
    "The following files have been removed because they do not exist inside the Vantreo installation.<br>\n"
    "They might be have been deprecated or they are custom files that your company created.<br>\n"
    "The files have been copied into a subfolder 'deprecated'.<br>\n"
    "Please check the files and copy required files back.<br>\n");

const QLatin1String kPluginsIntro(
    "<hr>\n<h2>wzSubmission plugins updated</h2>\n<hr>\n"
    "Some submission plugins have been updated.<br>\n"
    " If you use one of the following applications, then please execute<br>\n"
    "wzWorkstationInstaller on the artists workstations and check 'Submission Plugins' only.<br><br>\n\n"
    "OR you can send a command job via wzControl/Clients/CommandJob  in case the wzClient is running on artists "
    "workstations.<br><br>\n\n"
    "These wzSubmission plugins have been updated:<br>\n");

const QLatin1String kNotUpdatedIntro(
    "<hr>\n<h2>Files NOT updated</h2>\n<hr>\n"
    "The following files have *NOT* been updated because they have been customized by your company.\n"
    "The new version of each file was copied into a subfolder 'wz_original'.\n\n");

const QLatin1String kSubmitPluginsFolder("_submitplugins/");
constexpr int kLastSummaryNumber = 9;
// Nine summaries of one day, each of them with thousands of files listed, stay far below this.
constexpr std::int64_t kMaxSummaryBytes = 64 * 1024 * 1024;
constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

// The installed version is read from the root, which every account may write: text, never markup.
QString Head(const QString &dateTime, const QString &installedVersion, const QString &versionFrom,
             const QString &version)
{
    return QLatin1String("<!DOCTYPE html>\n<html>\n<body>\n<br>\n######################### ") + dateTime
           + QLatin1String(" #########################\n\n<table border=\"0\">"
                           "\n<tr><td>Installed WZ version was:</td><td> ")
           + installedVersion.toHtmlEscaped() + QLatin1String("</td></tr>\n<tr><td>Applied update: </td><td> ")
           + versionFrom.toHtmlEscaped() + QLatin1String(" to ") + version.toHtmlEscaped()
           + QLatin1String("</td></tr>\n</table><br><br>\n\n");
}

QString Section(const QLatin1String &intro, const QString &items)
{
    return QString(intro) + QLatin1String("<ul style=\"list-style-type:square\">\n") + items
           + QLatin1String("</ul><br><br>\n\n");
}

// A plug-in in a folder of its own is named by that folder.
QString PluginName(const QString &path)
{
    const int folderAt = path.indexOf(kSubmitPluginsFolder);
    if (folderAt < 0)
        return path;
    const int pluginAt = path.indexOf(QLatin1Char('/'), folderAt) + 1;
    const int pluginEnd = path.indexOf(QLatin1Char('/'), pluginAt);
    return pluginEnd < 0 ? path : path.left(pluginEnd);
}

QString PluginItems(const QStringList &updatedPlugins)
{
    QStringList listed;
    QString items;
    for (const QString &path : updatedPlugins) {
        const QString name = PluginName(path);
        if (listed.contains(name))
            continue;
        listed << name;
        const QString shown = QString(name)
                                  .replace(kSubmitPluginsFolder, QString(kSubmitPluginsFolder) + QLatin1String("   "))
                                  .remove(QLatin1String("wzSubmit_"));
        items += QLatin1String("    <li> ") + shown.toHtmlEscaped() + QLatin1String(" </li>\n");
    }
    return items;
}

// Later summaries of the same day get "_2" to "_9"; the ninth is appended to.
QString SummaryPath(const QString &rootDir, const QString &date, int number)
{
    const QString name = QLatin1String("UpdateInfo_") + date;
    return rootDir + name + (number == 1 ? QStringLiteral(".htm") : QStringLiteral("_%1.htm").arg(number));
}

// False with the last error set when *path could not be looked up: taken
// for free, an earlier summary would be written over.
bool FreeSummaryPath(const QString &rootDir, const QString &date, QString *path)
{
    for (int number = 1;; ++number) {
        *path = SummaryPath(rootDir, date, number);
        const Lookup found = LookUpFile(*path);
        if (found != Lookup::Present || number == kLastSummaryNumber)
            return found != Lookup::Failed;
    }
}

// A partial file's time is that of its write, which began on the day its
// summary's name holds; a day either side allows for a file server's clock.
bool IsPartialSummary(const QString &rootDir, const QString &name, const CTimeValue &fileTime)
{
    for (const std::int64_t shift : {-kDaySeconds, std::int64_t(0), kDaySeconds}) {
        CTimeValue day;
        day.seconds = fileTime.seconds + shift;
        const QString date = DateText(day);
        for (int number = 1; number <= kLastSummaryNumber; ++number) {
            if (IsPartialNameOf(name, SummaryPath(rootDir, date, number)))
                return true;
        }
    }
    return false;
}

// The summary for a file that the given accounts may read.
using SummaryFor = std::function<QString(FileReaders readers)>;

// The file's lines end in CR LF. A summary that is appended to is written
// anew with its earlier content and the rights of the file that content was
// read from, so that a failed or killed write keeps that and nothing is
// written through the name into another file. False with the last error set.
bool AppendSummaryFile(const QString &path, const SummaryFor &html)
{
    const Rewriting append = [&html](const QByteArray &content, FileReaders newReaders, QByteArray *newContent) {
        *newContent = content + html(newReaders).toLatin1().replace("\n", "\r\n");
        return true;
    };
    return RewriteFileSafely(path, path, kMaxSummaryBytes, append);
}

} // namespace

void wzSetupConsole::WriteSummary(const wzRunValues &run)
{
    const CTimeValue now(true);
    QString sections;
    if (!simulate && !removedHtml.isEmpty())
        sections += Section(kRemovedIntro, removedHtml);
    if (!updatedSubmitPlugins.isEmpty())
        sections += Section(kPluginsIntro, PluginItems(updatedSubmitPlugins));
    if (!simulate && !notUpdatedHtml.isEmpty())
        sections += Section(kNotUpdatedIntro, notUpdatedHtml);
    // The installed version goes only where no more accounts may read it than may read its file.
    const auto html = [&](FileReaders readers) {
        const bool quoted = !LetsMoreRead(readers, installedVersionSource.readers);
        return Head(DateTimeText(now), quoted ? installedVersion : QString(), thisVersionFrom, thisVersion) + sections
               + QLatin1String("</body>\n</html>\n");
    };
    const QString versionFile = installedVersionSource.file;
    summaryHtml = html(kEveryone);
    if (LetsMoreRead(kEveryone, installedVersionSource.readers))
        WriteNotice(QLatin1String("The log does not show the installed version: not every account may read its "
                                  "file '")
                    + versionFile + QLatin1String("'."));
    WriteNotice(SummaryPlainText(summaryHtml));

    if (!isUpdate && !reinstall)
        return;
    FileReaders summaryReaders;
    const SummaryFor recorded = [&](FileReaders readers) {
        summaryReaders = readers;
        return html(readers);
    };
    if (!FreeSummaryPath(run.rootDir, DateText(now), &summaryFile) || !AppendSummaryFile(summaryFile, recorded))
        WriteNotice(QLatin1String("Unable to write the update summary '") + summaryFile + QLatin1String("' : ")
                    + GetErrorTextW(kLastErrorCode).ToQString());
    else if (LetsMoreRead(summaryReaders, installedVersionSource.readers))
        WriteNotice(QLatin1String("The update summary '") + summaryFile
                    + QLatin1String("' does not show the installed version: more accounts may read it than may read "
                                    "its file '")
                    + versionFile + QLatin1String("'."));
}

void wzSetupConsole::RemoveLeftPartialSummaries(const QString &rootDir)
{
    CDirIterator files;
    files.Open(rootDir, false, true);
    while (files.Next()) {
        if (IsPartialSummary(rootDir, files.FileName(), files.FileTime()))
            RemoveFile(rootDir + files.FileName());
    }
}

bool wzSetupConsole::ReadSummaryFile(QByteArray *content, QString *reason)
{
    if (summaryFile.isEmpty()) {
        *reason = QStringLiteral("The last run wrote no update summary.");
        return false;
    }
    wzRootHold hold(*this);
    if (!hold.Take(WithTrailingBackslash(ToNativeSeparators(root)), reason))
        return false;
    QString error;
    if (ReadWholeFile(summaryFile, content, LineEnds::AsStored, &error, kMaxSummaryBytes))
        return true;
    *reason = QLatin1String("Unable to read the update summary '") + summaryFile + QLatin1String("' : ") + error;
    return false;
}
