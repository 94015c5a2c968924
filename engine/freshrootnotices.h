#pragma once

#include <QString>

// What a fresh installation does to its root before the run, in the words the
// console logs it with. A simulated run from the window logs them in place of
// doing it.
QString AccessRightsNotice();
// rootFolder: native separators and a trailing backslash.
QString EmptyRootNotice(const QString &rootFolder);
