#pragma once

#include "engine/packagecheck.h"
#include "engine/packagedescription.h"
#include "engine/runsteps.h"
#include "engine/wzpackageentry.h"
#include "engine/wzrunvalues.h"
#include "foundation/fileops.h"
#include "platform/win32.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The installation and update engine: the package description, the state of
// the installation root, the front ends' settings and the results of one run.
// Progress leaves it as log lines: on standard output in console mode, as
// WriteLogSignal in window mode.
class wzSetupConsole : public QObject
{
    Q_OBJECT

public:
    wzSetupConsole();
    ~wzSetupConsole() override;

    // Package description and every packaged file; false with errorText set.
    bool Init(const char *executablePath);

    static bool IsInstallation(QString rootFolder);
    // The same, Failed with its text in *failure when a lookup failed.
    static Lookup LookUpInstallation(QString rootFolder, QString *failure = nullptr);
    // Reads the installed version and Linux root setting of an installation;
    // a lookup or read that fails leaves both empty and its text in
    // installedStateFailure, on which a run stops before it changes anything.
    void ReadInstalledState(QString rootFolder);

    // Console road only: findings are logged, errorText stays empty.
    bool CheckConsoleTarget();

    // Empties the root of a fresh installation, which the caller holds
    // (rootFolder: native separators, trailing backslash). The Linux root
    // setting that the run will fill in stays in the root until the new
    // control scripts hold it; false with the reason in *failure, and
    // nothing deleted, when it cannot be kept; false with the first thing
    // that could not be listed or removed, and why, when the emptying fails.
    bool EmptyFreshRoot(const QString &rootFolder, QString *failure);

    // One installation, update or re-install into root; false with errorText set.
    bool RunUpdate();

    // Confines the layer to the root and takes the one-run lock on it until
    // ReleaseRoot or the engine's end, so that what a front end changes before
    // the run (access rights, emptying) and the run itself work on the one
    // root resolved here, with no other run beside them. RunUpdate keeps a
    // hold on its own root, and otherwise holds that root for its own length.
    // rootFolder: native separators and a trailing backslash. Holding the
    // held root again changes nothing; false with the refusal in *refusal,
    // also while another root is held. wzRootHold holds for a scope.
    bool HoldRoot(const QString &rootFolder, QString *refusal);
    // A front end that asks about the root before it holds it examines it
    // first: later holds refuse a root that leads to another folder than the
    // one examined (the device and inode), and *resolvedPath names the folder
    // the questions are about. As root, the path must be safe (see
    // ExamineRootFolder). False with the refusal in *refusal.
    bool ExamineRoot(const QString &rootFolder, QString *resolvedPath, QString *refusal);
    void ReleaseRoot();
    bool HoldsRoot() const { return !m_heldRoot.isEmpty(); }

    // The summary file of the last run, read again under a hold on its root,
    // as the root may have changed since; false with the reason in *reason
    // when there is none, the root cannot be held, or the file cannot be read
    // or is larger than any summary.
    bool ReadSummaryFile(QByteArray *content, QString *reason);

    // kind: step heading (false, true), item line (true, false), notice (false, false)
    void WriteLogLine(const QString &line, bool windowOnly, bool processEvents);
    void WriteStepHeading(const QString &line) { WriteLogLine(line, false, true); }
    void WriteItemLine(const QString &line) { WriteLogLine(line, true, false); }
    void WriteNotice(const QString &line) { WriteLogLine(line, false, false); }

    // Every path that a run into the root (native separators, trailing
    // backslash) would refuse as too long, or the write test could not use,
    // found before anything changes: the refusal, or empty.
    QString PathRefusal(const QString &rootDir) const;

    bool TestWriteAccess(const QString &rootDir);
    bool RenameToUpd(const QString &path, const QString &stamp, bool report);
    bool RenameFolderExecutables(const QString &folder);
    void MoveDeprecatedFiles(QString folder);
    bool ClearOldUpdFiles(QString folder);
    void RemoveZoneIdentifiers(int &counter, QString folder);

    bool logToStdout = true;
    QString root;
    QString errorText;
    QString notUpdatedHtml;
    QString summaryHtml;
    QString removedHtml;
    std::int32_t deleteCount = 0;
    std::int32_t copyCount = 0;
    wzPackageEntry copyEntries[kMaxPackageEntries];
    wzPackageEntry deleteEntries[kMaxPackageEntries];
    bool isUpdate = false;
    bool isMac = false;
    bool restartClients = false;
    bool restartServer = false;
    bool reinstall = false;
    bool clearAllLogs = false;
    QStringList envPlugins;
    QStringList updatedSubmitPlugins;
    bool simulate = false;
    QString packageFolder;
    QString lxRootSetting;
    QString installedVersion;
    // The files the two were read from, empty when none was read.
    wzTextSource lxRootSettingSource;
    wzTextSource installedVersionSource;
    QString installedStateFailure;  // empty when the state was read
    QString thisVersion;
    QString thisVersionFrom;
    QString summaryFile;

signals:
    void WriteLogSignal(const QString &msg);

private:
    // Init's steps.
    bool FindPackageFolder(const char *executablePath, QString *descriptionPath);
    bool ApplyPackageLine(const wzPackageLine &line);
    bool AddEntry(wzPackageKey list, const wzEntryValue &value);
    void ClassifyCopyPath(const QString &path);
    // False with errorText set when the verdict on the entry's packaged file refuses it.
    bool AcceptPackagedFile(const wzPackageEntry &entry, PackagedFileVerdict verdict);
    // Init's verdicts on the packaged files, by the entries' position in the Copy table.
    std::vector<PackagedFileVerdict> m_packagedFileVerdicts;

    // The content of a small file that tells the root's state; false when it
    // The content of a small file that tells the root's state; false when it
    // cannot be read, with a notice when it is too large, and with the text in
    // *failure when its reading failed for any reason but its absence.
    bool ReadStateFile(const QString &path, QByteArray *content, ReadFacts *facts, QString *failure);
    void ReadConfinedState(const QString &rootFolder, QString *failure);
    // The root setting of a script that a new script may carry, with its
    // source; empty, with a notice, when a shell would expand it.
    QString CarriedRootSetting(const QByteArray &script, const QString &file, FileReaders readers,
                               wzTextSource *source);

    // Keeps the layer's calls inside the root and refuses a second run on it;
    // false with the refusal in *refusal.
    bool ConfineRun(const QString &rootFolder, QString *refusal);

    bool RunConfinedUpdate(const wzRunValues &run);

    // The Linux root setting for a fresh installation, with its source: the
    // one read from the installation, or else the one that an interrupted
    // fresh installation of this account kept in the root; false with the
    // reason in *failure when the state could not be read.
    bool FreshRootSetting(const QString &rootFolder, QString *setting, wzTextSource *source, QString *failure);
    // The kept root setting's file, when one is at its name; a failed lookup
    // or reading in *failure.
    bool ReadKeptRootSetting(const QString &keeper, QByteArray *kept, ReadFacts *facts, QString *failure);
    // Whether the root holds a kept root setting of this account's own, the
    // mark of an interrupted fresh installation; a failed reading in *failure.
    bool HasOwnKeptRootSetting(const QString &rootFolder, QString *failure);
    // Keeps the setting in the root; *kept is false when it would let more
    // accounts read it than its source. False with the last error set when
    // it cannot be written.
    bool KeepRootSetting(const QString &rootFolder, const QString &setting, const wzTextSource &source, bool *kept);
    // False with errorText set when the kept setting cannot be removed.
    bool ForgetKeptRootSetting(const QString &rootDir);

    QString m_heldRoot; // empty when no root is held
    FolderIdentity m_examinedRoot; // unknown until a front end examines a root

    // The ".upd" copies that this run made, each beside its file.
    struct UpdCopy
    {
        QString file;
        QString copy;
    };
    QList<UpdCopy> m_updCopiesOfRun;
    // A failed run takes back the copies of files that are at their names
    // again, so that retrying on a full disk does not use up more space.
    void RemoveUpdCopiesOfRun();

    // The steps of a run, in their order.
    bool RenameInstalledFiles(const wzRunValues &run);
    void MoveAllDeprecatedFiles();
    // The names of those entries of folder that are regular files; a notice for each other one.
    QStringList RegularFilesAmong(const QStringList &names, const QString &fullFolder, const QString &folder);
    void ClearLogsAndBackups(const wzRunValues &run);
    // A killed summary write leaves its partial file, and a later write of
    // that name, which would remove it, may never come: the name holds the day.
    void RemoveLeftPartialSummaries(const QString &rootDir);
    void RemoveDeleteList(const wzRunValues &run);
    bool CopyPackage(const wzRunValues &run);
    QString CopyPackageFile(const wzRunValues &run, const wzPackageEntry &entry, int position);
    // Returns an error text, empty on success.
    QString FillScriptPlaceholders(const wzRunValues &run, const QString &path);
    void FinishInstalledFiles(const wzRunValues &run);
    void WriteSummary(const wzRunValues &run);
};

// The window's wider test of a root folder (which ends with its separator).
bool IsInstallationRoot(const QString &rootFolder);

// Where the reference copy of a customisable file lives, relative to the root.
QString OriginalCopyPath(const QString &path, const QString &sub);

// Where the copy step keeps the package's version of a file that the customer
// may change, relative to the root; empty for every other file.
QString ReferenceCopyPath(const QString &path, bool reinstall);
