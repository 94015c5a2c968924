#include "engine/packagecheck.h"

#include "foundation/crc32.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "platform/win32.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace {

// Reading and checksumming small files waits mostly for the kernel; a few
// threads shorten a long list, more only compete for the same disk.
constexpr unsigned kMaxCheckThreads = 4;

// Installed files become readable to the farm: a link must not carry a file
// from elsewhere on the server into the root, nor a device or pipe be read.
// The folder itself must be a real folder, not a link to one. The path names
// no parent folder step, so without a link on its way below the folder it lies
// inside; only a path through a link needs its target resolved.
bool LiesInsideAsFileOrFolder(const QString &relativePath, const QString &folder)
{
    const QString path = folder + QLatin1Char('/') + relativePath;
    const FileFacts file = FileFactsOf(path);
    if ((!file.isFile && !file.isFolder) || FileFactsOf(folder).isLink)
        return false;
    QString step = folder;
    const QStringList names =
        QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString &name : names) {
        if (name.isEmpty() || name == QLatin1String("."))
            continue;
        step += QLatin1Char('/') + name;
        if (FileFactsOf(step).isLink)
            return CanonicalHostPath(path).startsWith(CanonicalHostPath(folder) + QLatin1Char('/'));
    }
    return true;
}

PackagedFileVerdict ChecksumVerdict(std::uint32_t crc, const PackagedFile &file)
{
    return crc == static_cast<std::uint32_t>(file.crc32) ? PackagedFileVerdict::Good
                                                         : PackagedFileVerdict::WrongChecksum;
}

// The files folder, opened once for every check. A folder that does not open
// (its name is a link, say) leaves every file to the closer look.
class OpenedFolder
{
public:
    explicit OpenedFolder(const QString &folder)
    {
        CWidePath widePath;
        if (ToWidePath(folder, widePath))
            m_handle = OpenPlainFolder(widePath.text);
    }
    ~OpenedFolder()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    OpenedFolder(const OpenedFolder &) = delete;
    OpenedFolder &operator=(const OpenedFolder &) = delete;

    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

PackagedFileVerdict CheckPackagedFile(const OpenedFolder &opened, const QString &filesFolder, const PackagedFile &file)
{
    // Most packaged files lie plainly in the files folder: one opening tells
    // that the file is there, where it lies and what it holds. Any other is
    // looked at closer.
    std::uint32_t crc = 0;
    if (PlainFileCrc32(opened.handle(), file.path, file.crc32 == 0 ? nullptr : &crc))
        return file.crc32 == 0 ? PackagedFileVerdict::Good : ChecksumVerdict(crc, file);

    if (!FileFactsOf(filesFolder + QLatin1Char('/') + file.path).exists)
        return PackagedFileVerdict::Missing;
    if (!LiesInsideAsFileOrFolder(file.path, filesFolder))
        return PackagedFileVerdict::NotPlainInside;
    if (file.crc32 == 0)
        return PackagedFileVerdict::Good;
    // Block-wise, so that a file of any size gives its true checksum.
    if (!FileCrc32(filesFolder + QLatin1Char('/') + file.path, &crc))
        return PackagedFileVerdict::Unreadable;
    return ChecksumVerdict(crc, file);
}

unsigned CheckThreadCount(std::size_t fileCount)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({kMaxCheckThreads, cores, std::max<std::size_t>(fileCount, 1)}));
}

} // namespace

std::vector<PackagedFileVerdict> CheckPackagedFiles(const QString &filesFolder, const std::vector<PackagedFile> &files)
{
    std::vector<PackagedFileVerdict> verdicts(files.size(), PackagedFileVerdict::Good);
    if (files.empty())
        return verdicts;
    const OpenedFolder opened(filesFolder);
    std::atomic<std::size_t> next{0};
    const auto checkUntilDone = [&] {
        for (std::size_t index = next++; index < files.size(); index = next++)
            verdicts[index] = CheckPackagedFile(opened, filesFolder, files[index]);
    };
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < CheckThreadCount(files.size()))
            helpers.emplace_back(checkUntilDone);
    } catch (const std::system_error &) {
        // Fewer threads only take longer.
    }
    checkUntilDone();
    for (std::thread &helper : helpers)
        helper.join();
    return verdicts;
}
