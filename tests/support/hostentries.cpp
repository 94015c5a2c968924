#include "support/hostentries.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

QByteArray Describe(const QByteArray &path, const struct stat &info)
{
    QByteArray text = QByteArray::number(info.st_mode, 8) + ' ' + QByteArray::number(info.st_uid) + ':'
                      + QByteArray::number(info.st_gid) + ' ' + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.'
                      + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + " c"
                      + QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.'
                      + QByteArray::number(qint64(info.st_ctim.tv_nsec));
    char names[4096];
    const ssize_t length = ::llistxattr(path.constData(), names, sizeof names);
    for (const QByteArray &name : QByteArray(names, int(qMax<ssize_t>(length, 0))).split('\0')) {
        if (name.isEmpty())
            continue;
        char value[4096];
        const ssize_t size = ::lgetxattr(path.constData(), name.constData(), value, sizeof value);
        text += ' ' + name + '=' + QByteArray(value, int(qMax<ssize_t>(size, 0))).toHex();
    }
    if (S_ISREG(info.st_mode)) {
        QFile file(QFile::decodeName(path));
        if (file.open(QIODevice::ReadOnly))
            text += ' ' + file.readAll().toHex();
    }
    return text;
}

void Snapshot(const QByteArray &base, const QByteArray &relative, const QList<QByteArray> &skipped,
              HostEntries *entries)
{
    const QByteArray path = relative.isEmpty() ? base : base + '/' + relative;
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return;
    (*entries)[relative] = Describe(path, info);
    if (!S_ISDIR(info.st_mode))
        return;
    const QStringList names = QDir(QFile::decodeName(path)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                       | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QByteArray encoded = QFile::encodeName(name);
        const QByteArray child = relative.isEmpty() ? encoded : relative + '/' + encoded;
        if (!skipped.contains(child))
            Snapshot(base, child, skipped, entries);
    }
}

} // namespace

HostEntries SnapshotHostEntries(const QByteArray &base, const QList<QByteArray> &skipped)
{
    HostEntries entries;
    Snapshot(base, QByteArray(), skipped, &entries);
    return entries;
}
