/*
 * Converts Unix times to and from FILETIME, a count of 100-nanosecond ticks since 1601 split into
 * two 32-bit halves, and derives Windows attributes from a file mode.
 */
#include "platform/hoststat.h"

#include "platform/win32files.h"

#include <fcntl.h>

namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;

} // namespace

FILETIME ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds)
{
    const std::int64_t since1601 = seconds + kSecondsFrom1601To1970;
    // Unix time 0 gives 11644473600 × 10000000 = 116444736000000000 ticks; times before 1601 clamp
    // to 0.
    const std::uint64_t ticks = since1601 < 0 ? 0
                                              : static_cast<std::uint64_t>(since1601) * kTicksPerSecond
                                                    + nanoseconds / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

FILETIME ToFileTime(const timespec &time)
{
    return ToFileTime(time.tv_sec, static_cast<std::uint32_t>(time.tv_nsec));
}

FILETIME ToFileTime(const statx_timestamp &time)
{
    return ToFileTime(time.tv_sec, time.tv_nsec);
}

timespec ToTimespec(const FILETIME *time)
{
    // UTIME_OMIT makes utimensat leave that time as it is.
    if (!time)
        return timespec{0, UTIME_OMIT};
    const std::uint64_t ticks = (std::uint64_t(time->dwHighDateTime) << 32) | time->dwLowDateTime;
    // The reverse of the above: 116444736000000000 ticks give 0 seconds, and ticks below the
    // offset give negative seconds.
    const std::int64_t seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
    return timespec{static_cast<time_t>(seconds), static_cast<long>(ticks % kTicksPerSecond) * 100};
}

DWORD FileAttributesOf(int folderFd, const char *name, mode_t mode)
{
    DWORD attributes = 0;
    if (S_ISLNK(mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        struct stat target;
        // Flags 0 follow the link, so a link to a folder is both a reparse point and a directory;
        // a broken link is only a reparse point.
        if (::fstatat(folderFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode))
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (S_ISDIR(mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (!(mode & S_IWUSR)) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    // FILE_ATTRIBUTE_NORMAL only when no other attribute applies.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}
