/*
 * Walks a folder tree into a sorted map from relative path to SHA-1 hex or a folder marker, and
 * lists how two such maps differ.
 */
#include "support/treesnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

bool IsIgnored(const QString &relativePath, const QStringList &patterns)
{
    for (const QString &pattern : patterns) {
        // A pattern is compiled anew for each path and matched against the relative path, which
        // uses '/' separators.
        const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern));
        if (expression.match(relativePath).hasMatch())
            return true;
    }
    return false;
}

QString ContentHash(const QString &path)
{
    QFile file(path);
    // An unreadable file still appears, with a marker in place of a hash, so its path still counts
    // as present.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

TreeSnapshot SnapshotTree(const QString &root, const QStringList &ignorePatterns)
{
    TreeSnapshot snapshot;
    const QDir rootDir(root);
    // Hidden and system entries are included so that stray dot-files show up as differences. An
    // ignored folder's contents are still walked and need patterns of their own to be left out.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = rootDir.relativeFilePath(path);
        if (IsIgnored(relative, ignorePatterns))
            continue;
        snapshot.insert(relative, it.fileInfo().isDir() ? QStringLiteral("<folder>") : ContentHash(path));
    }
    return snapshot;
}

QStringList Differences(const TreeSnapshot &actual, const TreeSnapshot &expected)
{
    QStringList differences;
    // Expected keys are checked first and actual keys second, so missing and changed lines come
    // before extra ones; an empty list means the trees are equal.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            differences << QLatin1String("missing ") + it.key();
        else if (actual.value(it.key()) != it.value())
            differences << QLatin1String("other content ") + it.key();
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            differences << QLatin1String("extra ") + it.key();
    }
    return differences;
}
