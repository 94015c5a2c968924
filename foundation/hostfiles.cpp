#include "foundation/hostfiles.h"

#include "platform/hostpath.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool ReadWholeFile(const QString &path, QByteArray *content, LineEnds lineEnds, QString *error)
{
    QFile file(HostPath(path));
    const QIODevice::OpenMode mode =
        lineEnds == LineEnds::CrLfAsLf ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly;
    if (!file.open(mode)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *content = file.readAll();
    return true;
}

bool WriteFileSafely(const QString &path, const QByteArray &content)
{
    QSaveFile file(HostPath(path));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

FileFacts FileFactsOf(const QString &path)
{
    const QFileInfo info(HostPath(path));
    FileFacts facts;
    facts.exists = info.exists();
    facts.isFile = info.isFile();
    facts.isFolder = info.isDir();
    facts.isLink = info.isSymLink();
    return facts;
}

QString CanonicalHostPath(const QString &path)
{
    return QFileInfo(HostPath(path)).canonicalFilePath();
}

QByteArray UpToFirstNul(QByteArray bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

QString Utf8UpToFirstNul(const QByteArray &bytes)
{
    return QString::fromUtf8(UpToFirstNul(bytes));
}
