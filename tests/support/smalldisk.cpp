/*
 * Mounts a size-limited tmpfs over a folder through the mount command and unmounts it on
 * destruction; this needs the right to mount.
 */
#include "support/smalldisk.h"

#include <QDir>
#include <QProcess>

SmallDisk::SmallDisk(const QString &folder, const QString &size)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    m_mounted = Mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                       QLatin1String("size=") + size, QStringLiteral("tmpfs"), folder});
}

SmallDisk::~SmallDisk()
{
    // A busy mount falls back to a lazy unmount, which detaches it now and frees it once it is no
    // longer used.
    if (m_mounted && QProcess::execute(QStringLiteral("umount"), {m_folder}) != 0)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
}

bool SmallDisk::Resize(const QString &size)
{
    return Mount({QStringLiteral("-o"), QLatin1String("remount,size=") + size, m_folder});
}

bool SmallDisk::Mount(const QStringList &arguments)
{
    QProcess mount;
    mount.start(QStringLiteral("mount"), arguments);
    // Success needs a normal exit with code 0; waitForFinished uses Qt's default 30-second limit.
    return mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
}
