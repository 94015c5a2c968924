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

CFixedWString<500> CopyWithBackslashes(const CFixedWString<500> &path);
void ToLongPath(CFixedWString<500> &path);
const WCHAR *LongPathOf(CFixedWString<500> &target, const CFixedWString<500> &source);
