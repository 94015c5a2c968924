#include "engine/wzsetupconsole.h"

#include "engine/roothold.h"
#include "engine/writetest.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "foundation/shared.h"
#include "platform/win32.h"

namespace {

wzRunValues RunValuesFor(const QString &root, const QString &packageFolder, const QString &lxRootSetting,
                         const wzTextSource &lxRootSource)
{
    wzRunValues run;
    run.rootDir = WithTrailingBackslash(ToNativeSeparators(root));
    run.filesDir = ToNativeSeparators(packageFolder + QLatin1String("files") + kBackslash);
    run.winRootText = ConvertSlashes(root, kWindowsSlashes);
    run.lxRootText = ConvertSlashes(lxRootSetting, kLinuxSlashes);
    run.lxRootSource = lxRootSource;
    return run;
}

bool AppendDummyLine(const QString &path, const char *line)
{
    const DWORD problem = DummyPathProblem(path);
    if (problem != ERROR_SUCCESS) {
        SetLastError(problem);
        return false;
    }
    return AppendLineToFile(CAnsiPath(path.toLatin1().constData()), CFixedString<5000>(line));
}

// The first failure of a sequence of calls, with its reason taken at once:
// a later call that succeeds would clear the last error.
class FirstFailure
{
public:
    void Note(bool succeeded)
    {
        if (!succeeded && !m_failed) {
            m_failed = true;
            m_reason = GetLastError();
        }
    }
    bool Failed() const { return m_failed; }
    DWORD Reason() const { return m_reason; }

private:
    bool m_failed = false;
    DWORD m_reason = ERROR_SUCCESS;
};

} // namespace

bool wzSetupConsole::ConfineRun(const QString &rootFolder, QString *refusal)
{
    if (!ConfineToRoot(rootFolder)) {
        *refusal = QStringLiteral("Unable to access directory '") + rootFolder + QStringLiteral("' !\n")
                   + GetErrorTextW(kLastErrorCode).ToQString();
        return false;
    }
    if (!LockConfinedRoot()) {
        // Any account that may open the root can hold the lock, so the holder is not known.
        *refusal = QStringLiteral("The installation folder '") + rootFolder
                   + QStringLiteral("' is locked by another process, which may be another setup. Please wait until "
                                    "it has finished, then start this one again.\n");
        EndConfinement();
        return false;
    }
    return true;
}

bool wzSetupConsole::RunUpdate()
{
    summaryFile.clear();
    errorText.clear();
    notUpdatedHtml.clear();
    m_updCopiesOfRun.clear();
    wzRunValues run = RunValuesFor(root, packageFolder, lxRootSetting, lxRootSettingSource);
    wzRootHold hold(*this);
    if (!hold.Take(run.rootDir, &errorText))
        return false;
    errorText = PathRefusal(run.rootDir);
    // A state that could not be read would go into the new scripts as none.
    if (errorText.isEmpty())
        errorText = installedStateFailure;
    if (errorText.isEmpty() && !isUpdate) {
        QString setting;
        FreshRootSetting(run.rootDir, &setting, &run.lxRootSource, &errorText);
        run.lxRootText = ConvertSlashes(setting, kLinuxSlashes);
    }
    if (!errorText.isEmpty())
        return false;
    if (RunConfinedUpdate(run))
        return true;
    RemoveUpdCopiesOfRun();
    return false;
}

bool wzSetupConsole::RunConfinedUpdate(const wzRunValues &run)
{
    if (!TestWriteAccess(run.rootDir))
        return false;
    if (!simulate && !RenameInstalledFiles(run))
        return false;
    // Also when simulating, so that the summary lists what a re-install would move.
    if (reinstall)
        MoveAllDeprecatedFiles();
    if (!simulate) {
        ClearLogsAndBackups(run);
        RemoveDeleteList(run);
    }
    if (!CopyPackage(run))
        return false;
    // The new control scripts hold the root setting now.
    if (!simulate && !isUpdate && !ForgetKeptRootSetting(run.rootDir))
        return false;
    if (!simulate)
        FinishInstalledFiles(run);
    WriteSummary(run);
    WriteNotice(QStringLiteral("Installation Done."));
    return true;
}

// Renames and rewrites two dummies in the program folders before anything is
// changed, so that a root without write access stops the run untouched.
bool wzSetupConsole::TestWriteAccess(const QString &rootDir)
{
    const QString programFolder = ToNativeSeparators(rootDir + QLatin1String("bin/win64"));
    const Lookup programs = LookUpFolder(programFolder);
    if (programs == Lookup::Failed) {
        errorText = WriteAccessFailureText(programFolder, GetLastError());
        return false;
    }
    if (programs == Lookup::Absent)
        return true;

    const auto testDummy = [this](const QString &path, const char *line) {
        FirstFailure dummy;
        if (!FileExists(path))
            dummy.Note(AppendDummyLine(path, line));
        if (!dummy.Failed())
            dummy.Note(RenameToUpd(path, QString(), false));
        dummy.Note(AppendDummyLine(path, line));
        if (dummy.Failed())
            errorText = WriteAccessFailureText(path, dummy.Reason());
        return !dummy.Failed();
    };
    if (!testDummy(ToNativeSeparators(rootDir + kWindowsDummy),
                   "This is just a dummy file required for testing write access by the updater")
        || !testDummy(ToNativeSeparators(rootDir + kLinuxDummy),
                      "This is just a dummy file for testing write access by the updater"))
        return false;

    const QString failedMarker = ToNativeSeparators(rootDir + kWindowsDummy + QLatin1String(".failed"));
    if (LookUpFile(failedMarker) != Lookup::Absent) {
        errorText = WriteAccessFailureText(failedMarker, GetLastError());
        return false;
    }
    return true;
}
