#pragma once

#include "engine/wzrunvalues.h"
#include "foundation/filecopy.h"
#include "platform/win32.h"

#include <QByteArray>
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

// A copy with one retry after 4000 ms; returns the error text, empty on
// success. A text of beforePlacing is final: it is returned without a retry.
QString CopyFileWithRetry(const QString &source, const QString &target, int pauseMs,
                          const CopyCompletion &beforePlacing = CopyCompletion());

// Whether the file (relative to the root) is a control script whose empty
// root settings the run fills: a ".bat" or ".sh" file directly in the root.
bool HasRootSettings(const QString &path);
// Fills the empty root settings of that script in the file that holds it
// now: the installed script, or its copy before it takes the installed one's
// place. A failed write keeps the file as it was. Returns an error text that
// names the script, empty on success; *notice says why a setting was left out.
QString FillRootSettings(const wzRunValues &run, const QString &path, const QString &file, QString *notice);

// What a step changed in a folder that another account moved away from the
// root meanwhile is missing from the installation: the error text that names
// the first such folder of the step, empty when every one is in place.
QString MovedFolderError(const KeptFolders &stepFolders);
