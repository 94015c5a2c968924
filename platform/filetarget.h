#pragma once

// Inside the layer: what a Windows path names for the file calls, a file or
// one of its alternate data streams.

#include "platform/hostlocation.h"
#include "platform/win32types.h"

#include <QByteArray>

#include <functional>

// A Windows path as the host sees it. "file:stream" names an alternate data
// stream, kept as an extended attribute in the form Samba uses, so that
// streams written by a Windows client of a Samba share are found here too.
// The host allows ':' in names: a name that exists as it is names that file.
// Windows' full form "file:stream:$DATA" always names a stream, so that a
// caller can name one that no file of that name stands in for.
struct HostTarget
{
    HostLocation file;
    QByteArray streamAttribute;

    bool IsStream() const { return !streamAttribute.isEmpty(); }
};

// False with the last error set. A path in the same folder as sibling's uses
// sibling's folder (see HostLocation::Resolve).
bool ResolveTarget(LPCWSTR path, HostTarget *target, const HostTarget *sibling = nullptr);

// For the calls that do not handle streams: a stream gives ERROR_NOT_SUPPORTED.
bool ResolvePlainPath(LPCWSTR path, HostTarget *target, const HostTarget *sibling = nullptr);

enum class StreamAccess { Query, Change };

// The extended attributes of the file itself: below a confined root a link
// is not followed to another file's attributes, and a file with other hard
// links keeps its streams. call gets a path that reaches the file; 0 or the
// Win32 error.
DWORD StreamCall(const HostTarget &target, StreamAccess access, const std::function<int(const char *)> &call);
