#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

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

// The same (as stored, at most maxBytes bytes) only from a file that every
// account may read, as its mode shows for its group and all others: what it
// holds may then go into files that every account may read. Any other file
// gives false with ERROR_ACCESS_DENIED and *notPublic set, which tells it
// from a file that could not be opened.
bool ReadPublicFile(const QString &path, QByteArray *content, std::int64_t maxBytes, bool *notPublic = nullptr);

// Replaces a file's content in one step: the content is written to a new file
// of a ".wzcopy~" name beside it, which takes over the old file's read, write
// and execute bits, and renamed over the name only when every byte was
// written and the file closed without error. A failure keeps the old
// file and gives false with the last error set; a link at the name is refused
// and never followed.
bool WriteFileSafely(const QString &path, const QByteArray &content);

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
