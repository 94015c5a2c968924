#include "engine/wzsetupconsole.h"

#include "engine/movedaside.h"
#include "engine/packagecheck.h"
#include "engine/packagedescription.h"
#include "foundation/diriterator.h"
#include "foundation/fileops.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "foundation/systemcalls.h"
#include "platform/win32.h"

#include <algorithm>
#include <vector>

namespace {

const QLatin1String kDescriptionName("wzs.dat");
// The longest name a file system takes, in bytes of this host (in UTF-16
// units on Windows, never more than the bytes).
constexpr int kMaxNameBytes = 255;
const QLatin1String kEnvPluginsList("files\\render_apps\\_submitplugins\\UpdateInfo_envPlugins.txt");

const QStringList kClientPrograms = {QStringLiteral("/wzClient"), QStringLiteral("/wzClientconsole"),
                                     QStringLiteral("/wzClient.exe"), QStringLiteral("/wzClientconsole.exe")};
const QStringList kServerPrograms = {QStringLiteral("/wzServer"), QStringLiteral("/wzServerconsole"),
                                     QStringLiteral("/wzServer.exe"), QStringLiteral("/wzServerconsole.exe")};

QString FromLatin1(const CAnsiPath &text)
{
    return QString::fromLatin1(text.text, text.length);
}

// A folder on a mapped drive letter, in the UNC form of its share.
QString ResolveMappedDrive(QString folder)
{
    if (folder.size() < 2 || folder.at(1) != QLatin1Char(':'))
        return folder;
    folder = ToNativeSeparators(folder);
    const QString localName = folder.left(2);
    constexpr DWORD kRemoteNameSize = 200;
    WCHAR remoteName[kRemoteNameSize + 1] = {};
    DWORD size = kRemoteNameSize;
    const DWORD result = WNetGetConnectionW(reinterpret_cast<LPCWSTR>(localName.utf16()), remoteName, &size);
    // A remembered connection that is not connected now still names its share.
    if (result != ERROR_SUCCESS && result != ERROR_CONNECTION_UNAVAIL)
        return folder;
    return QString::fromUtf16(remoteName) + folder.mid(2);
}

// The line that begins at *start, with its line feed as QIODevice::readLine
// gives it; *start moves past it.
QByteArray LineAt(const QByteArray &content, int *start)
{
    const int feed = content.indexOf('\n', *start);
    const int end = feed < 0 ? content.size() : feed + 1;
    const QByteArray line = content.mid(*start, end - *start);
    *start = end;
    return line;
}

// A program file that the renaming passes move aside needs room in its name
// for the ".upd" name, or every later update fails on it.
bool LeavesRoomForUpdName(const wzPackageEntry &entry)
{
    if (!IsRenamedByPasses(entry) || IsNeverRenamed(entry.path))
        return true;
    return FileNameOf(entry.path).toUtf8().size() + kUpdSuffixLength <= kMaxNameBytes;
}

// A description cut short, saved as UTF-16 or replaced by binary data would
// pass for a fresh installation of nothing, which empties the root. Empty
// when the description can be used.
QString DescriptionDamage(const QByteArray &description, bool keyLineRead)
{
    if (!keyLineRead)
        return QStringLiteral("its description holds no key line");
    if (description.contains('\0'))
        return QStringLiteral("its description holds NUL bytes");
    return QString();
}

QStringList ReadEnvPlugins(const QString &listPath)
{
    QStringList plugins;
    QByteArray content;
    if (!FileExists(listPath) || !ReadWholeFile(listPath, &content, LineEnds::CrLfAsLf))
        return plugins;
    for (const QByteArray &rawLine : content.split('\n')) {
        const QString line = Utf8UpToFirstNul(rawLine).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            plugins << line;
    }
    return plugins;
}

bool ContainsAny(const QString &path, const QStringList &parts)
{
    return std::any_of(parts.cbegin(), parts.cend(), [&path](const QString &part) {
        return path.contains(part, Qt::CaseInsensitive);
    });
}

// The verdicts on the files of the Copy lines, by the lines' order among the
// Copy lines that fit into the table; a folder or a path that Init refuses
// is not looked at. The checks only read, so all of them come first.
std::vector<PackagedFileVerdict> CheckListedFiles(const QString &filesFolder, const std::vector<wzPackageLine> &lines)
{
    std::vector<PackagedFile> files;
    std::vector<int> positions;
    int position = 0;
    for (const wzPackageLine &line : lines) {
        if (line.key != wzPackageKey::Copy || position == kMaxPackageEntries)
            continue;
        const wzEntryValue value = ParseCopyValue(line.value);
        const QString path = ToNativeSeparators(value.path);
        if (!value.isFolder && !HasParentFolderStep(path) && !NamesFolderItself(path)) {
            files.push_back(PackagedFile{path, value.crc32});
            positions.push_back(position);
        }
        ++position;
    }
    const std::vector<PackagedFileVerdict> checked = CheckPackagedFiles(filesFolder, files);
    std::vector<PackagedFileVerdict> verdicts(static_cast<std::size_t>(position), PackagedFileVerdict::Good);
    for (std::size_t index = 0; index < checked.size(); ++index)
        verdicts[static_cast<std::size_t>(positions[index])] = checked[index];
    return verdicts;
}

} // namespace

bool wzSetupConsole::Init(const char *executablePath)
{
    errorText.clear();
    notUpdatedHtml.clear();

    QString descriptionPath;
    if (!FindPackageFolder(executablePath, &descriptionPath))
        return false;
    envPlugins = ReadEnvPlugins(packageFolder + kEnvPluginsList);

    QByteArray description;
    QString readError;
    if (!ReadWholeFile(descriptionPath, &description, LineEnds::CrLfAsLf, &readError)) {
        errorText = QLatin1String("Unable to load config file wzs.dat!\n") + readError + QLatin1String(".\n")
                    + descriptionPath + QLatin1String(".\n\nInstallation aborted!");
        return false;
    }

    isUpdate = false;
    isMac = false;
    restartClients = false;
    restartServer = false;
    reinstall = false;
    clearAllLogs = false;
    thisVersion.clear();
    thisVersionFrom.clear();
    updatedSubmitPlugins.clear();
    deleteCount = 0;
    copyCount = 0;
    bool keyLineRead = false;
    std::vector<wzPackageLine> lines;
    for (int start = 0; start < description.size();) {
        lines.push_back(ParsePackageLine(LineAt(description, &start)));
        keyLineRead = keyLineRead || lines.back().key != wzPackageKey::None;
    }
    const QString damage = DescriptionDamage(description, keyLineRead);
    if (!damage.isEmpty()) {
        errorText = QLatin1String("Unable to load config file wzs.dat!\nThe package is damaged: ") + damage
                    + QLatin1String(", please re-download and/or re-extract!\n") + descriptionPath
                    + QLatin1String(".\n\nInstallation aborted!");
        return false;
    }
    m_packagedFileVerdicts = CheckListedFiles(packageFolder + QLatin1String("files"), lines);
    for (const wzPackageLine &line : lines) {
        if (!ApplyPackageLine(line))
            return false;
    }
    if (!IsInstallation(root))
        ReadInstalledState(GetEnvVariable(QStringLiteral("WZ_ROOT")));
    errorText = installedStateFailure;
    return errorText.isEmpty();
}

// The executable's folder, or three levels higher when the description is not there.
bool wzSetupConsole::FindPackageFolder(const char *executablePath, QString *descriptionPath)
{
    packageFolder = ResolveMappedDrive(FromLatin1(GetExecutableFolder(executablePath)));
    const QString besideProgram = packageFolder + kDescriptionName;
    if (FileExists(besideProgram)) {
        *descriptionPath = besideProgram;
        return true;
    }

    packageFolder = FromLatin1(ParentFolder(ParentFolder(ParentFolder(GetExecutableFolder(executablePath)))));
    const QString threeLevelsUp = packageFolder + kDescriptionName;
    if (FileExists(threeLevelsUp)) {
        *descriptionPath = threeLevelsUp;
        return true;
    }

    errorText = QLatin1String("Unable to find config file wzs.dat!\n") + besideProgram + QLatin1String(".\n")
                + threeLevelsUp + QLatin1String(".\n\nInstallation aborted!");
    return false;
}

bool wzSetupConsole::ApplyPackageLine(const wzPackageLine &line)
{
    switch (line.key) {
    case wzPackageKey::None:
        break;
    case wzPackageKey::Update:
        isUpdate = PackageFlag(line.value);
        break;
    case wzPackageKey::ThisVersionFrom:
        thisVersionFrom = ShownFromVersion(line.value);
        break;
    case wzPackageKey::ThisVersion:
        thisVersion = line.value;
        break;
    case wzPackageKey::Mac:
        isMac = PackageFlag(line.value);
        break;
    case wzPackageKey::ClearLogFiles:
        clearAllLogs = PackageFlag(line.value);
        break;
    case wzPackageKey::Delete:
        return AddEntry(line.key, ParseDeleteValue(line.value));
    case wzPackageKey::Copy:
        return AddEntry(line.key, ParseCopyValue(line.value));
    }
    return true;
}

bool wzSetupConsole::AddEntry(wzPackageKey list, const wzEntryValue &value)
{
    const bool isCopy = list == wzPackageKey::Copy;
    const QString listName = QLatin1String(isCopy ? "Copy" : "Delete");
    std::int32_t &count = isCopy ? copyCount : deleteCount;
    const QString path = ToNativeSeparators(value.path);
    if (count == kMaxPackageEntries) {
        errorText = QStringLiteral("The config file wzs.dat lists more than %1 %2 entries!\n\nInstallation aborted!")
                        .arg(kMaxPackageEntries)
                        .arg(listName);
        return false;
    }
    // Every installed or removed path is the root followed by the entry's path.
    if (HasParentFolderStep(path)) {
        errorText = QStringLiteral("This update names a path outside the installation folder, please "
                                   "re-download and/or re-extract!\n\n%1 Path: %2")
                        .arg(listName, path);
        return false;
    }
    // Removing the root as a listed folder would clear every reference copy in
    // it, and the customer's changes could no longer be told apart.
    if (NamesFolderItself(path)) {
        errorText = QStringLiteral("This update names the installation folder itself, please "
                                   "re-download and/or re-extract!\n\n%1 Path: %2")
                        .arg(listName, path);
        return false;
    }

    wzPackageEntry &entry = (isCopy ? copyEntries : deleteEntries)[count++];
    entry.isFolder = value.isFolder;
    entry.crc32 = value.crc32;
    entry.path = path;
    if (!isCopy)
        return true;
    ClassifyCopyPath(value.path);
    if (!LeavesRoomForUpdName(entry)) {
        errorText = QLatin1String("This update holds a program file whose name leaves no room for the \".upd\" name "
                                  "that a later update moves it aside to, please shorten its name!\n\nFile: ")
                    + entry.path;
        return false;
    }
    return entry.isFolder || AcceptPackagedFile(entry, m_packagedFileVerdicts[static_cast<std::size_t>(count - 1)]);
}

// The restart and submission plug-in notes look at the path as written, with '/'.
void wzSetupConsole::ClassifyCopyPath(const QString &path)
{
    if (EndsWithAny(path, kClientPrograms))
        restartClients = true;
    else if (EndsWithAny(path, kServerPrograms))
        restartServer = true;
    else if (path.contains(QLatin1String("_submitplugins"), Qt::CaseInsensitive) && !ContainsAny(path, envPlugins))
        updatedSubmitPlugins << FileNameOf(path);
}

bool wzSetupConsole::AcceptPackagedFile(const wzPackageEntry &entry, PackagedFileVerdict verdict)
{
    switch (verdict) {
    case PackagedFileVerdict::Good:
        return true;
    case PackagedFileVerdict::Missing:
        errorText = QLatin1String("This update misses some files, please re-download and/or re-extract!\n\n"
                                  "File Missing: ");
        break;
    case PackagedFileVerdict::NotPlainInside:
        errorText = QLatin1String("This update holds a file that is neither a regular file nor a folder inside the "
                                  "package folder, please re-download and/or re-extract!\n\nFile: ");
        break;
    case PackagedFileVerdict::Unreadable:
        errorText = QLatin1String("Unable to read file, please re-download and/or re-extract!\n\nFile: ");
        break;
    case PackagedFileVerdict::WrongChecksum:
        errorText = QLatin1String("Wrong CRC checksum, please re-download and/or re-extract!\n\nFile broken: ");
        break;
    }
    errorText += entry.path;
    return false;
}
