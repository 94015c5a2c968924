// Preloaded into the program by the tests (LD_PRELOAD): stops it just before
// one of its file-changing system calls, chosen by kind, by a name it acts on
// and by how many such calls came before. The call never happens; instead the
// process is killed with SIGKILL, or the call fails with a given errno.
//
//     WZ_FAULT_CALL   rename, unlink, mkdir, open (to create or write), write,
//                     stamp (times, modes, extended attributes), sync (a
//                     flush to the disk) or any of them; or read: no fault,
//                     but a pause just after an opening to read (below)
//     WZ_FAULT_NAME   a text that a path of the call (for a descriptor, the
//                     file it is open on) must contain; empty: every call
//     WZ_FAULT_AT     the 1-based count of the matching call to stop; 0: none
//     WZ_FAULT_ERRNO  the errno to fail with instead of the kill
//     WZ_FAULT_AND_LATER  when set, every later matching call fails too
//     WZ_FAULT_TALLY  a file that gets the number of matching calls at exit
//     WZ_FAULT_PAUSE  a FIFO: instead of failing, the call waits there until
//                     the test lets it go on (see WaitAtPause)
//
// With read, the process stops itself (SIGSTOP) just after the matching
// opening to read, the file open, so that a test can change the file's name
// meanwhile; it goes on when it is continued (SIGCONT).
//
// Standard input, output and error are never counted: they change no file.
// The C library's streams reach the kernel without passing the write calls
// here, so a stream's writes are stopped where they are handed over: fwrite,
// and a flush (fflush, fclose) that has data to write.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdio_ext.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class Kind { Rename, Unlink, Mkdir, Open, Write, Stamp, Sync };

struct Fault
{
    std::string call;
    std::string name;
    long at = 0;
    int error = 0;
    bool andLater = false;
    const char *tally = nullptr;
    const char *pause = nullptr;
    std::atomic<long> matched{0};
    bool exiting = false;

    Fault()
        : call(Setting("WZ_FAULT_CALL"))
        , name(Setting("WZ_FAULT_NAME"))
        , at(std::atol(Setting("WZ_FAULT_AT")))
        , error(std::atoi(Setting("WZ_FAULT_ERRNO")))
        , andLater(std::getenv("WZ_FAULT_AND_LATER") != nullptr)
        , tally(std::getenv("WZ_FAULT_TALLY"))
        , pause(std::getenv("WZ_FAULT_PAUSE"))
    {
    }

    static const char *Setting(const char *variable)
    {
        const char *value = std::getenv(variable);
        return value ? value : "";
    }

    ~Fault()
    {
        // Writing the tally is no call of the program's.
        exiting = true;
        if (!tally)
            return;
        if (std::FILE *file = std::fopen(tally, "w")) {
            std::fprintf(file, "%ld\n", matched.load());
            std::fclose(file);
        }
    }
};

Fault &TheFault()
{
    static Fault fault;
    return fault;
}

const char *KindName(Kind kind)
{
    switch (kind) {
    case Kind::Rename:
        return "rename";
    case Kind::Unlink:
        return "unlink";
    case Kind::Mkdir:
        return "mkdir";
    case Kind::Open:
        return "open";
    case Kind::Write:
        return "write";
    case Kind::Sync:
        return "sync";
    case Kind::Stamp:
        break;
    }
    return "stamp";
}

bool Names(const char *path, const std::string &name)
{
    return path && std::strstr(path, name.c_str()) != nullptr;
}

std::string DescriptorTarget(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, std::size_t(length)) : std::string();
}

template <typename Function>
Function Next(const char *name);

// The pause's handshake on the FIFO: a byte written once the test reads it
// tells that the program waits; the end of what the test then writes lets it
// go on. The C library's own calls, not ours, so that nothing is counted.
void WaitAtPause(const char *fifo)
{
    static const auto nextOpen = Next<decltype(&::open)>("open");
    static const auto nextWrite = Next<decltype(&::write)>("write");
    const int error = errno;
    int fd = nextOpen(fifo, O_WRONLY | O_CLOEXEC, 0);
    if (fd >= 0) {
        nextWrite(fd, "p", 1);
        ::close(fd);
    }
    fd = nextOpen(fifo, O_RDONLY | O_CLOEXEC, 0);
    char byte;
    while (fd >= 0 && ::read(fd, &byte, 1) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    errno = error;
}

// True when the call is to fail with errno set; a kill never returns.
bool Stops(Kind kind, const char *path, const char *otherPath = nullptr)
{
    Fault &fault = TheFault();
    if (fault.exiting || (fault.call != "any" && fault.call != KindName(kind)))
        return false;
    if (!fault.name.empty() && !Names(path, fault.name) && !Names(otherPath, fault.name))
        return false;
    const long count = ++fault.matched;
    if (fault.at <= 0 || count < fault.at || (count > fault.at && !fault.andLater))
        return false;
    if (fault.pause) {
        WaitAtPause(fault.pause);
        return false;
    }
    if (fault.error == 0) {
        ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    }
    errno = fault.error;
    return true;
}

bool StopsOnDescriptor(Kind kind, int fd)
{
    if (fd <= STDERR_FILENO)
        return false;
    const Fault &fault = TheFault();
    if (fault.call != "any" && fault.call != KindName(kind))
        return false;
    return Stops(kind, fault.name.empty() ? "" : DescriptorTarget(fd).c_str());
}

bool ChangesFile(int flags)
{
    return (flags & (O_CREAT | O_TRUNC | O_WRONLY | O_RDWR | O_APPEND)) != 0;
}

// Only these flags come with a mode argument; reading one that is not there
// is undefined.
bool TakesMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool StopsStream(std::FILE *stream)
{
    return stream && StopsOnDescriptor(Kind::Write, ::fileno(stream));
}

// A flush that fails leaves nothing of its data behind, as a full disk would.
bool StopsFlush(std::FILE *stream)
{
    if (!stream || __fpending(stream) == 0 || !StopsStream(stream))
        return false;
    const int error = errno;
    __fpurge(stream);
    errno = error;
    return true;
}

template <typename Function>
Function Next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

#define WZ_NEXT(function) static const auto next = Next<decltype(&::function)>(#function)

#define WZ_MODE_ARGUMENT(flags)                                                                                    \
    mode_t mode = 0;                                                                                               \
    if (TakesMode(flags)) {                                                                                        \
        va_list arguments;                                                                                         \
        va_start(arguments, flags);                                                                                \
        mode = va_arg(arguments, mode_t);                                                                          \
        va_end(arguments);                                                                                         \
    }

// An opening to read that a test waits for.
int PausedAfterReadOpening(int fd, const char *path, int flags)
{
    Fault &fault = TheFault();
    if (fd >= 0 && !(flags & O_PATH) && !fault.exiting && fault.call == "read" && Names(path, fault.name)
        && ++fault.matched == fault.at)
        ::raise(SIGSTOP);
    return fd;
}

} // namespace

extern "C" {

int rename(const char *from, const char *to)
{
    WZ_NEXT(rename);
    return Stops(Kind::Rename, from, to) ? -1 : next(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    WZ_NEXT(renameat);
    return Stops(Kind::Rename, from, to) ? -1 : next(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    WZ_NEXT(renameat2);
    return Stops(Kind::Rename, from, to) ? -1 : next(fromFolder, from, toFolder, to, flags);
}

int unlink(const char *path)
{
    WZ_NEXT(unlink);
    return Stops(Kind::Unlink, path) ? -1 : next(path);
}

int unlinkat(int folder, const char *path, int flags)
{
    WZ_NEXT(unlinkat);
    return Stops(Kind::Unlink, path) ? -1 : next(folder, path, flags);
}

int rmdir(const char *path)
{
    WZ_NEXT(rmdir);
    return Stops(Kind::Unlink, path) ? -1 : next(path);
}

int mkdir(const char *path, mode_t mode)
{
    WZ_NEXT(mkdir);
    return Stops(Kind::Mkdir, path) ? -1 : next(path, mode);
}

int mkdirat(int folder, const char *path, mode_t mode)
{
    WZ_NEXT(mkdirat);
    return Stops(Kind::Mkdir, path) ? -1 : next(folder, path, mode);
}

int open(const char *path, int flags, ...)
{
    WZ_NEXT(open);
    WZ_MODE_ARGUMENT(flags)
    return ChangesFile(flags) && Stops(Kind::Open, path) ? -1 : next(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    WZ_NEXT(open64);
    WZ_MODE_ARGUMENT(flags)
    return ChangesFile(flags) && Stops(Kind::Open, path) ? -1 : next(path, flags, mode);
}

int openat(int folder, const char *path, int flags, ...)
{
    WZ_NEXT(openat);
    WZ_MODE_ARGUMENT(flags)
    if (!ChangesFile(flags))
        return PausedAfterReadOpening(next(folder, path, flags, mode), path, flags);
    return Stops(Kind::Open, path) ? -1 : next(folder, path, flags, mode);
}

int openat64(int folder, const char *path, int flags, ...)
{
    WZ_NEXT(openat64);
    WZ_MODE_ARGUMENT(flags)
    if (!ChangesFile(flags))
        return PausedAfterReadOpening(next(folder, path, flags, mode), path, flags);
    return Stops(Kind::Open, path) ? -1 : next(folder, path, flags, mode);
}

ssize_t write(int fd, const void *buffer, size_t count)
{
    WZ_NEXT(write);
    return StopsOnDescriptor(Kind::Write, fd) ? -1 : next(fd, buffer, count);
}

ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset)
{
    WZ_NEXT(pwrite);
    return StopsOnDescriptor(Kind::Write, fd) ? -1 : next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t count, off64_t offset)
{
    WZ_NEXT(pwrite64);
    return StopsOnDescriptor(Kind::Write, fd) ? -1 : next(fd, buffer, count, offset);
}

ssize_t writev(int fd, const iovec *vector, int count)
{
    WZ_NEXT(writev);
    return StopsOnDescriptor(Kind::Write, fd) ? -1 : next(fd, vector, count);
}

ssize_t copy_file_range(int from, loff_t *fromOffset, int to, loff_t *toOffset, size_t count, unsigned int flags)
{
    WZ_NEXT(copy_file_range);
    return StopsOnDescriptor(Kind::Write, to) ? -1 : next(from, fromOffset, to, toOffset, count, flags);
}

int ftruncate(int fd, off_t length)
{
    WZ_NEXT(ftruncate);
    return StopsOnDescriptor(Kind::Write, fd) ? -1 : next(fd, length);
}

int fsync(int fd)
{
    WZ_NEXT(fsync);
    return StopsOnDescriptor(Kind::Sync, fd) ? -1 : next(fd);
}

int fdatasync(int fd)
{
    WZ_NEXT(fdatasync);
    return StopsOnDescriptor(Kind::Sync, fd) ? -1 : next(fd);
}

size_t fwrite(const void *buffer, size_t size, size_t count, std::FILE *stream)
{
    WZ_NEXT(fwrite);
    return StopsStream(stream) ? 0 : next(buffer, size, count, stream);
}

int fflush(std::FILE *stream)
{
    WZ_NEXT(fflush);
    return StopsFlush(stream) ? EOF : next(stream);
}

int fclose(std::FILE *stream)
{
    WZ_NEXT(fclose);
    if (!StopsFlush(stream))
        return next(stream);
    const int error = errno;
    next(stream);
    errno = error;
    return EOF;
}

int utimensat(int folder, const char *path, const timespec times[2], int flags)
{
    WZ_NEXT(utimensat);
    return Stops(Kind::Stamp, path) ? -1 : next(folder, path, times, flags);
}

int futimens(int fd, const timespec times[2])
{
    WZ_NEXT(futimens);
    return StopsOnDescriptor(Kind::Stamp, fd) ? -1 : next(fd, times);
}

int fchmod(int fd, mode_t mode)
{
    WZ_NEXT(fchmod);
    return StopsOnDescriptor(Kind::Stamp, fd) ? -1 : next(fd, mode);
}

int fchmodat(int folder, const char *path, mode_t mode, int flags)
{
    WZ_NEXT(fchmodat);
    return Stops(Kind::Stamp, path) ? -1 : next(folder, path, mode, flags);
}

int setxattr(const char *path, const char *name, const void *value, size_t size, int flags)
{
    WZ_NEXT(setxattr);
    return Stops(Kind::Stamp, path) ? -1 : next(path, name, value, size, flags);
}

int removexattr(const char *path, const char *name)
{
    WZ_NEXT(removexattr);
    return Stops(Kind::Stamp, path) ? -1 : next(path, name);
}

} // extern "C"
