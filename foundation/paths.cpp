#include "foundation/paths.h"

#include "platform/win32.h"

#include <cstring>

namespace {

const QChar kSeparator = QLatin1Char('\\');
const QChar kSlash = QLatin1Char('/');

constexpr int kLongPathThreshold = 250;
const char *const kLongPathPrefix = "\\\\?\\";
const char *const kLongNetworkPrefix = "\\\\?\\UNC";

bool IsSeparatorUnit(WCHAR unit)
{
    return unit == u'\\' || unit == u'/';
}

bool IsNetworkPath(const CWidePath &path)
{
    return path.length >= 2 && IsSeparatorUnit(path.text[0]) && IsSeparatorUnit(path.text[1]);
}

bool NeedsLongForm(const CWidePath &path)
{
    return path.length >= kLongPathThreshold && !path.StartsWithNoCase(kLongPathPrefix);
}

// The length that counts against the limit: a long-path prefix does not.
int UnprefixedLength(const CWidePath &path)
{
    if (path.StartsWithNoCase(kLongNetworkPrefix))
        return path.length - (int(std::strlen(kLongNetworkPrefix)) - 1);
    if (path.StartsWithNoCase(kLongPathPrefix))
        return path.length - int(std::strlen(kLongPathPrefix));
    return path.length;
}

} // namespace

QString ToNativeSeparators(QString path)
{
    return path.replace(kSlash, kSeparator);
}

QString ConvertSlashes(QString path, int kind)
{
    if (kind == kLinuxSlashes || kind == kOtherForwardSlashes)
        return path.replace(kSeparator, kSlash);
    return path.replace(kSlash, kSeparator);
}

QString WithTrailingBackslash(QString folder)
{
    if (!folder.endsWith(kSeparator))
        folder += kSeparator;
    return folder;
}

QString ParentFolder(QString path)
{
    if (path.size() <= 2)
        return path;
    if (path.endsWith(kSeparator))
        path.chop(1);

    // Nothing at or before the root's end is cut: the drive, or the share of a
    // network path.
    int rootEnd = 0;
    if (path.at(1) == kSeparator) {
        const int serverEnd = path.indexOf(kSeparator, 2);
        const int shareEnd = path.indexOf(kSeparator, serverEnd < 0 ? 0 : serverEnd + 1);
        if (shareEnd < 0)
            return path;
        rootEnd = shareEnd;
    } else if (path.at(1) == QLatin1Char(':')) {
        rootEnd = 2;
    }

    const int lastSeparator = path.lastIndexOf(kSeparator);
    if (lastSeparator < 0)
        return QString();
    if (lastSeparator >= rootEnd)
        path.truncate(lastSeparator);
    return path + kSeparator;
}

// The 8-bit text is in the ANSI code page, Latin-1 here, which converts both
// ways without loss; the result is cut at 250 bytes like every such text.
CAnsiPath ParentFolder(CAnsiPath path)
{
    const QString parent = ParentFolder(QString::fromLatin1(path.text, path.length));
    return CAnsiPath(parent.toLatin1().constData());
}

QString FileNameOf(QString path)
{
    const int lastSeparator = path.lastIndexOf(kSeparator);
    if (lastSeparator < 2)
        return path;
    return path.mid(lastSeparator + 1);
}

// Only a path that begins with two separators can name a share. Without that
// test every path of the form "\a\b\" was taken for a share root, and the
// access rights of such a folder would silently be left alone.
bool IsShareRoot(QString path)
{
    if (path.size() < 4)
        return true;
    if (path.at(1) == QLatin1Char(':'))
        return false;
    const QChar separator = path.contains(kSlash) ? kSlash : kSeparator;
    if (path.at(0) != separator || path.at(1) != separator)
        return false;
    const int serverEnd = path.indexOf(separator, 2);
    if (serverEnd < 0)
        return true;
    const int shareEnd = path.indexOf(separator, serverEnd + 1);
    if (shareEnd < 0)
        return true;
    return shareEnd == path.size() - 1;
}

CWidePath CopyWithBackslashes(const CWidePath &path)
{
    CWidePath copy(path);
    copy.reserved = 0;
    copy.ToBackslashes();
    return copy;
}

void ToLongPath(CWidePath &path)
{
    if (!NeedsLongForm(path))
        return;
    CWidePath longPath = CopyWithBackslashes(path);
    if (IsNetworkPath(longPath)) {
        longPath.Remove(0, 1);
        longPath.Insert(0, CWidePath(kLongNetworkPrefix));
    } else {
        longPath.Insert(0, CWidePath(kLongPathPrefix));
    }
    path = longPath;
}

const WCHAR *LongPathOf(CWidePath &target, const CWidePath &source)
{
    target = source;
    ToLongPath(target);
    return target.text;
}

bool ToWidePath(const QString &path, CWidePath &widePath, bool longForm)
{
    widePath = CWidePath(path);
    if (widePath.length != path.size() || UnprefixedLength(widePath) > kMaxPathLength) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (longForm)
        ToLongPath(widePath);
    return true;
}

bool ToLongPathChecked(CWidePath &path)
{
    if (UnprefixedLength(path) > kMaxPathLength) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    ToLongPath(path);
    return true;
}

QString PathTooLongText()
{
    return QStringLiteral("The path is longer than %1 characters").arg(kMaxPathLength);
}
