#include "engine/wzsetupconsole.h"

namespace {

const QChar kSeparator = QLatin1Char('\\');

// Below "render_apps" the reference folder sits at the depth where the files of
// one renderer (and operating system) are kept.
int RenderAppsDepth(const QString &path)
{
    if (path.contains(QLatin1String("\\_setenv")))
        return 2;
    if (path.contains(QLatin1String("\\renderer_plugins")) || path.contains(QLatin1String("\\renderer_prefs"))) {
        const bool perSystem = path.contains(QLatin1String("\\win")) || path.contains(QLatin1String("\\lx"))
                               || path.contains(QLatin1String("\\mac"));
        return perSystem ? 3 : 2;
    }
    return 1;
}

// Inserts "\sub" before the separator `depth` separators after `from`; the path
// stays as it is when it has fewer.
QString InsertAfterSeparators(const QString &path, int from, int depth, const QString &sub)
{
    int position = from;
    for (int i = 0; i < depth; ++i) {
        position = path.indexOf(kSeparator, position + 1);
        if (position < 0)
            return path;
    }
    QString result = path;
    return result.insert(position, kSeparator + sub);
}

// Split here: ParentFolder and FileNameOf read a relative path with a one-letter
// first folder ("a\cfg\x.ini") as a network path. A listed folder ends with a
// separator; its reference folder goes beside it.
QString BesideTheFile(const QString &path, const QString &sub)
{
    const int parentEnd = path.lastIndexOf(kSeparator, path.endsWith(kSeparator) ? -2 : -1) + 1;
    const int nameAt = path.lastIndexOf(kSeparator) + 1;
    return path.left(parentEnd) + sub + kSeparator + path.mid(nameAt);
}

} // namespace

QString OriginalCopyPath(const QString &path, const QString &sub)
{
    const QLatin1String renderApps("render_apps\\");
    const int renderAppsAt = path.indexOf(renderApps);
    if (renderAppsAt >= 0)
        return InsertAfterSeparators(path, renderAppsAt + renderApps.size() - 1, RenderAppsDepth(path), sub);

    if (path.contains(QLatin1String("sub\\cfg_"))) {
        const int subEnd = path.indexOf(QLatin1String("sub\\")) + 3;
        // A file directly in "sub" has no configuration folder to hold the copy.
        if (path.indexOf(kSeparator, subEnd + 1) < 0)
            return BesideTheFile(path, sub);
        return InsertAfterSeparators(path, subEnd, 1, sub);
    }

    const QLatin1String plugins("plugins\\");
    if (path.startsWith(plugins))
        return QString(path).insert(plugins.size() - 1, kSeparator + QLatin1Char('_') + sub);

    return BesideTheFile(path, sub);
}
