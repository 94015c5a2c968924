#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <cstdint>
#include <functional>

// Whole files and file facts, for the files the engine reads from the package
// folder and from the root and rewrites below the root. Every access goes
// through the layer's file calls, so that below a confined root no link is
// followed and nothing outside it is reached.

// How a whole file's line ends are read.
enum class LineEnds { AsStored, CrLfAsLf };

// The files a run reads from the root to learn its state (the version file,
// the control scripts) are small by nature; none that a release writes comes
// near this.
constexpr std::int64_t kMaxStateFileBytes = 1024 * 1024;

// Reading without a bound.
constexpr std::int64_t kAnySize = -1;

// The content of a file; false with the last error set and its text in *error
// when it cannot be opened or read, or holds more than maxBytes bytes
// (ERROR_FILE_TOO_LARGE).
bool ReadWholeFile(const QString &path, QByteArray *content, LineEnds lineEnds = LineEnds::AsStored,
                   QString *error = nullptr, std::int64_t maxBytes = kAnySize);

// Who may read a file besides its owner: the read bits of its mode for the
// owning group and for all others. A text read from a file goes only into
// files that no more accounts may read.
using FileReaders = QFileDevice::Permissions;
const FileReaders kEveryone = QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Whether a file read by target lets an account read what one read by source keeps from it.
bool LetsMoreRead(FileReaders target, FileReaders source);

// What the opening of a file that was read shows about it.
struct ReadFacts
{
    FileReaders readers = kEveryone;
    // Owned by the running account, one link, writable by no other account.
    bool ownPrivate = false;
};

// The same as ReadWholeFile (as stored, at most maxBytes bytes), with the
// facts of the opening that was read, so that no file that takes the name
// afterwards decides them.
bool ReadFileWithFacts(const QString &path, QByteArray *content, std::int64_t maxBytes, ReadFacts *facts);

// Replaces a file's content in one step: the content is written to a new file
// of a ".wzcopy~" name beside it, which takes over the old file's read, write
// and execute bits, and renamed over the name only when every byte was
// written and the file closed without error. A failure keeps the old
// file and gives false with the last error set; a link at the name is refused
// and never followed.
bool WriteFileSafely(const QString &path, const QByteArray &content);

// What a rewrite puts in place of a file's content (at most maxBytes bytes,
// empty when there is no file) into a new file that the given accounts may
// read; false when the file is to stay as it is.
using Rewriting = std::function<bool(const QByteArray &content, FileReaders newReaders, QByteArray *newContent)>;

// Whether a file written anew lets other accounts write it as its model does,
// or lets none but its owner write it (a file that a later run trusts).
enum class OtherWriters { AsTheModel, None };

// The same for content that depends on the file's own: the new file takes the
// read, write and execute bits of the opening that was read, or of
// rightsFrom (a file whose place it takes) when that file exists and is the
// running account's own, as IsOwnPrivateFile tells, so that another
// account's file at that name gives it no rights; a missing file is written
// anew with the host's rights for new files.
// With maxBytes kContentNotRead the old content is not read (the rewrite gets
// it empty). False with the last error set.
constexpr std::int64_t kContentNotRead = 0;
bool RewriteFileSafely(const QString &path, const QString &rightsFrom, std::int64_t maxBytes, const Rewriting &rewrite,
                       OtherWriters writers = OtherWriters::AsTheModel);

// What a name is, with links followed where the host follows them (outside a
// confined root); isLink tells whether the name itself is one. Below a
// confined root a link is not followed and counts as an existing file.
struct FileFacts
{
    bool lookupFailed = false;  // for any reason but "not there"; the last error tells why
    bool exists = false;
    bool isFile = false;
    bool isFolder = false;
    bool isLink = false;
};
FileFacts FileFactsOf(const QString &path);

// The text of the last error without the full stops at its end, for messages
// that put their own behind it.
QString LastErrorReason();

// A text up to its first NUL byte: what follows one is never shown or parsed.
QByteArray UpToFirstNul(QByteArray bytes);
QString Utf8UpToFirstNul(const QByteArray &bytes);
