/*
 * Holds helpers that several run steps share: the program folder list, a file copy retried once
 * after a pause, the layout of a long step's item lines, and the error for a folder moved out of
 * the root.
 */
#include "engine/runsteps.h"

#include "foundation/filecopy.h"
#include "foundation/fileops.h"
#include "foundation/systemcalls.h"

namespace {

constexpr int kRetryPauseMs = 4000;

} // namespace

const char *const kProgramFolders[13] = {
    "bin/win/",
    "bin/win64/",
    "bin/lx64/",
    "bin/mac/",
    "bin/mac64/",
    "plugins/image",
    "plugins/submitter_sceneparser",
    "plugins/server_jobs",
    "plugins/server_notify",
    "plugins64/image",
    "plugins64/submitter_sceneparser",
    "plugins64/server_jobs",
    "plugins64/server_notify",
};

QString CopyFileWithRetry(const QString &source, const QString &target, int pauseMs,
                          const CopyCompletion &beforePlacing)
{
    bool completionFailed = false;
    CopyCompletion completion;
    if (beforePlacing) {
        // The wrapper records whether the completion refused, since CopyFilePlain returns that
        // text like any other copy error.
        completion = [&](TemporaryCopy &copy) {
            const QString error = beforePlacing(copy);
            completionFailed = !error.isEmpty();
            return error;
        };
    }
    QString error = CopyFilePlain(source, target, pauseMs, completion);
    // Only a failure of the copy itself is retried; a refusal of beforePlacing is final.
    if (!error.isEmpty() && !completionFailed) {
        SleepMs(kRetryPauseMs);
        error = CopyFilePlain(source, target, pauseMs, completion);
    }
    return error;
}

QString StepItemLine(int position, int count, const QString &what, int positionWidth)
{
    // For position 7 of 120 this gives five blanks, "  7/120 " and then the text of what.
    return QStringLiteral("     %1/%2 ").arg(position, positionWidth).arg(count, 3) + what;
}

QString MovedFolderError(const KeptFolders &stepFolders)
{
    const QString folder = stepFolders.MovedFolder();
    if (folder.isEmpty())
        return QString();
    // A set last error means the folder could not be looked up, not that it was moved.
    if (GetLastError() != ERROR_SUCCESS)
        return LookupFailureText(folder) + QLatin1String("\n Aborting!");
    return QLatin1String("The folder '") + folder
           + QLatin1String("' was moved out of its place in the installation folder during the run, so what the "
                           "run changed in it is missing there.\n Aborting!");
}
