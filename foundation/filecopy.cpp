#include "foundation/filecopy.h"

#include "foundation/crc32.h"
#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/partialfile.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "foundation/systemcalls.h"
#include "platform/win32.h"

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

// A run-time library descriptor, closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            _close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now: 0, or the errno of a write error that showed only at closing.
    int close()
    {
        const int result = _close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// What the copy's first step would have reported before the step that
// failed: a missing source. Empty when the source is there.
QString EarlierFailure(const QString &source)
{
    return GetFileTimeAndSize(source) ? QString() : QStringLiteral("Source file does not exist.");
}

// An incomplete copy must not pass for one: it goes, and the text of its
// failure is returned, with the last error kept as the failure left it, not
// as the deletion did.
QString DropIncomplete(const QString &partial, const QString &failureText)
{
    const DWORD error = GetLastError();
    RemoveFile(partial);
    SetLastError(error);
    return failureText;
}

// The same for a failure with an errno.
QString DiscardTarget(const QString &target, int error)
{
    SetLastErrorFromErrno(error ? error : EIO);
    return DropIncomplete(target, LastErrorText());
}

// The partial copy is created anew, so that a name that appears in between is
// not written through. -1 with the error text in *error.
int CreatePartialCopy(const QString &target, FileOpening how, PartialFile *partial, QString *error)
{
    int fd = -1;
    const auto createNew = [&fd, how](const QString &path) {
        fd = OpenFileDescriptor(path, how);
        return fd >= 0;
    };
    if (CreatePartialFile(target, createNew, partial))
        return fd;
    *error = QStringLiteral("Unable to open output file: ") + LastErrorReason() + QLatin1Char('.');
    return -1;
}

// Moves the blocks of a file of the size it had when it was opened; 0 or the
// errno of a failure. A block asks for no more than is still missing, so that
// the end of the file costs no call of its own: the copy holds what the file
// held when it was opened (a file that reported no size is copied to its end).
int CopyBlocks(int input, int output, char *buffer, std::int64_t size, int pauseMs, int &pauses)
{
    int blocks = 0;
    std::int64_t copied = 0;
    for (;;) {
        const std::int64_t missing = size - copied;
        const std::size_t wanted =
            missing > 0 && missing <= std::int64_t(kBlockSize) ? std::size_t(missing) : kBlockSize;
        const std::int64_t count = CopyFileBlock(input, output, buffer, wanted);
        if (count <= 0)
            return count < 0 ? errno : 0;
        copied += count;
        if (PausesAfterBlock(++blocks)) {
            SleepMs(pauseMs);
            ++pauses;
        }
        if (count < std::int64_t(wanted) || copied == size)
            return 0;
    }
}

// Reads what was written back from the start, through the descriptor that
// wrote it and into the copy's buffer: straight after the copy no opening by
// name is needed.
void ReadBackCrc(int fd, std::int64_t size, char *buffer, TemporaryCopy *copy)
{
    const bool rewound = _lseeki64(fd, 0, SEEK_SET) == 0;
    if (!rewound)
        SetLastErrorFromErrno(errno);
    copy->crcRead = rewound && DescriptorCrc32(fd, size, buffer, static_cast<unsigned int>(kBlockSize), &copy->crc32);
    copy->crcReadError = copy->crcRead ? ERROR_SUCCESS : GetLastError();
}

// Copies in 1 MiB blocks, pausing after every third so that a busy file
// server is not flooded. The source's descriptor gives its time and size, and
// the copy gets that time; with readBack its checksum is read back first, so
// that the reading leaves the stamp as it is. Counts the pauses made.
QString CopyInBlocks(const QString &source, const QString &target, PartialFile *partial, int pauseMs,
                     TemporaryCopy *readBack, CTimeValue *sourceTime, int &pauses)
{
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlockSize]);
    if (!buffer) {
        const QString earlier = EarlierFailure(source);
        if (!earlier.isEmpty())
            return earlier;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return QStringLiteral("No memory left.");
    }
    std::int64_t sourceSize = 0;
    const Descriptor input(OpenFileToRead(source, sourceTime, &sourceSize));
    if (!input.isOpen()) {
        const DWORD openError = GetLastError();
        const QString earlier = EarlierFailure(source);
        if (!earlier.isEmpty())
            return earlier;
        SetLastError(openError);
        return QStringLiteral("Unable to open input file: ") + LastErrorReason() + QLatin1Char('.');
    }
    QString error;
    Descriptor output(CreatePartialCopy(target, readBack ? FileOpening::CreateNewReadable : FileOpening::CreateNew,
                                        partial, &error));
    if (!output.isOpen())
        return error;

    if (const int copyError = CopyBlocks(input.get(), output.get(), buffer.get(), sourceSize, pauseMs, pauses)) {
        output.close();
        return DiscardTarget(partial->path, copyError);
    }
    if (readBack)
        ReadBackCrc(output.get(), sourceSize, buffer.get(), readBack);
    // Stamped through the descriptor of the file this copy made: its name may
    // have been taken over meanwhile.
    _utimbuf times{sourceTime->seconds, sourceTime->seconds};
    if (_futime(output.get(), &times) != 0) {
        const int stampError = errno;
        output.close();
        return DiscardTarget(partial->path, stampError);
    }
    // A write error may show only when the file is closed.
    if (const int closeError = output.close())
        return DiscardTarget(partial->path, closeError);
    return QString();
}

// One system copy; the source's time is read first, for the stamp that
// follows the copy.
QString CopyInOneCall(const QString &source, const CWidePath &sourcePath, const QString &target, PartialFile *partial,
                      CTimeValue *sourceTime)
{
    if (!GetFileTimeAndSize(source, sourceTime))
        return QStringLiteral("Source file does not exist.");
    const auto copyNew = [&sourcePath](const QString &path) {
        CWidePath widePath;
        return ToWidePath(path, widePath) && CopyFileW(sourcePath.text, widePath.text, TRUE);
    };
    if (!CreatePartialFile(target, copyNew, partial))
        return DropIncomplete(partial->path, LastErrorText());
    return QString();
}

// The copy takes the target's place in one step, so that neither a failure
// nor a killed process leaves a half-written target; a target that cannot be
// replaced gives the text of a failed deletion, as it stands for one.
QString PutInPlace(const PartialFile &partial, const CWidePath &targetPath)
{
    if (MoveIntoPlace(partial.widePath, targetPath))
        return QString();
    return DropIncomplete(partial.path, QStringLiteral("Unable to delete file; ") + LastErrorReason() + QLatin1Char('.'));
}

} // namespace

QString CopyFilePlain(const QString &source, const QString &target, int pauseMs, const CopyCompletion &beforePlacing)
{
    return CopyFileWithOptions(source, target, pauseMs, false, beforePlacing);
}

// No caller mirrors; the flag is accepted and changes nothing.
QString CopyFileWithOptions(const QString &source, const QString &target, int pauseMs, bool,
                            const CopyCompletion &beforePlacing)
{
    const QString nativeTarget = ToNativeSeparators(target);
    CWidePath sourcePath;
    CWidePath targetPath;
    CWidePath partialPath;
    if (!ToWidePath(source, sourcePath) || !ToWidePath(target, targetPath)
        || !ToWidePath(PartialPath(nativeTarget), partialPath))
        return PathTooLongText() + QLatin1Char('.');

    const bool inBlocks = pauseMs >= 1;
    CTimeValue sourceTime;
    PartialFile partial;
    int pauses = 0;
    TemporaryCopy copy;
    TemporaryCopy *readBack = beforePlacing ? &copy : nullptr;
    const QString copyError =
        inBlocks ? CopyInBlocks(source, nativeTarget, &partial, pauseMs, readBack, &sourceTime, pauses)
                 : CopyInOneCall(source, sourcePath, nativeTarget, &partial, &sourceTime);
    if (!copyError.isEmpty())
        return copyError;

    copy.path = partial.path;
    if (beforePlacing) {
        if (!inBlocks) {
            copy.crcRead = FileCrc32(partial.path, &copy.crc32);
            copy.crcReadError = copy.crcRead ? ERROR_SUCCESS : GetLastError();
            copy.touched = true;
        }
        const QString completionError = beforePlacing(copy);
        if (!completionError.isEmpty())
            return DropIncomplete(partial.path, completionError);
    }
    // A block copy was stamped through its descriptor; a completion may have
    // changed the copy since, which is then stamped again.
    if ((!inBlocks || copy.touched) && !SetFileTimes(partial.path, &sourceTime))
        return DropIncomplete(partial.path, LastErrorText());
    const QString placeError = PutInPlace(partial, targetPath);
    if (!placeError.isEmpty())
        return placeError;
    // Small files pause now and then instead.
    if (inBlocks && pauses == 0 && std::rand() % kSmallFilePauseOdds == 1)
        SleepMs(pauseMs);
    return QString();
}
