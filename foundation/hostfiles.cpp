#include "foundation/hostfiles.h"

#include "foundation/errortext.h"
#include "foundation/fileops.h"
#include "foundation/partialfile.h"
#include "foundation/paths.h"
#include "platform/win32.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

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

FileReaders ReadersOf(const QFile &file)
{
    return file.permissions() & kEveryone;
}

// Reads through a descriptor, which the QFile closes; false with the last error set.
bool ReadDescriptor(int fd, QByteArray *content, LineEnds lineEnds, std::int64_t maxBytes, ReadFacts *facts)
{
    const QIODevice::OpenMode mode =
        lineEnds == LineEnds::CrLfAsLf ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly;
    QFile file;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        SetLastError(ERROR_IO_DEVICE);
        return false;
    }
    // Decided on the opened file, so that no other file can take its name between.
    if (facts) {
        facts->readers = ReadersOf(file);
        facts->ownPrivate = IsOwnPrivateFile(fd);
    }
    // One byte more than allowed tells a file that is too large.
    // A failed read keeps the host's reason, which the file class drops.
    errno = 0;
    *content = maxBytes == kAnySize ? file.readAll() : file.read(maxBytes + 1);
    const int readError = errno;
    if (file.error() != QFileDevice::NoError) {
        SetLastErrorFromErrno(readError ? readError : EIO);
        return false;
    }
    if (maxBytes != kAnySize && content->size() > maxBytes) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    return true;
}

bool ReadFile(const QString &path, QByteArray *content, LineEnds lineEnds, QString *error, std::int64_t maxBytes,
              ReadFacts *facts)
{
    const int fd = OpenFileDescriptor(path, FileOpening::Read);
    const bool read = fd >= 0 && ReadDescriptor(fd, content, lineEnds, maxBytes, facts);
    if (!read) {
        content->clear();
        if (error)
            *error = LastErrorReason();
    }
    return read;
}

// Who may read the new file, as its descriptor shows; the descriptor stays open.
FileReaders NewFileReaders(int fd)
{
    QFile file;
    return file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ? ReadersOf(file) : kEveryone;
}

// Before anything is written into it; false with the last error set.
bool KeepOthersFromWriting(int fd)
{
    const QFileDevice::Permissions othersWrite = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QFile file;
    if (file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
        && ((file.permissions() & othersWrite) == 0 || file.setPermissions(file.permissions() & ~othersWrite)))
        return true;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

bool IsMissing()
{
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

bool LetsMoreRead(FileReaders target, FileReaders source)
{
    return (target & kEveryone & ~source) != 0;
}

bool ReadWholeFile(const QString &path, QByteArray *content, LineEnds lineEnds, QString *error,
                   std::int64_t maxBytes)
{
    return ReadFile(path, content, lineEnds, error, maxBytes, nullptr);
}

bool ReadFileWithFacts(const QString &path, QByteArray *content, std::int64_t maxBytes, ReadFacts *facts)
{
    return ReadFile(path, content, LineEnds::AsStored, nullptr, maxBytes, facts);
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

bool RewriteFileSafely(const QString &path, const QString &rightsFrom, std::int64_t maxBytes, const Rewriting &rewrite,
                       OtherWriters writers)
{
    const QString target = ToNativeSeparators(path);
    CWidePath targetPath;
    if (!ToWidePath(target, targetPath))
        return false;
    FileToRead source;
    if (!source.Open(target) && !IsMissing())
        return false;
    FileToRead otherModel;
    const bool otherRights =
        rightsFrom != path && otherModel.Open(ToNativeSeparators(rightsFrom)) && otherModel.IsOwnPrivate();
    const FileToRead &model = otherRights ? otherModel : source;
    // Created before the content is read, as the model's rights are those of the opening read.
    int fd = -1;
    const auto createNew = [&](const QString &partialPath) {
        fd = model.IsOpen() ? model.CreateLike(partialPath) : OpenFileDescriptor(partialPath, FileOpening::CreateNew);
        return fd >= 0;
    };
    PartialFile partial;
    if (!CreatePartialFile(target, createNew, &partial))
        return false;
    if (writers == OtherWriters::None && !KeepOthersFromWriting(fd)) {
        _close(fd);
        RemoveKeepingLastError(partial.path);
        return false;
    }
    QByteArray content;
    QByteArray newContent;
    bool read = !source.IsOpen() || maxBytes == kContentNotRead;
    if (!read) {
        const int sourceFd = source.TakeDescriptor();
        read = sourceFd >= 0 && ReadDescriptor(sourceFd, &content, LineEnds::AsStored, maxBytes, nullptr);
    }
    if (read && !rewrite(content, NewFileReaders(fd), &newContent)) {
        _close(fd);
        RemoveFile(partial.path);
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    if (read && WriteWholeFile(fd, newContent) && MoveIntoPlace(partial.widePath, targetPath))
        return true;
    if (!read)
        _close(fd);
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
