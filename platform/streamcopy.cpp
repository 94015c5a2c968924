#include "platform/streamcopy.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

std::atomic<bool> kernelCopyEnabled{true};

// The kernel will not copy between these two files (another file system, a
// pipe, an old kernel, a sandbox that filters the call); reading and writing can.
bool KernelRefuses(int error)
{
    switch (error) {
    case ENOSYS:
    case EXDEV:
    case EINVAL:
    case EBADF:
    case EOPNOTSUPP:
    case EPERM:
    case ETXTBSY:
        return true;
    default:
        return false;
    }
}

// What one read gives, written whole: the count, 0 at the end, or -1.
ssize_t ReadAndWrite(int from, int to, char *buffer, std::size_t size)
{
    ssize_t count;
    do
        count = ::read(from, buffer, size);
    while (count < 0 && errno == EINTR);
    for (ssize_t written = 0; written < count;) {
        const ssize_t step = ::write(to, buffer + written, static_cast<std::size_t>(count - written));
        if (step > 0)
            written += step;
        else if (step == 0 || errno != EINTR)
            return -1;
    }
    return count;
}

} // namespace

// The kernel copy may stop short of the block; it is repeated until the block
// is full, so that blocks stay as long as a read would make them. A kernel copy
// that moves nothing at the start of a block is checked by a read: some file
// systems (/proc among them) give their data only to reads.
std::int64_t CopyFileBlock(int from, int to, void *buffer, std::size_t size)
{
    bool inKernel = kernelCopyEnabled.load(std::memory_order_relaxed);
    std::size_t moved = 0;
    while (moved < size) {
        ssize_t count = 0;
        if (inKernel) {
            count = ::copy_file_range(from, nullptr, to, nullptr, size - moved, 0);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && !KernelRefuses(errno))
                return -1;
            if (count == 0 && moved > 0)
                break;
            inKernel = count > 0;
        }
        if (!inKernel)
            count = ReadAndWrite(from, to, static_cast<char *>(buffer), size - moved);
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        moved += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(moved);
}

void SetKernelCopyEnabled(bool enabled)
{
    kernelCopyEnabled.store(enabled, std::memory_order_relaxed);
}
