#pragma once

#include <QByteArray>
#include <QString>

// Whole files and file facts on the host, for the files the engine reads from
// the package folder and rewrites below the root; every such access goes
// through HostPath here.

// How a whole file's line ends are read.
enum class LineEnds { AsStored, CrLfAsLf };

// The content of a file; false with the reason in *error when it cannot be opened.
bool ReadWholeFile(const QString &path, QByteArray *content, LineEnds lineEnds = LineEnds::AsStored,
                   QString *error = nullptr);

// Replaces a file's content in one step: a failed write keeps the old file.
bool WriteFileSafely(const QString &path, const QByteArray &content);

// What a name is, with links followed; isLink tells whether the name itself is one.
struct FileFacts
{
    bool exists = false;
    bool isFile = false;
    bool isFolder = false;
    bool isLink = false;
};
FileFacts FileFactsOf(const QString &path);

// The host path without links, empty when nothing lies at the name; costs a
// look at every folder on the way, so ask only where a link was seen.
QString CanonicalHostPath(const QString &path);

// A text up to its first NUL byte: what follows one is never shown or parsed.
QByteArray UpToFirstNul(QByteArray bytes);
QString Utf8UpToFirstNul(const QByteArray &bytes);
