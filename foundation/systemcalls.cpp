#include "foundation/systemcalls.h"

#include "platform/win32.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

using Folder = CAnsiPath;
constexpr int kCapacity = kMaxAnsiPathLength;

void AppendCut(Folder &path, const char *bytes, int count)
{
    for (int i = 0; i < count && path.length < kCapacity; ++i)
        path.text[path.length++] = bytes[i];
    path.text[path.length] = 0;
}

void AppendBackslash(Folder &path)
{
    AppendCut(path, "\\", 1);
}

bool EndsWithBackslash(const Folder &path)
{
    return path.length > 0 && path.text[path.length - 1] == '\\';
}

// The position of the last backslash before `end`, or -1.
int LastBackslashBefore(const Folder &path, int end)
{
    for (int i = end - 1; i >= 0; --i) {
        if (path.text[i] == '\\')
            return i;
    }
    return -1;
}

bool IsRelative(const Folder &path)
{
    return path.text[0] != '\\' && path.text[1] != ':';
}

// A relative path below a folder, read segment by segment so that "..\" climbs
// from whatever the path has reached so far and ".\" stays where it is.
Folder BelowFolder(Folder folder, const Folder &relativePath)
{
    if (!EndsWithBackslash(folder))
        AppendBackslash(folder);
    const QList<QByteArray> segments = QByteArray(relativePath.text, relativePath.length).split('\\');
    for (int i = 0; i < segments.size(); ++i) {
        const QByteArray &segment = segments.at(i);
        if (segment == "..") {
            folder = UpOneFolder(folder);
        } else if (!segment.isEmpty() && segment != ".") {
            AppendCut(folder, segment.constData(), segment.size());
            if (i + 1 < segments.size())
                AppendBackslash(folder);
        }
    }
    return folder;
}

// The program's first argument as the executable's path: relative paths,
// including a bare file name, lie below the current folder.
Folder FallbackFilePath(const Folder &path, const Folder &currentFolder)
{
    if (path.length <= 3)
        return Folder();
    if (!IsRelative(path) || currentFolder.IsEmpty())
        return path;
    return BelowFolder(currentFolder, path);
}

Folder ModuleFilePath()
{
    Folder path;
    const DWORD count = GetModuleFileNameA(nullptr, path.text, kCapacity);
    // A path that did not fit ends at the terminator the call wrote.
    path.SetLength(static_cast<std::int16_t>(std::min<DWORD>(count, kCapacity - 1)));
    return path;
}

Folder CurrentFolder()
{
    Folder folder;
    GetCurrentDirectoryA(kCapacity - 1, folder.text);
    folder.UpdateLength();
    return folder;
}

// A variable is set when the lookup succeeds with a value.
std::optional<QString> VariableValue(const QString &name)
{
    WCHAR *buffer = nullptr;
    size_t length = 0;
    const int result = _wdupenv_s(&buffer, &length, reinterpret_cast<LPCWSTR>(name.utf16()));
    std::optional<QString> value;
    if (result == 0 && length > 0)
        value = QString::fromUtf16(buffer, int(length) - 1);
    std::free(buffer);
    return value;
}

} // namespace

Folder GetExecutableFolder(const char *fallbackPath)
{
    Folder folder;
    FindExecutableFolder(folder, fallbackPath);
    return folder;
}

bool FindExecutableFolder(Folder &folder, const char *fallbackPath)
{
    return ExecutableFolderOf(folder, ModuleFilePath(), fallbackPath, CurrentFolder());
}

bool ExecutableFolderOf(Folder &folder, const Folder &modulePath, const char *fallbackPath,
                        const Folder &currentFolder)
{
    folder = modulePath;
    if (folder.IsEmpty() && fallbackPath)
        folder = FallbackFilePath(Folder(fallbackPath), currentFolder);
    if (folder.IsEmpty())
        return false;
    folder = UpOneFolder(folder);
    return true;
}

Folder UpOneFolder(Folder path)
{
    if (path.length < 3)
        return path;
    if (EndsWithBackslash(path))
        path.SetLength(static_cast<std::int16_t>(path.length - 1));
    const int last = LastBackslashBefore(path, path.length);
    // \\server\share keeps its share.
    const bool isUnc = path.text[1] == '\\';
    if (last >= 2 && !(isUnc && LastBackslashBefore(path, last) < 2))
        path.SetLength(static_cast<std::int16_t>(last));
    if (path.length < kCapacity)
        AppendBackslash(path);
    return path;
}

QString GetEnvVariable(const QString &name)
{
    // A 32-bit program sees the 32-bit "ProgramFiles"; the 64-bit one is wanted.
    if (name.compare(QLatin1String("ProgramFiles"), Qt::CaseInsensitive) == 0) {
        if (const std::optional<QString> value = VariableValue(QStringLiteral("ProgramW6432")))
            return *value;
    }
    return VariableValue(name).value_or(QString());
}

void SleepMs(int milliseconds)
{
    if (milliseconds > 0)
        Sleep(static_cast<DWORD>(milliseconds));
}

QString SetExecutableRights(const QString &)
{
    return QString();
}
