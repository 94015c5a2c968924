#include "platform/contentcopy.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;
// What st_blocks counts in.
constexpr std::uint64_t kBlockBytes = 512;
// The smallest run of zeros left as a hole where the host cannot find holes:
// the usual block of a file system.
constexpr std::size_t kHoleBytes = 4096;

// Whether the file may have holes; a file system that reports no block count
// gives no reason to look for them.
bool MayHaveHoles(const struct statx &info)
{
    return (info.stx_mask & STATX_BLOCKS) && info.stx_blocks * kBlockBytes < info.stx_size;
}

// Writes all of the bytes at the offset, or gives the errno of the failure.
int WriteAllAt(int fd, const char *data, std::size_t count, off_t offset)
{
    while (count > 0) {
        const ssize_t written = ::pwrite(fd, data, count, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        count -= static_cast<std::size_t>(written);
        offset += written;
    }
    return 0;
}

// How the bytes of a range reach the target.
enum class Zeros { Written, LeftAsHoles };

bool IsAllZeros(const char *data, std::size_t count)
{
    return std::all_of(data, data + count, [](char byte) { return byte == 0; });
}

// Only the pieces that hold more than zeros.
int WriteWithoutZeros(int fd, const char *data, std::size_t count, off_t offset)
{
    for (std::size_t done = 0; done < count; done += kHoleBytes) {
        const std::size_t piece = std::min(kHoleBytes, count - done);
        if (IsAllZeros(data + done, piece))
            continue;
        if (const int error = WriteAllAt(fd, data + done, piece, offset + static_cast<off_t>(done)))
            return error;
    }
    return 0;
}

// The bytes from start to end (or to the end of the source, when that comes
// first) at the same offsets in the target.
int CopyRange(int from, int to, off_t start, off_t end, std::vector<char> &buffer, Zeros zeros)
{
    while (start < end) {
        const std::size_t wanted = std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(end - start));
        const ssize_t count = ::pread(from, buffer.data(), wanted, start);
        if (count == 0)
            return 0;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        const std::size_t read = static_cast<std::size_t>(count);
        if (const int error = zeros == Zeros::LeftAsHoles ? WriteWithoutZeros(to, buffer.data(), read, start)
                                                          : WriteAllAt(to, buffer.data(), read, start))
            return error;
        start += count;
    }
    return 0;
}

// Only the data between the holes, up to the size the source had. Where the
// host cannot tell where the holes lie, the rest is read whole, its zeros
// left as holes.
int CopyData(int from, int to, off_t size, std::vector<char> &buffer)
{
    for (off_t position = 0; position < size;) {
        const off_t data = ::lseek(from, position, SEEK_DATA);
        if ((data < 0 && errno == ENXIO) || data >= size)
            return 0;
        const off_t hole = data < 0 ? -1 : ::lseek(from, data, SEEK_HOLE);
        if (hole < 0)
            return CopyRange(from, to, position, size, buffer, Zeros::LeftAsHoles);
        const off_t end = std::min(hole, size);
        if (const int error = CopyRange(from, to, data, end, buffer, Zeros::Written))
            return error;
        position = end;
    }
    return 0;
}

bool SameTime(const struct statx_timestamp &one, const struct statx_timestamp &other)
{
    return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

// Another account may write the source while it is copied: grown, the copy
// would read what was never there at opening; written in place, its holes
// filled. Either changes its change time, which nobody can set.
int CheckUnchanged(int from, const struct statx &source)
{
    struct statx now;
    if (::statx(from, "", AT_EMPTY_PATH, STATX_SIZE | STATX_CTIME, &now) != 0)
        return errno;
    const bool unchanged = (now.stx_mask & (STATX_SIZE | STATX_CTIME)) == (STATX_SIZE | STATX_CTIME)
                           && now.stx_size == source.stx_size && SameTime(now.stx_ctime, source.stx_ctime);
    return unchanged ? 0 : EBUSY;
}

int CopyAll(int from, int to, const struct statx &source)
{
    std::vector<char> buffer(kBufferBytes);
    const off_t size = static_cast<off_t>(source.stx_size);
    if (!MayHaveHoles(source))
        return CopyRange(from, to, 0, size, buffer, Zeros::Written);
    if (const int error = CopyData(from, to, size, buffer))
        return error;
    return ::ftruncate(to, size) == 0 ? 0 : errno;
}

}  // namespace

int CopyContent(int from, int to, const struct statx &source)
{
    if (const int error = CopyAll(from, to, source))
        return error;
    return CheckUnchanged(from, source);
}
