#pragma once

#include "engine/wzpackageentry.h"

#include <QString>

// Which installed files a run moves aside to a ".upd" name (a copy takes
// their place), so that a program that holds one open keeps it.

// The name of a file moved aside is its own followed by ".upd", a time stamp
// of 11 characters and a number of up to 3 digits.
constexpr int kUpdSuffixLength = 18;

// Earlier ".upd" copies, texts and scripts, which no running program holds open.
bool IsNeverRenamed(const QString &path);

// The entries whose installed files the renaming passes move aside: the
// files below the program folders "bin\" and "plugins64\".
bool IsRenamedByPasses(const wzPackageEntry &entry);
