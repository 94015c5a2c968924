/*
 * Implements the Win32 system-information calls over POSIX and Qt: the executable's path, the
 * current directory, environment lookup, the computer name, the OS version and network-connection
 * queries. Host paths are decoded, given backslashes and converted to Latin-1 before they reach a
 * caller's buffer. Each string call follows its own Win32 buffer rule and sets the last error on
 * both success and failure. Environment lookup tries the exact name first, then a case-insensitive
 * scan of environ.
 */
#include "platform/win32system.h"

#include "platform/callresult.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

extern char **environ;

namespace {

// The ANSI code page of this host is Latin-1; host paths are in the file
// system's encoding.
QByteArray AnsiWindowsPath(const QByteArray &hostPath)
{
    return QFile::decodeName(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\')).toLatin1();
}

// Text that fits is copied with its terminator, and its length is returned. Longer text is cut to
// size-1 bytes plus a terminator, and the call returns size with ERROR_INSUFFICIENT_BUFFER.
// Example: 4 bytes of text into size 4 copies 3 bytes and returns 4.
DWORD CopyCut(const QByteArray &text, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(text.size());
    if (length < size) {
        std::memcpy(buffer, text.constData(), length + 1);
        SetLastError(ERROR_SUCCESS);
        return length;
    }
    std::memcpy(buffer, text.constData(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// Windows compares variable names without regard to case; an exact match wins.
QString EnvironmentValue(const QString &name)
{
    const QByteArray key = name.toLocal8Bit();
    // An empty name, or one holding '=', cannot name a variable, so it gives an empty value.
    if (key.isEmpty() || key.contains('='))
        return QString();
    if (const char *value = std::getenv(key.constData()))
        return QString::fromLocal8Bit(value);
    // Entries are "NAME=value"; the first whose name matches without regard to case wins.
    for (char **entry = environ; *entry; ++entry) {
        const char *equals = std::strchr(*entry, '=');
        if (equals && QString::fromLocal8Bit(*entry, int(equals - *entry)).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLocal8Bit(equals + 1);
    }
    return QString();
}

QString NetBiosName()
{
    // Keeps the host name before its first dot, at most MAX_COMPUTERNAME_LENGTH characters,
    // upper-cased: "box.lan" gives "BOX".
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).left(MAX_COMPUTERNAME_LENGTH).toUpper();
}

} // namespace

void Sleep(DWORD milliseconds)
{
    // 1500 ms gives {1 s, 500000000 ns}. nanosleep writes the time left back into wait, so an
    // interrupted sleep resumes only for the remainder.
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    // Only the main executable (a null module) is known.
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char link[4096];
    // readlink writes no terminator, so the byte array is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", link, sizeof link - 1);
    if (length <= 0) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    return CopyCut(AnsiWindowsPath(QByteArray(link, static_cast<int>(length))), fileName, size);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    char current[4096];
    if (!::getcwd(current, sizeof current)) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    const QByteArray path = AnsiWindowsPath(QByteArray(current));
    // Unlike CopyCut, a short buffer receives nothing. The return is the size needed with the
    // terminator, e.g. 12 for an 11-character path.
    if (static_cast<DWORD>(path.size()) >= size || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<DWORD>(path.size()) + 1;
    }
    std::memcpy(buffer, path.constData(), static_cast<size_t>(path.size()) + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

int _wdupenv_s(WCHAR **buffer, size_t *length, LPCWSTR name)
{
    if (!buffer || !length || !name)
        return EINVAL;
    *buffer = nullptr;
    *length = 0;
    const QString value = EnvironmentValue(QString::fromUtf16(name));
    // An unset or empty variable succeeds with *buffer null and *length 0.
    if (value.isEmpty())
        return 0;
    // Counts UTF-16 units plus the terminator. The caller owns the malloc'd copy.
    const size_t units = static_cast<size_t>(value.size()) + 1;
    auto *copy = static_cast<WCHAR *>(std::malloc(units * sizeof(WCHAR)));
    if (!copy)
        return ENOMEM;
    std::memcpy(copy, value.utf16(), units * sizeof(WCHAR));
    *buffer = copy;
    *length = units;
    return 0;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const QString name = NetBiosName();
    const DWORD count = static_cast<DWORD>(name.size());
    // On failure *size includes the terminator ("BOX" needs 4); on success it does not.
    if (!buffer || *size <= count) {
        *size = count + 1;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.utf16(), (count + 1) * sizeof(WCHAR));
    *size = count;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW versionInformation)
{
    if (!versionInformation)
        return FailWith(ERROR_INVALID_PARAMETER);
    // The caller's record may be either kind; its first field tells which.
    const DWORD recordSize = versionInformation->dwOSVersionInfoSize;
    // An extended record is zeroed and marked as a server first. The assignment below then
    // overwrites only its leading base part.
    if (recordSize == sizeof(OSVERSIONINFOEXW)) {
        auto &record = static_cast<OSVERSIONINFOEXW &>(*versionInformation);
        record = OSVERSIONINFOEXW{};
        record.wProductType = VER_NT_SERVER;
    } else if (recordSize != sizeof(OSVERSIONINFOW)) {
        return FailWith(ERROR_INSUFFICIENT_BUFFER);
    }
    *versionInformation = OSVERSIONINFOW{recordSize, 6, 2, 9200, VER_PLATFORM_WIN32_NT, {}};
    return Succeed();
}

DWORD WNetGetConnectionW(LPCWSTR, LPWSTR, LPDWORD)
{
    // There are no mapped network drives, so every path is reported not connected, as both the
    // result and the last error.
    SetLastError(ERROR_NOT_CONNECTED);
    return ERROR_NOT_CONNECTED;
}
