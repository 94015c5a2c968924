#include "platform/win32system.h"

#include "platform/win32errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// The ANSI code page of this host is Latin-1; host paths are in the file
// system's encoding.
QByteArray AnsiWindowsPath(const QByteArray &hostPath)
{
    return QFile::decodeName(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\')).toLatin1();
}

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

} // namespace

void Sleep(DWORD milliseconds)
{
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char link[4096];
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
    if (static_cast<DWORD>(path.size()) >= size || !buffer)
        return static_cast<DWORD>(path.size()) + 1;
    std::memcpy(buffer, path.constData(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}
