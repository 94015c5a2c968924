/*
 * Turns Windows-form paths into host paths: a long prefix is stripped, the rest classified as
 * drive-letter, network or host, and backslashes become '/'. ResolveHostPath applies the same
 * steps for the layer's own calls, setting a Win32 error for the kinds that name nothing here and
 * for an empty path.
 */
#include "platform/hostpath.h"

#include "platform/win32errors.h"

#include <QFile>
#include <QFileInfo>

namespace {

enum class PathKind { Host, DriveLetter, Network };

QString WithoutLongPrefix(const QString &path)
{
    // "\\?\UNC\srv\share" loses its eight-character prefix and gets "\\" back, giving
    // "\\srv\share", which KindOf then sees as a network path.
    if (path.startsWith(QLatin1String("\\\\?\\UNC\\"), Qt::CaseInsensitive))
        return QLatin1String("\\\\") + path.mid(8);
    if (path.startsWith(QLatin1String("\\\\?\\")))
        return path.mid(4);
    return path;
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

PathKind KindOf(const QString &path)
{
    // A drive-relative "C:x" counts too; isLetter accepts any Unicode letter.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return PathKind::DriveLetter;
    // Either separator counts, so "//srv" is a network path as well.
    if (path.size() >= 2 && IsSeparator(path.at(0)) && IsSeparator(path.at(1)))
        return PathKind::Network;
    return PathKind::Host;
}

} // namespace

QString HostPath(const QString &path)
{
    QString plain = WithoutLongPrefix(path);
    if (KindOf(plain) != PathKind::Host)
        return QString();
    return plain.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString CanonicalHostPath(const QString &path)
{
    return QFileInfo(HostPath(path)).canonicalFilePath();
}

bool ResolveHostPath(LPCWSTR path, QByteArray *hostPath)
{
    // A null path becomes empty and is refused below with ERROR_PATH_NOT_FOUND.
    const QString windowsPath = path ? QString::fromUtf16(path) : QString();
    const QString plain = WithoutLongPrefix(windowsPath);
    switch (KindOf(plain)) {
    case PathKind::DriveLetter:
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    case PathKind::Network:
        SetLastError(ERROR_BAD_NETPATH);
        return false;
    case PathKind::Host:
        break;
    }
    if (plain.isEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    *hostPath = QFile::encodeName(HostPath(plain));
    return true;
}
