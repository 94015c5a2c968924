/*
 * Wraps Win32 file calls for the rest of the program. It covers existence lookups that tell
 * absence from failure, and opening files through CreateFileW, then handing the handle over as a C
 * run-time descriptor or a QFile. It also reads and stamps times and sizes, creates folder chains,
 * deletes files, appends stamped log lines and renames a finished file over a target. Paths are
 * first turned into a CWidePath by ToWidePath or ToLongPathChecked, so a path that does not fit
 * fails there, before any host call. Failures report through the thread's last error, which
 * cleanup steps such as CloseKeepingLastError keep intact. CallFor and QtModeFor translate one
 * FileOpening into matching CreateFileW, run-time and Qt modes, so the two switches must change
 * together.
 */
#include "foundation/fileops.h"

#include "foundation/errortext.h"
#include "foundation/hostfiles.h"
#include "foundation/paths.h"
#include "platform/win32.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdint>

namespace {

// The byte limit of one appended log line with its line feed, before text mode widens it; the same
// number as the capacity of the text passed in.
constexpr int kMaxLineBytes = 5000;

// Present when the name's attributes have the folder bit as wanted.
Lookup LookUpKind(const CWidePath &widePath, bool folder)
{
    const DWORD attributes = GetFileAttributesW(widePath.text);
    // Only errors that IsAbsenceError accepts mean the name is missing; denied access or an I/O
    // error becomes Failed, so a caller never acts as if nothing were there.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return IsAbsenceError(GetLastError()) ? Lookup::Absent : Lookup::Failed;
    // A name of the other kind counts as Absent, not Failed: for a file lookup, attributes with
    // FILE_ATTRIBUTE_DIRECTORY and folder false give Absent.
    return bool(attributes & FILE_ATTRIBUTE_DIRECTORY) == folder ? Lookup::Present : Lookup::Absent;
}

// Absent and Failed both give false here.
bool IsFile(const CWidePath &widePath)
{
    return LookUpKind(widePath, false) == Lookup::Present;
}

// Closing must not hide why the work before it failed.
void CloseKeepingLastError(HANDLE file)
{
    // Read before CloseHandle, which can change the last error even when it succeeds.
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
}

// Either pointer may be null; of the time only the seconds are reset.
void ClearOutputs(CTimeValue *time, std::int64_t *size)
{
    if (time)
        time->seconds = 0;
    if (size)
        *size = 0;
}

// Opens an existing file only to read its time and size; a folder is refused.
HANDLE OpenForQuery(CWidePath widePath)
{
    // widePath is a copy taken by value, so the long-path form made here never reaches the caller.
    if (!ToLongPathChecked(widePath))
        return INVALID_HANDLE_VALUE;
    const DWORD attributes = GetFileAttributesW(widePath.text);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return INVALID_HANDLE_VALUE;
    // The reason is set by hand so the caller sees why a folder got no handle.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Access 0 asks for no read or write rights, which is enough to query times and size; share
    // mode 0 lets no other opening share the file meanwhile.
    return CreateFileW(widePath.text, 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The time and size of an open file, as GetFileTimeAndSize gives them: a time
// that cannot be read is 0, a size that cannot be read fails.
bool ReadTimeAndSize(HANDLE file, CTimeValue *time, std::int64_t *size)
{
    // A time that fails to read is reported as 0 and does not fail the call; only a failed size
    // returns false, leaving *size untouched.
    if (time) {
        FILETIME lastWrite;
        if (GetFileTime(file, nullptr, nullptr, &lastWrite))
            FileTimeToTimeValue(lastWrite, *time);
        else
            time->seconds = 0;
    }
    if (size) {
        LARGE_INTEGER fileSize;
        if (!GetFileSizeEx(file, &fileSize))
            return false;
        *size = fileSize.QuadPart;
    }
    return true;
}

// The stamp, ": " and the text, cut so that the line with its line feed stays
// within 5000 bytes.
QByteArray StampedLine(const CFixedString<5000> &text)
{
    const CFixedString<250> stamp = LogStampText(CTimeValue(true));
    QByteArray line(stamp.text, stamp.length);
    line.append(": ").append(text.text, text.length);
    // Cut to 4999 bytes so the line feed makes at most 5000: a 30-byte stamp, ": " and a 4990-byte
    // text make 5022 bytes, cut to 4999, then 5000.
    line.truncate(kMaxLineBytes - 1);
    return line.append('\n');
}

// Windows' text mode writes every line feed as CR LF; the host's does not.
QByteArray InTextMode(QByteArray line)
{
    // Applied after StampedLine's cut, so a text holding line feeds can make a written line longer
    // than 5000 bytes, one byte per line feed.
    return line.replace("\n", "\r\n");
}

// The settings one FileOpening needs: CreateFileW access and disposition, and the flags for
// _open_osfhandle.
struct OpeningCall
{
    DWORD access;
    DWORD disposition;
    int runtimeFlags;
};

OpeningCall CallFor(FileOpening how)
{
    switch (how) {
    case FileOpening::Append:
        // With FILE_APPEND_DATA and _O_APPEND every write lands at the end; OPEN_ALWAYS creates a
        // missing file.
        return {FILE_APPEND_DATA, OPEN_ALWAYS, _O_APPEND};
    case FileOpening::Replace:
        return {GENERIC_WRITE, CREATE_ALWAYS, 0};
    case FileOpening::CreateNew:
        // CREATE_NEW fails when the name exists, so an existing file is never written through.
        return {GENERIC_WRITE, CREATE_NEW, 0};
    case FileOpening::CreateNewReadable:
        return {GENERIC_READ | GENERIC_WRITE, CREATE_NEW, 0};
    case FileOpening::Read:
        // Read leaves the switch for the common return, which also answers any value outside the
        // enum.
        break;
    }
    return {GENERIC_READ, OPEN_EXISTING, _O_RDONLY};
}

QIODevice::OpenMode QtModeFor(FileOpening how)
{
    // Kept in step with CallFor case by case, so the QFile's mode matches the rights the handle
    // was opened with.
    switch (how) {
    case FileOpening::Append:
        return QIODevice::WriteOnly | QIODevice::Append;
    case FileOpening::Replace:
    case FileOpening::CreateNew:
        return QIODevice::WriteOnly;
    case FileOpening::CreateNewReadable:
        return QIODevice::ReadWrite;
    case FileOpening::Read:
        break;
    }
    return QIODevice::ReadOnly;
}

HANDLE OpenHandle(const QString &path, const OpeningCall &call, HANDLE templateFile = nullptr)
{
    CWidePath widePath;
    if (!ToWidePath(path, widePath))
        return INVALID_HANDLE_VALUE;
    // templateFile, when given, is the template whose attributes a newly created file takes;
    // FILE_SHARE_READ lets others read but not write meanwhile.
    return CreateFileW(widePath.text, call.access, FILE_SHARE_READ, nullptr, call.disposition, FILE_ATTRIBUTE_NORMAL,
                       templateFile);
}

} // namespace

int OpenFileDescriptor(const QString &path, FileOpening how)
{
    const OpeningCall call = CallFor(how);
    const HANDLE file = OpenHandle(path, call);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    // On success the descriptor owns the handle, and closing it closes the handle.
    return _open_osfhandle(reinterpret_cast<std::intptr_t>(file), call.runtimeFlags);
}

// The model is the template of the new file, which takes over its attributes.
int CreateFileLike(const QString &path, const QString &model)
{
    // The model is open only while the new file is created; its destructor closes it.
    FileToRead modelFile;
    return modelFile.Open(model) ? modelFile.CreateLike(path) : -1;
}

FileToRead::~FileToRead()
{
    // After TakeDescriptor m_file is INVALID_HANDLE_VALUE, so a handed-over handle is not closed
    // twice.
    if (IsOpen())
        CloseKeepingLastError(m_file);
}

bool FileToRead::Open(const QString &path)
{
    m_file = OpenHandle(path, CallFor(FileOpening::Read));
    return IsOpen();
}

bool FileToRead::IsOpen() const
{
    return m_file != INVALID_HANDLE_VALUE;
}

bool FileToRead::IsOwnPrivate() const
{
    return IsOpen() && IsOwnPrivateFile(m_file);
}

int FileToRead::CreateLike(const QString &path) const
{
    const OpeningCall call = CallFor(FileOpening::CreateNew);
    // m_file is the template, so the new file's attributes come from this open handle, not from
    // whatever the model's name holds now.
    const HANDLE file = OpenHandle(path, call, m_file);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    return _open_osfhandle(reinterpret_cast<std::intptr_t>(file), call.runtimeFlags);
}

int FileToRead::TakeDescriptor()
{
    // Cleared before the conversion so the destructor never closes a handle that the descriptor
    // owns; on failure the handle is closed here instead.
    const HANDLE file = m_file;
    m_file = INVALID_HANDLE_VALUE;
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), CallFor(FileOpening::Read).runtimeFlags);
    if (fd < 0)
        CloseKeepingLastError(file);
    return fd;
}

int OpenFileToRead(const QString &path, CTimeValue *time, std::int64_t *size)
{
    const OpeningCall call = CallFor(FileOpening::Read);
    const HANDLE file = OpenHandle(path, call);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    // Time and size come from the opened handle, so they belong to the file this descriptor reads.
    if (!ReadTimeAndSize(file, time, size)) {
        CloseKeepingLastError(file);
        return -1;
    }
    return _open_osfhandle(reinterpret_cast<std::intptr_t>(file), call.runtimeFlags);
}

// A descriptor that the QFile did not take is closed here.
bool OpenFile(QFile &file, const QString &path, FileOpening how)
{
    const int fd = OpenFileDescriptor(path, how);
    if (fd < 0)
        return false;
    // AutoCloseHandle hands the descriptor to the QFile, which closes it.
    if (file.open(fd, QtModeFor(how), QFileDevice::AutoCloseHandle))
        return true;
    // The error is set by hand because the QFile's refusal leaves no host error.
    _close(fd);
    SetLastError(ERROR_IO_DEVICE);
    return false;
}

int OpenPlainFileToRead(HANDLE folder, const QString &relativePath, std::int64_t *size)
{
    // QString::utf16() is zero-terminated, so it can be passed as a wide string.
    const HANDLE file = OpenPlainFileBelow(folder, reinterpret_cast<LPCWSTR>(relativePath.utf16()));
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    if (!ReadTimeAndSize(file, nullptr, size)) {
        CloseKeepingLastError(file);
        return -1;
    }
    // The size was read from this handle before it is handed over.
    return _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY);
}

bool FileExists(QString path)
{
    CWidePath widePath;
    return ToWidePath(path, widePath) && IsFile(widePath);
}

bool FileExists(const CWidePath &path)
{
    // Copied so that ToLongPathChecked leaves the caller's path as it was.
    CWidePath widePath(path);
    return ToLongPathChecked(widePath) && IsFile(widePath);
}

bool HasAttribute(QString path, DWORD attribute)
{
    // "C:\dir\" is looked up as "C:\dir".
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    CWidePath widePath;
    if (!ToWidePath(path, widePath))
        return false;
    const DWORD attributes = GetFileAttributesW(widePath.text);
    // True when any bit of attribute is set; a failed lookup gives false.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute);
}

bool FolderExists(QString path)
{
    return LookUpFolder(path) == Lookup::Present;
}

// A path too long for the program names nothing it could have put there; the
// step that would act on it fails on its length.
Lookup LookUpFile(const QString &path)
{
    CWidePath widePath;
    return ToWidePath(path, widePath) ? LookUpKind(widePath, false) : Lookup::Absent;
}

Lookup LookUpFile(const CWidePath &path)
{
    CWidePath widePath(path);
    return ToLongPathChecked(widePath) ? LookUpKind(widePath, false) : Lookup::Absent;
}

Lookup LookUpFolder(QString path)
{
    // Shorter than 3 characters, such as "C:", gives Absent; "C:\" passes and is chopped next.
    if (path.size() < 3)
        return Lookup::Absent;
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    CWidePath widePath;
    return ToWidePath(path, widePath) ? LookUpKind(widePath, true) : Lookup::Absent;
}

bool IsAbsenceError(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}

QString LookupFailureText(const QString &path)
{
    return QLatin1String("Unable to look up '") + path + QLatin1String("' !\n")
           + GetErrorTextW(kLastErrorCode).ToQString();
}

bool CreateFolderPath(QString path)
{
    // Paths of 3 characters or fewer, such as "C:\", count as existing without a lookup.
    if (path.size() <= 3)
        return true;
    // Refused before any parent is created: the whole path must fit.
    CWidePath widePath;
    if (!ToWidePath(path, widePath))
        return false;
    // A present folder returns true and a failed lookup false; only Absent goes on to create it.
    const Lookup folder = LookUpFolder(path);
    if (folder != Lookup::Absent)
        return folder == Lookup::Present;
    const QString parent = ParentFolder(path);
    // Stops when ParentFolder gives the same path back, which would otherwise recurse without end.
    if (parent == path || !CreateFolderPath(parent))
        return false;
    // Parents first, as CreateDirectoryW creates only the last level.
    return CreateDirectoryW(widePath.text, nullptr);
}

QString RemoveFile(QString path)
{
    const QString failure = QStringLiteral("Unable to delete file; ");
    CWidePath widePath;
    if (!ToWidePath(path, widePath))
        return failure + PathTooLongText() + QLatin1Char('.');
    const DWORD attributes = GetFileAttributesW(widePath.text);
    if (attributes == INVALID_FILE_ATTRIBUTES && !IsAbsenceError(GetLastError()))
        return failure + LastErrorReason() + QLatin1Char('.');
    // A missing name or a folder returns no text; only a lookup failing for another reason is an
    // error.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return QString();
    // A read-only bit that stays would stop the deletion for a reason other
    // than the real one.
    const bool deleted =
        (!(attributes & FILE_ATTRIBUTE_READONLY) || SetFileAttributesW(widePath.text, FILE_ATTRIBUTE_NORMAL))
        && DeleteFileW(widePath.text);
    // A file gone by the time of the delete still counts as deleted.
    if (deleted || GetLastError() == ERROR_FILE_NOT_FOUND)
        return QString();
    return failure + LastErrorReason() + QLatin1Char('.');
}

bool RemoveEmptyFolder(QString path)
{
    CWidePath widePath;
    // RemoveDirectoryW fails on a folder that still holds entries.
    return ToWidePath(path, widePath) && RemoveDirectoryW(widePath.text);
}

bool GetFileTimeAndSize(QString path, CTimeValue *time, std::int64_t *size)
{
    // Checked before CWidePath cuts the text to its capacity, so an overlong path fails with
    // ERROR_FILENAME_EXCED_RANGE rather than naming a shorter path.
    if (path.size() > kMaxPathLength) {
        ClearOutputs(time, size);
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return GetFileTimeAndSize(CWidePath(path), time, size);
}

bool GetFileTimeAndSize(const CWidePath &path, CTimeValue *time, std::int64_t *size)
{
    const HANDLE file = OpenForQuery(path);
    if (file == INVALID_HANDLE_VALUE) {
        // Outputs are zeroed so a caller never reads values left from before.
        ClearOutputs(time, size);
        return false;
    }
    const bool read = ReadTimeAndSize(file, time, size);
    CloseKeepingLastError(file);
    return read;
}

bool SetFileTimes(QString path, const CTimeValue *time)
{
    const CTimeValue stamp = time ? *time : CTimeValue(true);
    FILETIME fileTime;
    TimeValueToFileTime(stamp.seconds, fileTime);

    CWidePath widePath;
    if (!ToWidePath(path, widePath, false))
        return false;
    // FILE_WRITE_ATTRIBUTES is the only right setting times needs; the sharing lets the file stay
    // open elsewhere for reading and writing.
    const HANDLE file = CreateFileW(widePath.text, FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_NO_BUFFERING, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Creation, last-access and last-write times all get the same stamp.
    const bool stamped = SetFileTime(file, &fileTime, &fileTime, &fileTime);
    CloseKeepingLastError(file);
    return stamped;
}

// A line that could not be written completely is a failure, not a success.
bool AppendLineToFile(const CAnsiPath &path, const CFixedString<5000> &text)
{
    QFile file;
    if (!OpenFile(file, QString::fromLatin1(path.text, path.length), FileOpening::Append))
        return false;
    const QByteArray line = InTextMode(StampedLine(text));
    // errno is cleared first so a failure tells a host reason from none; EIO is used when none was
    // set.
    errno = 0;
    // A short write fails even with no error; flush pushes Qt's buffer to the descriptor so its
    // failure shows here.
    if (file.write(line) != line.size() || !file.flush()) {
        SetLastErrorFromErrno(errno ? errno : EIO);
        return false;
    }
    // Cleared on success so callers see no leftover error.
    SetLastError(ERROR_SUCCESS);
    return true;
}

// A free name is taken by a rename that replaces nothing; a name taken in
// the meantime is looked at again.
bool MoveIntoPlace(const CWidePath &file, const CWidePath &target)
{
    DWORD attributes = GetFileAttributesW(target.text);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Flags 0 refuse to replace; a file that took the name meanwhile makes the rename fail
        // with ERROR_ALREADY_EXISTS, and its attributes are read again for the replacing path.
        if (MoveFileExW(file.text, target.text, 0))
            return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        attributes = GetFileAttributesW(target.text);
    }
    // A reparse point at the target is refused before anything is replaced.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    // The read-only bit is cleared so that the replacing rename is not refused by it.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)
        && !SetFileAttributesW(target.text, FILE_ATTRIBUTE_NORMAL))
        return false;
    // Attributes still invalid here, with the name gone after ERROR_ALREADY_EXISTS, go straight to
    // the replacing rename.
    return MoveFileExW(file.text, target.text, MOVEFILE_REPLACE_EXISTING);
}
