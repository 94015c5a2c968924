#pragma once

#include "foundation/fixedstring.h"

#include <QString>

// Taking paths apart and the long-path form; no file-system access.
// Separators are backslashes throughout.

QString ToNativeSeparators(QString path);

// Kinds 2 and 3 give forward slashes, every other kind backslashes.
enum SlashKind { kWindowsSlashes = 1, kLinuxSlashes = 2 };
QString ConvertSlashes(QString path, int kind);

QString ParentFolder(QString path);
CFixedString<250> ParentFolder(CFixedString<250> path);
QString FileNameOf(QString path);
bool IsShareRoot(QString path);

// A path of 250 units or more is handed to Windows as "\\?\" + path, or
// "\\?\UNC" + path less its first backslash for a network path; the result is
// cut at 500 units.
CFixedWString<500> CopyWithBackslashes(const CFixedWString<500> &path);
void ToLongPath(CFixedWString<500> &path);
const WCHAR *LongPathOf(CFixedWString<500> &target, const CFixedWString<500> &source);

// Paths handed to Windows hold at most 500 units, long-path prefix included.
// These refuse a path that would not fit instead of cutting it: false with the
// last error ERROR_FILENAME_EXCED_RANGE, so that nothing acts on a shortened path.
constexpr int kMaxPathLength = 500;
bool ToWidePath(const QString &path, CFixedWString<500> &widePath, bool longForm = true);
bool ToLongPathChecked(CFixedWString<500> &path);

// The error text for such a path, for the functions that report texts.
QString PathTooLongText();
