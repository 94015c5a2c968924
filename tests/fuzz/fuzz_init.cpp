// libFuzzer target: each input is a package description "wzs.dat" that Init
// reads. Init finds its package beside the running program, so this program
// runs from a folder of its own: it puts the packaged files there, an
// installation (named by WZ_ROOT) and an empty working folder beside it, and
// aborts when Init leaves anything in them changed, or its tables in a state
// no description may produce.

#include "engine/packagedescription.h"
#include "engine/wzsetupconsole.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// One fixture file: a path relative to its base folder and the text written there.
struct FixtureFile
{
    const char *path;
    const char *content;
};

// The seed corpus names these files with their checksums.
const FixtureFile kPackagedFiles[] = {
    {"files/bin/win64/a.exe", "MZ fuzz a\n"},
    {"files/sub/cfg_global/globalconfig.ini", "[global]\nversion=9.1.0\n"},
    {"files/render_apps/_submitplugins/maya/wzSubmit_Maya.py", "print('maya')\n"},
    {"files/render_apps/_submitplugins/nuke/wzSubmit_Nuke.py", "print('nuke')\n"},
    {"files/render_apps/_submitplugins/UpdateInfo_envPlugins.txt", "# environment plug-ins\nnuke\n"},
};

// Installation files under the root folder. They are written before the baseline listing, so any
// change Init makes to them aborts the run.
const FixtureFile kInstalledFiles[] = {
    {"sub/cfg_global/globalconfig.ini", "[global]\nversion=9.0.5\n"},
    {"sub/version.info", "9.1.05rc\n"},
    {"lx__wzControl.sh", "setenv WZ_ROOT \"/mnt/farm\"\n"},
};

using Listing = QMap<QString, QString>;

// Set once by LLVMFuzzerInitialize, which libFuzzer calls before the first input, and read by
// every input.
QString g_executablePath;
QString g_descriptionPath;
QStringList g_watchedFolders;
// Listing of the watched folders taken after the fixture is written; each input compares against
// it.
Listing g_before;

// Aborting instead of returning makes libFuzzer report a crash and keep the input that caused it.
void Fail(const char *what)
{
    std::fprintf(stderr, "fuzz_init: %s\n", what);
    std::abort();
}

void WriteFile(const QString &path, const QByteArray &content)
{
    // Creates the parent folders first, so nested fixture paths can be written.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        Fail("cannot write the fixture");
}

// Every entry with its size and time; the description itself is the input.
Listing ListWatchedFolders()
{
    Listing listing;
    for (const QString &folder : g_watchedFolders) {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The description is rewritten for every input, so it is left out of the listing,
            // otherwise each input would count as a change.
            if (path == g_descriptionPath)
                continue;
            const QFileInfo info = it.fileInfo();
            // Size, modification time in milliseconds and permission bits form the value, so a
            // change to any of them marks the entry as changed.
            listing.insert(path, QStringLiteral("%1 %2 %3")
                                     .arg(info.size())
                                     .arg(info.lastModified().toMSecsSinceEpoch())
                                     .arg(info.permissions()));
        }
    }
    return listing;
}

// The count must stay within 0..kMaxPackageEntries even when Init rejects the input. Entry paths
// are checked only when it is accepted, and none may hold a parent-folder step or name the folder
// itself.
void CheckTable(const wzPackageEntry *entries, std::int32_t count, bool accepted)
{
    if (count < 0 || count > kMaxPackageEntries)
        Fail("an entry count outside the table");
    for (std::int32_t i = 0; accepted && i < count; ++i) {
        if (HasParentFolderStep(entries[i].path) || NamesFolderItself(entries[i].path))
            Fail("an accepted entry names no path below the root");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // /proc/self/exe resolves to the running binary, so the package folder is the folder holding
    // that copy of the program.
    g_executablePath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString packageFolder = QFileInfo(g_executablePath).path();
    // The root and working folders lie beside the package folder, not inside it.
    const QString root = packageFolder + QLatin1String("/../root");
    const QString workingFolder = packageFolder + QLatin1String("/../cwd");
    g_descriptionPath = packageFolder + QLatin1String("/wzs.dat");
    for (const FixtureFile &file : kPackagedFiles)
        WriteFile(packageFolder + QLatin1Char('/') + QLatin1String(file.path), file.content);
    for (const FixtureFile &file : kInstalledFiles)
        WriteFile(root + QLatin1Char('/') + QLatin1String(file.path), file.content);
    QDir().mkpath(workingFolder);
    // Init then runs with the empty working folder as current, so files written through relative
    // paths land where the listing sees them.
    if (!QDir::setCurrent(workingFolder))
        Fail("cannot enter the working folder");
    // cleanPath removes the "/../" step, so WZ_ROOT matches the watched root path exactly.
    qputenv("WZ_ROOT", QDir::cleanPath(root).toLocal8Bit());

    // Cleaned paths are used because QDirIterator reports entries under the folder as it was
    // given.
    g_watchedFolders = QStringList{packageFolder, QDir::cleanPath(root), QDir::cleanPath(workingFolder)};
    g_before = ListWatchedFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The raw bytes become the description file Init reads from its package folder.
    WriteFile(g_descriptionPath, QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));

    const auto engine = std::make_unique<wzSetupConsole>();
    const QByteArray executablePath = QFile::encodeName(g_executablePath);
    // Init gets the program path the way it would get its own executable path.
    const bool accepted = engine->Init(executablePath.constData());
    // A rejected description must leave a reason in errorText.
    if (!accepted && engine->errorText.isEmpty())
        Fail("Init failed without an error text");
    CheckTable(engine->copyEntries, engine->copyCount, accepted);
    CheckTable(engine->deleteEntries, engine->deleteCount, accepted);

    const Listing after = ListWatchedFolders();
    // Every difference is printed before aborting: entries new or changed in the later listing,
    // then entries missing from it.
    if (after != g_before) {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (g_before.value(it.key()) != it.value())
                std::fprintf(stderr, "changed or new: %s\n", qPrintable(it.key()));
        }
        for (auto it = g_before.cbegin(); it != g_before.cend(); ++it) {
            if (!after.contains(it.key()))
                std::fprintf(stderr, "gone: %s\n", qPrintable(it.key()));
        }
        Fail("Init wrote, changed or deleted a file");
    }
    return 0;
}
