#pragma once

#include "foundation/fixedstring.h"

#include <QString>

// Taking paths apart and the long-path form; no file-system access.
// Separators are backslashes throughout.

QString ToNativeSeparators(QString path);

// Kinds 2 and 3 give forward slashes, every other kind backslashes; the engine
// uses only the first two.
enum SlashKind { kWindowsSlashes = 1, kLinuxSlashes = 2, kOtherForwardSlashes = 3 };
QString ConvertSlashes(QString path, int kind);

QString WithTrailingBackslash(QString folder);
QString ParentFolder(QString path);
CAnsiPath ParentFolder(CAnsiPath path);
QString FileNameOf(QString path);
bool IsShareRoot(QString path);

// A path of 250 units or more is handed to Windows as "\\?\" + path, or
// "\\?\UNC" + path less its first backslash for a network path; the result is
// cut at the capacity of CWidePath.
CWidePath CopyWithBackslashes(const CWidePath &path);
void ToLongPath(CWidePath &path);
const WCHAR *LongPathOf(CWidePath &target, const CWidePath &source);

// These refuse a path longer than kMaxPathLength units (a long-path prefix not
// counted) instead of cutting it: false with the last error
// ERROR_FILENAME_EXCED_RANGE, so that nothing acts on a shortened path.
bool ToWidePath(const QString &path, CWidePath &widePath, bool longForm = true);
bool ToLongPathChecked(CWidePath &path);

// The error text for such a path, for the functions that report texts.
QString PathTooLongText();
