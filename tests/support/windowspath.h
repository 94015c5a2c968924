#pragma once

#include <QString>

// A host path in the form the program takes and shows: every '/' a backslash.
QString WindowsPath(const QString &hostPath);

// The same for a folder, always ending in a backslash.
QString WindowsFolder(const QString &hostPath);
