#pragma once

#include <QString>

// The share that a mapped network drive stands for (a remembered connection
// that is not connected now counts); empty for a local or unmapped letter.
QString RemoteNameOfDrive(QChar driveLetter);

// A path on a drive letter ("X:\farm\") moved onto the share the letter is
// mapped to ("\\server\share\farm\").
QString OnShare(const QString &remoteName, const QString &drivePath);
