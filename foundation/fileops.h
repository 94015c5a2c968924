#pragma once

#include "foundation/fixedstring.h"
#include "foundation/timevalue.h"

#include <QString>

class QFile;

#include <cstdint>

// Testing, creating, stamping and deleting files and folders. Failures are
// false (the last error tells why) or, for RemoveFile, an error text.

bool FileExists(QString path);
bool FileExists(const CWidePath &path);
bool FolderExists(QString path);

// What a lookup of a name found. Absent only when the name, or a folder on its
// way, is not there (or its path is too long for the program to name); a
// lookup that fails for any other reason (an I/O error, denied access, a link
// on the way) is Failed, with the last error telling why. The existence tests above take a failure for false: whoever
// acts on an absence looks up with these.
enum class Lookup { Absent, Present, Failed };
Lookup LookUpFile(const QString &path);
Lookup LookUpFile(const CWidePath &path);
Lookup LookUpFolder(QString path);
// Whether a failed call's error says only that the name, or a folder on its
// way, is not there.
bool IsAbsenceError(DWORD error);
// "Unable to look up '<path>' !" and the last error's text on a line of its own.
QString LookupFailureText(const QString &path);
// Whether the name (a trailing backslash aside) carries the attribute flag.
bool HasAttribute(QString path, DWORD attribute);
bool CreateFolderPath(QString path);
QString RemoveFile(QString path);
bool RemoveEmptyFolder(QString path);
bool GetFileTimeAndSize(QString path, CTimeValue *time = nullptr, std::int64_t *size = nullptr);
bool GetFileTimeAndSize(const CWidePath &path, CTimeValue *time = nullptr, std::int64_t *size = nullptr);
bool SetFileTimes(QString path, const CTimeValue *time = nullptr);
bool AppendLineToFile(const CAnsiPath &path, const CFixedString<5000> &text);

// Renames a completed file over target in one step, also over a read-only
// one. A link at target is refused with ERROR_CANT_ACCESS_FILE, as a link on
// the way there is: nothing installed takes a link's place unnoticed.
bool MoveIntoPlace(const CWidePath &file, const CWidePath &target);

// How OpenFileDescriptor opens a file: to read it, to append to it (created
// when missing), to write it anew (emptied or created), or to write a new file
// whose name must not exist yet, also so that what was written can be read
// back through the same descriptor.
enum class FileOpening { Read, Append, Replace, CreateNew, CreateNewReadable };

// A run-time library descriptor on a regular file, opened through CreateFileW
// so that the host's rules for the installation root hold for stdio and Qt's
// file classes too; -1 with the last error set.
int OpenFileDescriptor(const QString &path, FileOpening how);
// A descriptor for writing a new file whose name must not exist yet, with
// the read, write and execute bits of the existing file model; -1 with the
// last error set.
int CreateFileLike(const QString &path, const QString &model);

// A file opened to read that is also the model of a new file: the new file
// takes the rights of this opening, never of a file that takes its name
// afterwards.
class FileToRead
{
public:
    FileToRead() = default;
    ~FileToRead();
    FileToRead(const FileToRead &) = delete;
    FileToRead &operator=(const FileToRead &) = delete;

    // False with the last error set.
    bool Open(const QString &path);
    bool IsOpen() const;
    // Whether it is the running account's own (see IsOwnPrivateFile).
    bool IsOwnPrivate() const;
    // As CreateFileLike, with this file as the model.
    int CreateLike(const QString &path) const;
    // The run-time library descriptor to read it through, handed over once;
    // -1 with the last error set.
    int TakeDescriptor();

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};
// A descriptor for reading, with the file's last-write time and size as the
// host reported them when it was opened (either may be null).
int OpenFileToRead(const QString &path, CTimeValue *time, std::int64_t *size);
// The same for a file below a folder opened with OpenPlainFolder (see
// confinement.h), opened only when it is a regular file and no symbolic link
// lies on the way below the folder; otherwise -1, and the caller looks closer.
int OpenPlainFileToRead(HANDLE folder, const QString &relativePath, std::int64_t *size);
// The same for a QFile, which closes the descriptor.
bool OpenFile(QFile &file, const QString &path, FileOpening how);
