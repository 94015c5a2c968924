// Preloaded into the program by the tests (LD_PRELOAD): stops it just before
// one of its file system calls, chosen by kind, by a name it acts on and by
// how many such calls came before. The call never happens (a close still
// releases its descriptor, as the kernel's does when it fails); instead the
// process is killed with SIGKILL, or the call fails with a given errno.
//
//     WZ_FAULT_CALL   a kind or several, separated by commas: rename, unlink,
//                     mkdir, open (to create or write), write, stamp (times,
//                     modes, extended attributes), sync (a flush to the
//                     disk) or any of these file-changing kinds; lookup (the
//                     stat family, access, readlink, an open to read or to
//                     resolve, openat2 through syscall() too, opening a
//                     folder's listing), read, list (directory reads) or
//                     close
//     WZ_FAULT_PAUSE  a FIFO: instead of failing, the call waits there until
//                     the test lets it go on (see WaitAtPause)
//     WZ_FAULT_NAME   a text that a path of the call (for a descriptor, the
//                     file it is open on) must contain; empty: every call.
//                     For the lookup, read, list and close kinds a path
//                     relative to a folder descriptor is matched with that
//                     folder's path before it
//     WZ_FAULT_AT     the 1-based count of the matching call to stop; 0: none
//     WZ_FAULT_ERRNO  the errno to fail with instead of the kill
//     WZ_FAULT_AND_LATER  when set, every later matching call fails too
//     WZ_FAULT_TALLY  a file that gets the number of matching calls at exit
//     WZ_FAULT_REPORT when set, a call that fails is named on standard error
//
// Standard input, output and error are never counted: they change no file.
// The C library's streams reach the kernel without passing the write calls
// here, so a stream's writes are stopped where they are handed over: fwrite,
// and a flush (fflush, fclose) that has data to write.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class Kind { Rename, Unlink, Mkdir, Open, Write, Stamp, Sync, Lookup, Read, List, Close };

// The library's own calls (finding a descriptor's path) are no program calls.
thread_local bool inside = false;

template <typename Function>
Function Next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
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
    case Kind::Lookup:
        return "lookup";
    case Kind::Read:
        return "read";
    case Kind::List:
        return "list";
    case Kind::Close:
        return "close";
    case Kind::Stamp:
        break;
    }
    return "stamp";
}

unsigned KindBit(Kind kind)
{
    return 1u << static_cast<unsigned>(kind);
}

// "any" stands for the file-changing kinds only, as it always has.
bool IsChangingKind(Kind kind)
{
    return kind != Kind::Lookup && kind != Kind::Read && kind != Kind::List && kind != Kind::Close;
}

// The kinds that a comma-separated list names, as bits.
unsigned KindsOf(const std::string &call)
{
    unsigned kinds = 0;  // those that WZ_FAULT_CALL names, as KindBit bits
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = call.find(',', start);
        const std::string item = call.substr(start, comma == std::string::npos ? comma : comma - start);
        for (int each = 0; each <= static_cast<int>(Kind::Close); ++each) {
            const Kind kind = static_cast<Kind>(each);
            if (item == KindName(kind) || (item == "any" && IsChangingKind(kind)))
                kinds |= KindBit(kind);
        }
        if (comma == std::string::npos)
            return kinds;
        start = comma + 1;
    }
}

struct Fault
{
    unsigned kinds = 0;  // those that WZ_FAULT_CALL names, as KindBit bits
    std::string name;
    long at = 0;
    int error = 0;
    bool andLater = false;
    bool report = false;
    const char *tally = nullptr;
    const char *pause = nullptr;
    std::atomic<long> matched{0};
    bool exiting = false;

    Fault()
        : kinds(KindsOf(Setting("WZ_FAULT_CALL")))
        , name(Setting("WZ_FAULT_NAME"))
        , at(std::atol(Setting("WZ_FAULT_AT")))
        , error(std::atoi(Setting("WZ_FAULT_ERRNO")))
        , andLater(std::getenv("WZ_FAULT_AND_LATER") != nullptr)
        , report(std::getenv("WZ_FAULT_REPORT") != nullptr)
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


bool Watches(Kind kind)
{
    const Fault &fault = TheFault();
    return !fault.exiting && !inside && (fault.kinds & KindBit(kind)) != 0;
}

bool Names(const char *path, const std::string &name)
{
    return path && std::strstr(path, name.c_str()) != nullptr;
}

std::string DescriptorTarget(int fd)
{
    const int error = errno;
    inside = true;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    inside = false;
    errno = error;
    return length > 0 ? std::string(target, std::size_t(length)) : std::string();
}

void Report(Kind kind, const char *path)
{
    const std::string line = std::string("syscallfaults: failing ") + KindName(kind) + ' ' + (path ? path : "") + '\n';
    static const auto next = Next<decltype(&::write)>("write");
    next(STDERR_FILENO, line.data(), line.size());
}

// The pause's handshake on the FIFO: a byte written once the test reads it
// tells that the program waits; the end of what the test then writes lets it
// go on. The C library's own calls, not ours, so that nothing is counted.
void WaitAtPause(const char *fifo)
{
    static const auto nextOpen = Next<decltype(&::open)>("open");
    static const auto nextWrite = Next<decltype(&::write)>("write");
    static const auto nextRead = Next<decltype(&::read)>("read");
    static const auto nextClose = Next<decltype(&::close)>("close");
    const int error = errno;
    int fd = nextOpen(fifo, O_WRONLY | O_CLOEXEC, 0);
    if (fd >= 0) {
        nextWrite(fd, "p", 1);
        nextClose(fd);
    }
    fd = nextOpen(fifo, O_RDONLY | O_CLOEXEC, 0);
    char byte;
    while (fd >= 0 && nextRead(fd, &byte, 1) > 0) {
    }
    if (fd >= 0)
        nextClose(fd);
    errno = error;
}

// True when the call is to fail with errno set; a kill never returns.
bool Stops(Kind kind, const char *path, const char *otherPath = nullptr)
{
    Fault &fault = TheFault();
    if (!Watches(kind))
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
    if (fault.report)
        Report(kind, path);
    errno = fault.error;
    return true;
}

bool StopsOnDescriptor(Kind kind, int fd)
{
    if (fd <= STDERR_FILENO || !Watches(kind))
        return false;
    return Stops(kind, TheFault().name.empty() ? "" : DescriptorTarget(fd).c_str());
}

// A call on a path, relative to a folder descriptor unless it is absolute.
bool StopsAt(Kind kind, int folder, const char *path)
{
    if (!Watches(kind))
        return false;
    if (TheFault().name.empty() || folder == AT_FDCWD || (path && path[0] == '/'))
        return Stops(kind, path);
    const std::string full = DescriptorTarget(folder) + '/' + (path ? path : "");
    return Stops(kind, full.c_str());
}

// A lookup on a descriptor when the path is empty (AT_EMPTY_PATH).
bool StopsLookupAt(int folder, const char *path)
{
    if (path && path[0] == '\0' && folder <= STDERR_FILENO)
        return false;
    return StopsAt(Kind::Lookup, folder, path);
}

bool ChangesFile(int flags)
{
    return (flags & (O_CREAT | O_TRUNC | O_WRONLY | O_RDWR | O_APPEND)) != 0;
}

// An open to create or write keeps its own kind; any other one is a lookup.
bool StopsOpen(int folder, const char *path, std::uint64_t flags)
{
    if (ChangesFile(static_cast<int>(flags)))
        return Stops(Kind::Open, path);
    return StopsAt(Kind::Lookup, folder, path);
}

// A failed close has released its descriptor all the same.
template <typename Close>
int Closed(bool fails, Close close)
{
    const int result = close();
    if (!fails)
        return result;
    errno = TheFault().error;
    return -1;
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

#define WZ_NEXT(function) static const auto next = Next<decltype(&::function)>(#function)

#define WZ_MODE_ARGUMENT(flags)                                                                                    \
    mode_t mode = 0;                                                                                               \
    if (TakesMode(flags)) {                                                                                        \
        va_list arguments;                                                                                         \
        va_start(arguments, flags);                                                                                \
        mode = va_arg(arguments, mode_t);                                                                          \
        va_end(arguments);                                                                                         \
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
    return StopsOpen(AT_FDCWD, path, std::uint64_t(flags)) ? -1 : next(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    WZ_NEXT(open64);
    WZ_MODE_ARGUMENT(flags)
    return StopsOpen(AT_FDCWD, path, std::uint64_t(flags)) ? -1 : next(path, flags, mode);
}

int openat(int folder, const char *path, int flags, ...)
{
    WZ_NEXT(openat);
    WZ_MODE_ARGUMENT(flags)
    return StopsOpen(folder, path, std::uint64_t(flags)) ? -1 : next(folder, path, flags, mode);
}

int openat64(int folder, const char *path, int flags, ...)
{
    WZ_NEXT(openat64);
    WZ_MODE_ARGUMENT(flags)
    return StopsOpen(folder, path, std::uint64_t(flags)) ? -1 : next(folder, path, flags, mode);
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
    if (!StopsFlush(stream)) {
        const bool fails = stream && StopsOnDescriptor(Kind::Close, ::fileno(stream));
        return Closed(fails, [&] { return next(stream); }) == 0 ? 0 : EOF;
    }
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

// Lookups.

int stat(const char *path, struct stat *info)
{
    WZ_NEXT(stat);
    return Stops(Kind::Lookup, path) ? -1 : next(path, info);
}

int stat64(const char *path, struct stat64 *info)
{
    WZ_NEXT(stat64);
    return Stops(Kind::Lookup, path) ? -1 : next(path, info);
}

int lstat(const char *path, struct stat *info)
{
    WZ_NEXT(lstat);
    return Stops(Kind::Lookup, path) ? -1 : next(path, info);
}

int lstat64(const char *path, struct stat64 *info)
{
    WZ_NEXT(lstat64);
    return Stops(Kind::Lookup, path) ? -1 : next(path, info);
}

int fstat(int fd, struct stat *info)
{
    WZ_NEXT(fstat);
    return StopsOnDescriptor(Kind::Lookup, fd) ? -1 : next(fd, info);
}

int fstat64(int fd, struct stat64 *info)
{
    WZ_NEXT(fstat64);
    return StopsOnDescriptor(Kind::Lookup, fd) ? -1 : next(fd, info);
}

int fstatat(int folder, const char *path, struct stat *info, int flags)
{
    WZ_NEXT(fstatat);
    return StopsLookupAt(folder, path) ? -1 : next(folder, path, info, flags);
}

int fstatat64(int folder, const char *path, struct stat64 *info, int flags)
{
    WZ_NEXT(fstatat64);
    return StopsLookupAt(folder, path) ? -1 : next(folder, path, info, flags);
}

int statx(int folder, const char *path, int flags, unsigned int mask, struct statx *info)
{
    WZ_NEXT(statx);
    return StopsLookupAt(folder, path) ? -1 : next(folder, path, flags, mask, info);
}

int access(const char *path, int mode)
{
    WZ_NEXT(access);
    return Stops(Kind::Lookup, path) ? -1 : next(path, mode);
}

int faccessat(int folder, const char *path, int mode, int flags)
{
    WZ_NEXT(faccessat);
    return StopsAt(Kind::Lookup, folder, path) ? -1 : next(folder, path, mode, flags);
}

ssize_t readlink(const char *path, char *buffer, size_t size)
{
    WZ_NEXT(readlink);
    return Stops(Kind::Lookup, path) ? -1 : next(path, buffer, size);
}

ssize_t readlinkat(int folder, const char *path, char *buffer, size_t size)
{
    WZ_NEXT(readlinkat);
    return StopsLookupAt(folder, path) ? -1 : next(folder, path, buffer, size);
}

ssize_t getxattr(const char *path, const char *name, void *value, size_t size)
{
    WZ_NEXT(getxattr);
    return Stops(Kind::Lookup, path) ? -1 : next(path, name, value, size);
}

ssize_t lgetxattr(const char *path, const char *name, void *value, size_t size)
{
    WZ_NEXT(lgetxattr);
    return Stops(Kind::Lookup, path) ? -1 : next(path, name, value, size);
}

DIR *opendir(const char *path)
{
    WZ_NEXT(opendir);
    return Stops(Kind::Lookup, path) ? nullptr : next(path);
}

DIR *fdopendir(int fd)
{
    WZ_NEXT(fdopendir);
    return StopsOnDescriptor(Kind::Lookup, fd) ? nullptr : next(fd);
}

// openat2 has no wrapper in the C library: it comes through syscall(), whose
// other calls pass on with all six argument registers.
long syscall(long number, ...)
{
    WZ_NEXT(syscall);
    va_list arguments;
    va_start(arguments, number);
    long argument[6];
    for (long &each : argument)
        each = va_arg(arguments, long);
    va_end(arguments);
    if (number == SYS_openat2) {
        const auto *how = reinterpret_cast<const open_how *>(argument[2]);
        if (StopsOpen(int(argument[0]), reinterpret_cast<const char *>(argument[1]), how ? how->flags : 0))
            return -1;
    }
    return next(number, argument[0], argument[1], argument[2], argument[3], argument[4], argument[5]);
}

// Reads.

ssize_t read(int fd, void *buffer, size_t count)
{
    WZ_NEXT(read);
    return StopsOnDescriptor(Kind::Read, fd) ? -1 : next(fd, buffer, count);
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    WZ_NEXT(pread);
    return StopsOnDescriptor(Kind::Read, fd) ? -1 : next(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void *buffer, size_t count, off64_t offset)
{
    WZ_NEXT(pread64);
    return StopsOnDescriptor(Kind::Read, fd) ? -1 : next(fd, buffer, count, offset);
}

ssize_t readv(int fd, const iovec *vector, int count)
{
    WZ_NEXT(readv);
    return StopsOnDescriptor(Kind::Read, fd) ? -1 : next(fd, vector, count);
}

// Directory reads.

dirent *readdir(DIR *folder)
{
    WZ_NEXT(readdir);
    return StopsOnDescriptor(Kind::List, ::dirfd(folder)) ? nullptr : next(folder);
}

dirent64 *readdir64(DIR *folder)
{
    WZ_NEXT(readdir64);
    return StopsOnDescriptor(Kind::List, ::dirfd(folder)) ? nullptr : next(folder);
}

ssize_t getdents64(int fd, void *buffer, size_t size)
{
    WZ_NEXT(getdents64);
    return StopsOnDescriptor(Kind::List, fd) ? -1 : next(fd, buffer, size);
}

// Closes.

int close(int fd)
{
    WZ_NEXT(close);
    const bool fails = StopsOnDescriptor(Kind::Close, fd);
    return Closed(fails, [&] { return next(fd); });
}

int closedir(DIR *folder)
{
    WZ_NEXT(closedir);
    const bool fails = StopsOnDescriptor(Kind::Close, ::dirfd(folder));
    return Closed(fails, [&] { return next(folder); });
}

} // extern "C"
