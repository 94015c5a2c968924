#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The lines of the package description "wzs.dat", taken apart. Reading the
// file and checking the packaged files is the engine's Init.

enum class wzPackageKey { None, Update, ThisVersionFrom, ThisVersion, Mac, ClearLogFiles, Delete, Copy };

struct wzPackageLine
{
    wzPackageKey key = wzPackageKey::None;  // None: the line is skipped
    QString value;
};

// The value of a Delete or Copy line, its path still as written ('/' separators).
struct wzEntryValue
{
    QString path;
    bool isFolder = false;
    std::int32_t crc32 = 0;  // 0: not checked
};

// A raw line as read in text mode, up to its first NUL byte.
wzPackageLine ParsePackageLine(const QByteArray &rawLine);

// The "from" version as the engine shows it: each '+' of the package's text,
// which stands for "and all higher versions", spelled out.
QString ShownFromVersion(const QString &written);

// The "from" version as the package writes it, without its '+' marks.
QString FromVersionWithoutPlus(const QString &shown);

// "Update", "Mac" and "ClearLogFiles": only "0" is false.
bool PackageFlag(const QString &value);

wzEntryValue ParseDeleteValue(const QString &value);
wzEntryValue ParseCopyValue(const QString &value);

// Whether the path climbs out of the folder it is relative to ("..", either separator).
bool HasParentFolderStep(const QString &path);

// Whether the path names the folder it is relative to itself: empty, or
// nothing but separators and ".".
bool NamesFolderItself(const QString &path);
