#include "foundation/hostfiles.h"

#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/partialfile.h"
#include "foundation/paths.h"
#include "platform/win32.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Writes the whole content into a file, flushes it to the disk and closes it;
// a write error that shows only at closing counts too. False with the last
// error set. Flushed before it takes a name, a file holds after a power loss
// the content the name showed, never an empty or partial one.
bool WriteWholeFile(int fd, const QByteArray &content)
{
    std::FILE *stream = ::fdopen(fd, "wb");
    if (!stream) {
        const int error = errno;
        _close(fd);
        SetLastErrorFromErrno(error);
        return false;
    }
    errno = 0;
    const std::size_t size = static_cast<std::size_t>(content.size());
    const bool written =
        std::fwrite(content.constData(), 1, size, stream) == size && std::fflush(stream) == 0 && _commit(fd) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        SetLastErrorFromErrno(!written && writeError ? writeError : (errno ? errno : EIO));
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

// Cleaning up must not hide why the write failed.
void RemoveKeepingLastError(const QString &path)
{
    const DWORD error = GetLastError();
    RemoveFile(path);
    SetLastError(error);
}

// Which files a reading takes.
enum class Readers { Anyone, Everyone };

// Decided on the opened file, so that no other file can take its name
// between; false with the last error set also when its mode cannot be read,
// which the file class would take for no rights at all.
bool EveryoneMayRead(int fd, bool *notPublic)
{
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    const mode_t everyone = S_IRGRP | S_IROTH;
    if ((info.st_mode & everyone) == everyone)
        return true;
    SetLastError(ERROR_ACCESS_DENIED);
    if (notPublic)
        *notPublic = true;
    return false;
}

bool ReadFile(const QString &path, QByteArray *content, LineEnds lineEnds, QString *error, std::int64_t maxBytes,
              Readers readers, bool *notPublic = nullptr)
{
    const QIODevice::OpenMode mode =
        lineEnds == LineEnds::CrLfAsLf ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly;
    QFile file;
    const int fd = OpenFileDescriptor(path, FileOpening::Read);
    bool read = fd >= 0 && file.open(fd, mode, QFileDevice::AutoCloseHandle);
    if (fd >= 0 && !read) {
        _close(fd);
        SetLastError(ERROR_IO_DEVICE);
    }
    if (read && readers == Readers::Everyone && !EveryoneMayRead(fd, notPublic))
        read = false;
    if (read) {
        // One byte more than allowed tells a file that is too large. A
        // failed read keeps the host's reason, which the file class drops.
        errno = 0;
        *content = maxBytes == kAnySize ? file.readAll() : file.read(maxBytes + 1);
        const int readError = errno;
        if (file.error() != QFileDevice::NoError) {
            SetLastErrorFromErrno(readError ? readError : EIO);
            read = false;
        } else if (maxBytes != kAnySize && content->size() > maxBytes) {
            SetLastError(ERROR_FILE_TOO_LARGE);
            read = false;
        }
    }
    if (!read) {
        content->clear();
        if (error)
            *error = LastErrorReason();
    }
    return read;
}

} // namespace

bool ReadWholeFile(const QString &path, QByteArray *content, LineEnds lineEnds, QString *error,
                   std::int64_t maxBytes)
{
    return ReadFile(path, content, lineEnds, error, maxBytes, Readers::Anyone);
}

bool ReadPublicFile(const QString &path, QByteArray *content, std::int64_t maxBytes, bool *notPublic)
{
    if (notPublic)
        *notPublic = false;
    return ReadFile(path, content, LineEnds::AsStored, nullptr, maxBytes, Readers::Everyone, notPublic);
}

bool WriteFileSafely(const QString &path, const QByteArray &content)
{
    const QString targetText = ToNativeSeparators(path);
    CWidePath targetPath;
    if (!ToWidePath(targetText, targetPath))
        return false;
    // The partial file is created anew, never written through; it takes over
    // the mode of the file it replaces. Taken for a new file, a file that
    // failed to be looked up would lose its rights.
    const Lookup found = LookUpFile(targetPath);
    if (found == Lookup::Failed)
        return false;
    const bool replaces = found == Lookup::Present;
    int fd = -1;
    const auto createNew = [&](const QString &partialPath) {
        fd = replaces ? CreateFileLike(partialPath, targetText)
                      : OpenFileDescriptor(partialPath, FileOpening::CreateNew);
        return fd >= 0;
    };
    PartialFile partial;
    if (!CreatePartialFile(targetText, createNew, &partial))
        return false;
    if (WriteWholeFile(fd, content) && MoveIntoPlace(partial.widePath, targetPath))
        return true;
    RemoveKeepingLastError(partial.path);
    return false;
}

FileFacts FileFactsOf(const QString &path)
{
    FileFacts facts;
    CWidePath widePath;
    if (!ToWidePath(path, widePath))
        return facts;
    const DWORD attributes = GetFileAttributesW(widePath.text);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        facts.lookupFailed = !IsAbsenceError(GetLastError());
        return facts;
    }
    facts.isLink = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    facts.isFolder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    facts.exists = true;
    if (facts.isLink && !facts.isFolder) {
        // Opening follows the link where the host follows it; a link that leads nowhere names nothing.
        const HANDLE file = CreateFileW(widePath.text, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        facts.exists = file != INVALID_HANDLE_VALUE;
        if (facts.exists)
            CloseHandle(file);
    }
    facts.isFile = facts.exists && !facts.isFolder;
    return facts;
}

QString LastErrorReason()
{
    QString reason = GetErrorTextW(kLastErrorCode).ToQString();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

QByteArray UpToFirstNul(QByteArray bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

QString Utf8UpToFirstNul(const QByteArray &bytes)
{
    return QString::fromUtf8(UpToFirstNul(bytes));
}
