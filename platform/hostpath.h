#pragma once

#include "platform/win32types.h"

#include <QByteArray>
#include <QString>

// Turns a Windows-form path into the host path that names the same file: a
// "\\?\" prefix is dropped ("\\?\UNC\" becomes "\\") and every backslash
// becomes '/'. Drive-letter and UNC paths name nothing on this host: they give
// an empty text, which no Qt file class opens. On Windows this is the identity.
QString HostPath(const QString &path);

// The host path of a Windows-form path without links, empty when nothing lies
// at the name. It looks at every folder on the way and follows every link, so
// it serves only paths that no confined root holds (the package folder).
QString CanonicalHostPath(const QString &path);

// For the layer's own calls: the host path in the file system's encoding. A
// path that names nothing here gives false and sets ERROR_PATH_NOT_FOUND (drive
// letter) or ERROR_BAD_NETPATH (UNC).
bool ResolveHostPath(LPCWSTR path, QByteArray *hostPath);
