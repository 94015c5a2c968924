/*
 * Splits a Windows path into the file it names and, where a ':' suffix applies, an alternate data
 * stream stored as an extended attribute, then runs attribute calls on that file. ResolveTarget
 * comes first: it resolves the HostLocation and, for a stream, cuts the location's name back to
 * the file part and fills streamAttribute. ResolvePlainPath wraps it for calls that refuse
 * streams. StreamCall opens the file itself through an O_PATH descriptor, refuses links and, for
 * changes, what HardLinkRefusal refuses, then hands the call a path reaching that descriptor.
 */
#include "platform/filetarget.h"

#include "platform/filerules.h"
#include "platform/hostpath.h"
#include "platform/win32errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Matched against the lowercased name, so ":$DATA" or ":$Data" count too; the attribute written
// always ends in ":$DATA".
const QByteArray kStreamType(":$data");

// A file system without extended attributes has no streams at all.
DWORD StreamError(int error, const HostLocation &file)
{
    // ENODATA is an attribute that is not there, so both errors read as a missing stream.
    if (error == ENODATA || error == ENOTSUP)
        return ERROR_FILE_NOT_FOUND;
    return file.ErrorFor(error);
}

} // namespace

bool ResolveTarget(LPCWSTR path, HostTarget *target, const HostTarget *sibling)
{
    QByteArray hostPath;
    if (!ResolveHostPath(path, &hostPath) || !target->file.Resolve(hostPath, sibling ? &sibling->file : nullptr))
        return false;
    const QByteArray name = target->file.name();
    // The index after the last '/', or 0 when there is none, since lastIndexOf gives -1.
    const int nameStart = name.lastIndexOf('/') + 1;
    const bool typed = name.toLower().endsWith(kStreamType);
    const QByteArray untyped = typed ? name.chopped(kStreamType.size()) : name;
    // Typed, the stream is the last name before the type, so that a file
    // whose own name holds ':' has streams too.
    const int colon = typed ? untyped.lastIndexOf(':') : untyped.indexOf(':', nameStart);
    struct stat info;
    // colon below nameStart means no colon at all or one only in a folder name. An untyped name
    // that exists as it is, such as a file really named "b:c", names that file and gets no stream.
    if (colon < nameStart
        || (!typed && ::fstatat(target->file.folder(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0))
        return true;

    // For "dir/f:s:$DATA", untyped is "dir/f:s", colon is 5, the stream is "s" and the name
    // becomes "dir/f".
    const QByteArray stream = untyped.mid(colon + 1);
    target->file.SetName(untyped.left(colon));
    // Refuses "f:" (empty stream), "f:a:b" (the first colon leaves "a:b") and ":s" (no file part).
    // The name was already cut back above, so the target keeps the shortened name after this
    // failure.
    if (stream.isEmpty() || stream.contains(':') || colon == nameStart) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    target->streamAttribute = "user.DosStream." + stream + ":$DATA";
    return true;
}

bool ResolvePlainPath(LPCWSTR path, HostTarget *target, const HostTarget *sibling)
{
    if (!ResolveTarget(path, target, sibling))
        return false;
    if (target->IsStream()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return true;
}

DWORD StreamCall(const HostTarget &target, StreamAccess access, const std::function<int(const char *)> &call)
{
    FileDescriptor file(target.file.OpenPath());
    if (!file.isOpen())
        return target.file.ErrorFor(errno);
    struct stat info;
    // Below a confined root OpenPath adds O_NOFOLLOW, so a link opens as the link itself and is
    // caught here; if fstat fails the call goes ahead.
    if (::fstat(file.get(), &info) == 0 && S_ISLNK(info.st_mode))
        return ERROR_CANT_ACCESS_FILE;
    const DWORD refusal =
        access == StreamAccess::Change ? HardLinkRefusal(target.file, file.get()) : DWORD(ERROR_SUCCESS);
    if (refusal != ERROR_SUCCESS)
        return refusal;
    // call reports failure by a negative result with errno set.
    if (call(DescriptorPath(file.get()).constData()) < 0)
        return StreamError(errno, target.file);
    return ERROR_SUCCESS;
}
