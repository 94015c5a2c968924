#pragma once

#include <QString>

// A host path in the form the program takes and shows: every '/' a backslash.
QString WindowsPath(const QString &hostPath);

// The same for a folder, always ending in a backslash.
QString WindowsFolder(const QString &hostPath);

// A file below a host folder, its relative path given in Windows form.
QString HostFile(const QString &hostFolder, const QString &windowsRelative);
