#include "platform/contentcopy.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;
// What st_blocks counts in.
constexpr std::uint64_t kBlockBytes = 512;
// An end beyond any file: the copy stops at the source's end.
constexpr off_t kWholeFile = std::numeric_limits<off_t>::max();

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

// The bytes from start to end (or to the end of the source, when that comes
// first) at the same offsets in the target.
int CopyRange(int from, int to, off_t start, off_t end, std::vector<char> &buffer)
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
        if (const int error = WriteAllAt(to, buffer.data(), static_cast<std::size_t>(count), start))
            return error;
        start += count;
    }
    return 0;
}

// Only the data between the holes, up to the size the source had.
int CopyData(int from, int to, off_t size, std::vector<char> &buffer)
{
    for (off_t position = 0; position < size;) {
        const off_t data = ::lseek(from, position, SEEK_DATA);
        if (data < 0)
            return errno == ENXIO ? 0 : errno;
        if (data >= size)
            return 0;
        const off_t hole = ::lseek(from, data, SEEK_HOLE);
        if (hole < 0)
            return errno;
        const off_t end = std::min(hole, size);
        if (const int error = CopyRange(from, to, data, end, buffer))
            return error;
        position = end;
    }
    return 0;
}

}  // namespace

int CopyContent(int from, int to, const struct statx &source)
{
    std::vector<char> buffer(kBufferBytes);
    if (!MayHaveHoles(source))
        return CopyRange(from, to, 0, kWholeFile, buffer);
    const off_t size = static_cast<off_t>(source.stx_size);
    if (const int error = CopyData(from, to, size, buffer))
        return error;
    return ::ftruncate(to, size) == 0 ? 0 : errno;
}
