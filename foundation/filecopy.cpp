#include "foundation/filecopy.h"

#include "foundation/crc32.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "foundation/systemcalls.h"
#include "platform/win32.h"

#include <QByteArray>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr std::size_t kBlockSize = 1048576;
// A block copy of a file that needed no pause of its own pauses once in this many.
constexpr int kSmallFilePauseOdds = 15;

// Pause after the 2nd, 5th, 8th ... block.
bool PausesAfterBlock(int blockCount)
{
    return blockCount % 3 == 2;
}

QString LastErrorText()
{
    return GetErrorTextW(-1).ToQString();
}

struct StreamCloser
{
    void operator()(std::FILE *stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// A run-time file stream; null with the last error set when it cannot be opened.
Stream OpenStream(const QString &path, FileOpening how)
{
    const int fd = OpenFileDescriptor(path, how);
    if (fd < 0)
        return nullptr;
    Stream stream(::fdopen(fd, how == FileOpening::Read ? "rb" : "wb"));
    if (!stream) {
        SetLastErrorFromErrno(errno);
        return nullptr;
    }
    // Blocks are 1 MiB already; a stream buffer would only copy every byte once more.
    std::setvbuf(stream.get(), nullptr, _IONBF, 0);
    return stream;
}

// An incomplete target must not pass for a copy. The text tells why the copy
// failed, not how the deletion went.
QString DiscardTarget(const QString &target, int error)
{
    RemoveFile(target);
    SetLastErrorFromErrno(error ? error : EIO);
    return LastErrorText();
}

// Copies in 1 MiB blocks, pausing after every third so that a busy file
// server is not flooded. Counts the pauses made.
QString CopyInBlocks(const QString &source, const QString &targetPath, int pauseMs, int &pauses)
{
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlockSize]);
    if (!buffer) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return QStringLiteral("No memory left.");
    }
    const Stream input = OpenStream(source, FileOpening::Read);
    if (!input)
        return QStringLiteral("Unable to open input file: ") + LastErrorText() + QLatin1Char('.');
    Stream output = OpenStream(targetPath, FileOpening::CreateNew);
    if (!output)
        return QStringLiteral("Unable to open output file: ") + LastErrorText() + QLatin1Char('.');

    int blocks = 0;
    for (;;) {
        const std::int64_t count = CopyStreamBlock(input.get(), output.get(), buffer.get(), kBlockSize);
        if (count < 0) {
            const int error = errno;
            output.reset();
            return DiscardTarget(targetPath, error);
        }
        if (count == 0)
            break;
        if (PausesAfterBlock(++blocks)) {
            SleepMs(pauseMs);
            ++pauses;
        }
        if (count < static_cast<std::int64_t>(kBlockSize))
            break;
    }
    // A write error may show only when the file is closed.
    if (std::fclose(output.release()) != 0)
        return DiscardTarget(targetPath, errno);
    return QString();
}

// The copy takes the target's place in one step, so that neither a failure
// nor a killed process leaves a half-written target; a target that cannot be
// replaced gives the text of a failed deletion, as it stands for one.
QString PutInPlace(const QString &partial, const CWidePath &partialPath, const CWidePath &targetPath)
{
    if (MoveIntoPlace(partialPath, targetPath))
        return QString();
    const DWORD error = GetLastError();
    RemoveFile(partial);
    SetLastError(error);
    return QStringLiteral("Unable to delete file; ") + LastErrorText() + QLatin1Char('.');
}

// Its text, with the last error kept as the completion left it.
QString DropIncomplete(const QString &partial, const QString &completionError)
{
    const DWORD error = GetLastError();
    RemoveFile(partial);
    SetLastError(error);
    return completionError;
}

} // namespace

// A short name of its own, so that a target of any legal length can be
// written; unusual enough that no packaged or customer file carries it, and
// the same for each target, so that a later run removes what a killed one left.
QString PartialPath(const QString &target)
{
    const QLatin1String partialPrefix(".wzcopy~");
    const int nameStart = target.lastIndexOf(QLatin1Char('\\')) + 1;
    const QByteArray name = target.mid(nameStart).toUtf8();
    return target.left(nameStart) + partialPrefix
           + QStringLiteral("%1").arg(Crc32(name.constData(), static_cast<std::uint64_t>(name.size())), 8, 16,
                                      QLatin1Char('0'));
}

QString CopyFilePlain(const QString &source, const QString &target, int pauseMs, const CopyCompletion &beforePlacing)
{
    return CopyFileWithOptions(source, target, pauseMs, false, beforePlacing);
}

// No caller mirrors; the flag is accepted and changes nothing.
QString CopyFileWithOptions(const QString &source, const QString &target, int pauseMs, bool,
                            const CopyCompletion &beforePlacing)
{
    const QString partial = PartialPath(ToNativeSeparators(target));
    CWidePath sourcePath;
    CWidePath partialPath;
    CWidePath targetPath;
    if (!ToWidePath(source, sourcePath) || !ToWidePath(partial, partialPath) || !ToWidePath(target, targetPath))
        return PathTooLongText() + QLatin1Char('.');

    CTimeValue sourceTime;
    std::int64_t sourceSize = 0;
    if (!GetFileTimeAndSize(source, &sourceTime, &sourceSize))
        return QStringLiteral("Source file does not exist.");
    // A copy left by a killed run may be read-only, as its source was. The
    // partial copy is then created anew: a name that appears in between is
    // not written through.
    const QString staleError = RemoveFile(partial);
    if (!staleError.isEmpty())
        return staleError;

    const bool inBlocks = pauseMs >= 1;
    int pauses = 0;
    if (inBlocks) {
        const QString copyError = CopyInBlocks(source, partial, pauseMs, pauses);
        if (!copyError.isEmpty())
            return copyError;
    } else if (!CopyFileW(sourcePath.text, partialPath.text, TRUE)) {
        return LastErrorText();
    }

    if (beforePlacing) {
        const QString completionError = beforePlacing(partial);
        if (!completionError.isEmpty())
            return DropIncomplete(partial, completionError);
    }
    SetFileTimes(partial, &sourceTime);
    const QString placeError = PutInPlace(partial, partialPath, targetPath);
    if (!placeError.isEmpty())
        return placeError;
    // Small files pause now and then instead.
    if (inBlocks && pauses == 0 && std::rand() % kSmallFilePauseOdds == 1)
        SleepMs(pauseMs);
    return QString();
}
