#pragma once

#include <QLatin1String>
#include <QString>

// What several steps of a run share.

// The thirteen program folders, relative to the root, in the order every step walks them.
extern const char *const kProgramFolders[13];

// The subfolder that holds the package's version of a customisable file.
const QLatin1String kReferenceFolder("wz_original");

// The pause between the blocks of a copied file, in ms.
constexpr int kCopyPauseMs = 1;

// Long loops log a progress line every kProgressStep items.
constexpr int kProgressStep = 25;

// An item line of a long step: five blanks, "position/count" with the count in
// three places, a blank and what happens to the item.
QString StepItemLine(int position, int count, const QString &what, int positionWidth = 3);

// A copy with one retry after 4000 ms; returns the error text, empty on success.
QString CopyFileWithRetry(const QString &source, const QString &target, int pauseMs);
