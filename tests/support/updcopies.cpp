/*
 * Lists the sibling files whose names are the file's name followed by ".upd" and anything, such as
 * "a.txt.upd1".
 */
#include "support/updcopies.h"

#include <QDir>
#include <QFileInfo>

QStringList UpdCopies(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList({info.fileName() + QLatin1String(".upd*")}, QDir::Files);
}
