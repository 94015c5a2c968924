#include "engine/wzsetupconsole.h"

#include "foundation/crc32.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/fixedstring.h"
#include "platform/win32.h"

#include <algorithm>
#include <iterator>

namespace {

// Folders whose files the customer may edit; a re-install replaces them.
const char *const kUpdateOnlyCustomAreas[] = {
    "render_apps\\_config",          "render_apps\\_install_paths",     "render_apps\\_prepost_scripts",
    "render_apps\\_setenv",          "render_apps\\_submitplugins",     "render_apps\\renderer_prefs",
    "render_apps\\scripts",          "sub\\cfg_",                       "bin\\dailyexecute",
    "plugins\\control_client",       "plugins\\control_job",            "plugins\\project_manager",
    "plugins\\submitter_onsubmission", "plugins\\submitter_scriptedjobs", "sub_artists\\",
};

// Nobody edits these, whatever folder they lie in.
const char *const kBinaryEndings[] = {".xlib", ".xdl64", ".dll", ".lib", ".png", ".so", ".dylib"};

bool HasInhouseMark(const QString &path)
{
    return path.contains(QLatin1String("_inhouse"), Qt::CaseInsensitive);
}

bool IsHelpPage(const QString &path)
{
    return path.contains(QLatin1String("In-househelppage.html"), Qt::CaseInsensitive);
}

bool IsPossiblyCustomised(const QString &path, bool reinstall)
{
    if (path.contains(QLatin1String("inhouse"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("pythonSearchPaths.pth"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("sub\\cfg_user"))
        || path.startsWith(QLatin1String("render_apps\\renderer_plugins")))
        return true;
    return !reinstall && std::any_of(std::begin(kUpdateOnlyCustomAreas), std::end(kUpdateOnlyCustomAreas),
                                     [&path](const char *area) { return path.startsWith(QLatin1String(area)); });
}

bool IsCustomisable(const QString &path, bool reinstall)
{
    return IsPossiblyCustomised(path, reinstall) && !path.contains(QLatin1String("additional"))
           && std::none_of(std::begin(kBinaryEndings), std::end(kBinaryEndings),
                           [&path](const char *ending) { return path.endsWith(QLatin1String(ending)); });
}

// How the copy step treats one packaged file.
struct FileTreatment
{
    bool helpPage = false;
    bool customisable = false;
    bool unchanged = false;  // the installed file may be replaced
    QString referencePath;   // relative to the root; only for customisable files that are no help page
};

QString OpeningFailureText(const QString &path)
{
    return QLatin1String("Unable to open file\n '") + path + QLatin1String("'!");
}

// Taken for absent, a failed lookup would let the package's version replace
// the customer's. Returns an error text, empty on success.
QString LookupError(const QString &path, Lookup found)
{
    if (found != Lookup::Failed)
        return QString();
    return LookupFailureText(path) + QLatin1String("\n Aborting!");
}

// Read block by block, so that files of any size give a true answer.
// Returns an error text, empty on success.
QString ContentCrc(const QString &path, std::uint32_t *crc)
{
    return FileCrc32(path, crc)
               ? QString()
               : OpeningFailureText(path) + QLatin1Char('\n') + GetErrorTextW(kLastErrorCode).ToQString();
}

// Returns an error text, empty on success.
QString ClassifyFile(const wzRunValues &run, const QString &path, bool reinstall, FileTreatment *file)
{
    file->helpPage = IsHelpPage(path);
    file->customisable = IsCustomisable(path, reinstall);
    file->unchanged = !file->helpPage && !HasInhouseMark(path);
    file->referencePath = ReferenceCopyPath(path, reinstall);
    if (file->referencePath.isEmpty())
        return QString();

    const QString installed = run.rootDir + path;
    const QString reference = run.rootDir + file->referencePath;
    const Lookup installedFound = LookUpFile(installed);
    if (installedFound != Lookup::Present)
        return LookupError(installed, installedFound);
    const Lookup referenceFound = LookUpFile(reference);
    if (referenceFound == Lookup::Failed)
        return LookupError(reference, referenceFound);
    const bool hasReference = referenceFound == Lookup::Present;
    if (!hasReference && file->unchanged)
        return QString();

    std::uint32_t installedCrc = 0;
    std::uint32_t otherCrc = 0;
    QString error = ContentCrc(installed, &installedCrc);
    if (error.isEmpty() && hasReference) {
        error = ContentCrc(reference, &otherCrc);
        file->unchanged = installedCrc == otherCrc;
    }
    // A run killed after installing the file, before renewing its reference
    // copy, left the package's version in place: no change of the customer's.
    if (error.isEmpty() && !file->unchanged) {
        error = ContentCrc(run.filesDir + path, &otherCrc);
        file->unchanged = installedCrc == otherCrc;
    }
    return error;
}

QString LastErrorText()
{
    return GetErrorTextW(kLastErrorCode).ToQString();
}

// A copy error is carried in a fixed text of 250 characters.
QString CopyFailureText(const QString &source, const QString &target, const QString &error)
{
    return QLatin1String("Unable to copy file\n '") + source + QLatin1String("' =>\n '") + target
           + QLatin1String("' !\n") + CFixedWString<250>(error).ToQString() + QLatin1String(" \n Aborting!");
}

// Names the system's reason: a lookup that failed, as well as a creation.
QString CreateMissingFolder(const QString &folder)
{
    const Lookup found = LookUpFolder(folder);
    if (found != Lookup::Absent)
        return LookupError(folder, found);
    QLatin1String failure("Unable to create directory\n '");
    if (CreateFolderPath(folder)) {
        if (FolderExists(folder))
            return QString();
        failure = QLatin1String("Failed to create directory\n '");
    }
    return failure + folder + QLatin1String("' !\n") + LastErrorText() + QLatin1String("\n Aborting!");
}

// The folder part of a full file path, with its separator. Not ParentFolder: it
// reads a path whose second character is a separator as a network path.
QString FolderOf(const QString &file)
{
    return file.left(file.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Also in simulate mode, which copies nothing.
QString CreateReferenceFolder(const wzRunValues &run, const QString &referencePath)
{
    const QString folder = FolderOf(run.rootDir + referencePath);
    if (!FolderExists(folder) && !CreateFolderPath(folder))
        return QLatin1String("Unable to create directory '") + folder + QLatin1String("' !\n") + LastErrorText()
               + QLatin1String("\n Aborting!");
    return QString();
}

// The reference copy always receives the package's version, after the
// installed file was compared with the previous one.
QString RenewReferenceCopy(const wzRunValues &run, const QString &path, const QString &referencePath)
{
    const QString source = run.filesDir + path;
    const QString target = run.rootDir + referencePath;
    const QString error = CopyFileWithRetry(source, target, kCopyPauseMs);
    return error.isEmpty() ? QString() : CopyFailureText(source, target, error);
}

// Returns an error text, empty on success.
QString CheckCrc(const TemporaryCopy &copy, const QString &target, std::int32_t expectedCrc)
{
    if (expectedCrc == 0)
        return QString();
    if (!copy.crcRead)
        return OpeningFailureText(target) + QLatin1Char('\n')
               + GetErrorTextW(std::int32_t(copy.crcReadError)).ToQString();
    if (copy.crc32 != static_cast<std::uint32_t>(expectedCrc))
        return QLatin1String("Wrong CRC checksum for file\n '") + target
               + QLatin1String("' !\n File is corrupt, please re-download and/or reextract install package. \n Aborting!");
    return QString();
}

// The copy is checked, and a control script gets its root settings, before
// the copy takes the installed file's place: at no moment does the installed
// file lack either, and a corrupt copy never takes its place. *notice says
// why a root setting was left out.
QString InstallPackagedFile(const wzRunValues &run, const wzPackageEntry &entry, QString *notice)
{
    const QString source = run.filesDir + entry.path;
    const QString target = run.rootDir + entry.path;
    QString refusal;
    const CopyCompletion finishCopy = [&](TemporaryCopy &copy) {
        refusal = CheckCrc(copy, target, entry.crc32);
        if (refusal.isEmpty() && HasRootSettings(entry.path)) {
            refusal = FillRootSettings(run, entry.path, copy.path, notice);
            copy.touched = true;
        }
        return refusal;
    };
    const QString error = CopyFileWithRetry(source, target, kCopyPauseMs, finishCopy);
    if (!refusal.isEmpty())
        return refusal;
    return error.isEmpty() ? QString() : CopyFailureText(source, target, error);
}

QString CopyLine(int position, int count, const QString &path, const FileTreatment &file)
{
    const QLatin1String customisable(file.customisable ? "DontOverwriteIfChanged" : "");
    const QLatin1String helpPage(file.helpPage ? "doNotOverwrite" : "");
    const QLatin1String unchanged(file.unchanged ? "IsOriginal" : "");
    return StepItemLine(position, count,
                        QLatin1String("Copy ") + path + QLatin1String("  (") + customisable + QLatin1Char(' ')
                            + helpPage + QLatin1Char(' ') + unchanged + QLatin1Char(')'));
}

QString NotUpdatedItem(const QString &path)
{
    const QLatin1String ending(
        path.contains(QLatin1String("_inhouse"))
            ? "      (IMPORTANT NOTE: This is an 'inhouse' file. You have probably modified it on purpose) </li>\n"
            : " </li> \n");
    return QLatin1String("    <li> Not updated: ") + path.toHtmlEscaped() + ending;
}

} // namespace

QString ReferenceCopyPath(const QString &path, bool reinstall)
{
    if (IsHelpPage(path) || !IsCustomisable(path, reinstall))
        return QString();
    return OriginalCopyPath(path, kReferenceFolder);
}

bool wzSetupConsole::CopyPackage(const wzRunValues &run)
{
    WriteStepHeading(QStringLiteral("Copying new files..."));
    const KeptFolders stepFolders;
    for (int index = 0; index < copyCount; ++index) {
        const wzPackageEntry &entry = copyEntries[index];
        QString error;
        if (entry.isFolder) {
            WriteItemLine(StepItemLine(index + 1, copyCount, QLatin1String("Create ") + entry.path));
            error = CreateMissingFolder(run.rootDir + entry.path);
        } else {
            error = CopyPackageFile(run, entry, index + 1);
        }
        if (!error.isEmpty()) {
            errorText = error;
            return false;
        }
    }
    errorText = MovedFolderError(stepFolders);
    return errorText.isEmpty();
}

// A file that the customer changed stays; every other file is replaced.
QString wzSetupConsole::CopyPackageFile(const wzRunValues &run, const wzPackageEntry &entry, int position)
{
    FileTreatment file;
    QString error = CreateMissingFolder(FolderOf(run.rootDir + entry.path));
    if (error.isEmpty())
        error = ClassifyFile(run, entry.path, reinstall, &file);
    if (error.isEmpty() && !file.referencePath.isEmpty())
        error = CreateReferenceFolder(run, file.referencePath);
    if (!error.isEmpty())
        return error;

    if (position % kProgressStep == 0)
        WriteItemLine(CopyLine(position, copyCount, entry.path, file));
    if (simulate)
        return QString();

    const bool mayKeep = (file.customisable || file.helpPage) && !file.unchanged;
    const Lookup installed = mayKeep ? LookUpFile(run.rootDir + entry.path) : Lookup::Absent;
    error = LookupError(run.rootDir + entry.path, installed);
    if (!error.isEmpty())
        return error;
    const bool keepCustomerVersion = mayKeep && installed == Lookup::Present;
    if (keepCustomerVersion) {
        notUpdatedHtml += NotUpdatedItem(entry.path);
    } else {
        QString notice;
        error = InstallPackagedFile(run, entry, &notice);
        if (!notice.isEmpty())
            WriteNotice(notice);
    }
    // Only after the installed file: a run killed in between must not leave
    // the new reference copy beside the old file, which then passed for one
    // the customer changed and was never updated.
    if (error.isEmpty() && !file.referencePath.isEmpty())
        error = RenewReferenceCopy(run, entry.path, file.referencePath);
    // A script that the copy installed was filled before it took its place.
    if (error.isEmpty() && keepCustomerVersion)
        error = FillScriptPlaceholders(run, entry.path);
    return error;
}
