#include "engine/wzsetupconsole.h"

#include "engine/roothold.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "foundation/shared.h"
#include "platform/win32.h"

namespace {

wzRunValues RunValuesFor(const QString &root, const QString &packageFolder, const QString &lxRootSetting)
{
    wzRunValues run;
    run.rootDir = WithTrailingBackslash(ToNativeSeparators(root));
    run.filesDir = ToNativeSeparators(packageFolder + QLatin1String("files") + kBackslash);
    run.winRootText = ConvertSlashes(root, kWindowsSlashes);
    run.lxRootText = ConvertSlashes(lxRootSetting, kLinuxSlashes);
    return run;
}

// The dummies are written through an 8-bit path that holds 250 bytes; a longer
// path would be cut and name some other file, so it is not written at all.
// Nor is a path with characters that Latin-1 lacks: they would become '?',
// which Windows refuses in a name and this host would take as one.
bool AppendDummyLine(const QString &path, const char *line)
{
    const QByteArray bytes = path.toLatin1();
    if (bytes.size() > kMaxAnsiPathLength) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (QString::fromLatin1(bytes) != path) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return AppendLineToFile(CAnsiPath(bytes.constData()), CFixedString<5000>(line));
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

QString WriteAccessFailureText(const QString &path, DWORD reason)
{
    SetLastError(reason);
    const CFixedString<250> reasonText = GetLastErrorText();
    return QStringLiteral("Testing write access failed. Upate cancelled.\n\nUnable to rename/access file '") + path
           + QStringLiteral("'\n") + QString::fromLatin1(reasonText.text, reasonText.length)
           + QStringLiteral("\nPlease try to rename the file yourself to verify write access.\n"
                            "(If write access is only allowed for the admins group, please try to execute "
                            "this app with admin rights)\n");
}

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
    wzRunValues run = RunValuesFor(root, packageFolder, lxRootSetting);
    wzRootHold hold(*this);
    if (!hold.Take(run.rootDir, &errorText))
        return false;
    // A state that could not be read would go into the new scripts as none.
    errorText = installedStateFailure;
    QString setting = lxRootSetting;
    if (errorText.isEmpty() && !isUpdate)
        FreshRootSetting(run.rootDir, &setting, &errorText);
    if (!errorText.isEmpty())
        return false;
    run.lxRootText = ConvertSlashes(setting, kLinuxSlashes);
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
    if (!simulate && !isUpdate)
        ForgetKeptRootSetting(run.rootDir);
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

    const char *const windowsLine = "This is just a dummy file required for testing write access by the updater";
    QString path = ToNativeSeparators(rootDir + QLatin1String("bin/win64/setupRenameTest.exe"));
    if (!FileExists(path))
        AppendDummyLine(path, windowsLine);
    FirstFailure windowsDummy;
    windowsDummy.Note(RenameToUpd(path, QString(), false));
    AppendDummyLine(path, windowsLine);
    if (windowsDummy.Failed()) {
        errorText = WriteAccessFailureText(path, windowsDummy.Reason());
        return false;
    }

    const char *const linuxLine = "This is just a dummy file for testing write access by the updater";
    path = ToNativeSeparators(rootDir + QLatin1String("bin/lx64/setupRenameTest"));
    FirstFailure linuxDummy;
    if (!FileExists(path))
        linuxDummy.Note(AppendDummyLine(path, linuxLine));
    if (!linuxDummy.Failed())
        linuxDummy.Note(RenameToUpd(path, QString(), false));
    linuxDummy.Note(AppendDummyLine(path, linuxLine));
    if (linuxDummy.Failed()) {
        errorText = WriteAccessFailureText(path, linuxDummy.Reason());
        return false;
    }

    path = ToNativeSeparators(rootDir + QLatin1String("bin/win64/setupRenameTest.exe.failed"));
    if (LookUpFile(path) != Lookup::Absent) {
        errorText = WriteAccessFailureText(path, GetLastError());
        return false;
    }
    return true;
}
