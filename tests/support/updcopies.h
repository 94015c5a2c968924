#pragma once

#include <QString>
#include <QStringList>

// The names of the ".upd" copies of a file in its folder.
QStringList UpdCopies(const QString &path);
