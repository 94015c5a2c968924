/*
 * Builds a map from relative path to a text description of each entry in a host tree, walking it
 * recursively with lstat. Each description joins the octal mode, owner and group, the modification
 * and change times with nanoseconds, each extended attribute as name=hex value and, for a regular
 * file, its content in hex. WithoutChangeTime strips the change-time part from a description so
 * that comparisons can ignore it.
 */
#include "support/hostentries.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// An attribute list or value of any size: `read` is asked for the size first,
// and again when the attribute grew in between; empty when it cannot be read.
template<typename Read>
QByteArray ReadWhole(Read read)
{
    for (;;) {
        // A null buffer with size 0 asks only for the current size; a size of 0 or an error gives
        // an empty result.
        const ssize_t size = read(nullptr, 0);
        if (size <= 0)
            return QByteArray();
        QByteArray buffer(int(size), '\0');
        const ssize_t length = read(buffer.data(), size_t(size));
        if (length >= 0)
            return buffer.left(int(length));
        // ERANGE means the list or value grew between the two calls, so the size is asked again;
        // any other error gives up.
        if (errno != ERANGE)
            return QByteArray();
    }
}

QByteArray Describe(const QByteArray &path, const struct stat &info)
{
    // Example: a 0644 regular file owned by 1000:1000 begins "100644 1000:1000 <mtime> c<ctime>",
    // because st_mode keeps the file type bits in front of the permissions.
    QByteArray text = QByteArray::number(info.st_mode, 8) + ' ' + QByteArray::number(info.st_uid) + ':'
                      + QByteArray::number(info.st_gid) + ' ' + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.'
                      + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + " c"
                      + QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.'
                      + QByteArray::number(qint64(info.st_ctim.tv_nsec));
    const QByteArray names =
        ReadWhole([&](char *buffer, size_t size) { return ::llistxattr(path.constData(), buffer, size); });
    // The name list is NUL-separated and ends with a NUL, so the split leaves an empty last piece,
    // which is skipped.
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const QByteArray value = ReadWhole(
            [&](char *buffer, size_t size) { return ::lgetxattr(path.constData(), name.constData(), buffer, size); });
        text += ' ' + name + '=' + value.toHex();
    }
    // Only regular files are opened, so a symbolic link's target is never read.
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
    // The root itself is stored under the empty relative path.
    const QByteArray path = relative.isEmpty() ? base : base + '/' + relative;
    struct stat info;
    // An entry that vanished or cannot be stat-ed is left out of the map.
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
        // skipped is matched against the full relative path, such as "cache/tmp", so a skipped
        // entry and everything below it are left out.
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

QByteArray WithoutChangeTime(const QByteArray &description)
{
    // The pattern removes " c<seconds>.<nanoseconds>"; the modification time has no leading "c"
    // and stays.
    return QString::fromLatin1(description).remove(QRegularExpression(QStringLiteral(" c\\d+\\.\\d+"))).toLatin1();
}
