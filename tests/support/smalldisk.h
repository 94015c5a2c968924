#pragma once

#include <QString>
#include <QStringList>

// A tmpfs of the given size (as mount takes it, "4m") on a folder, unmounted
// again when it goes. IsMounted() is false where this process cannot mount.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const QString &size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool IsMounted() const { return m_mounted; }
    bool Resize(const QString &size);

private:
    static bool Mount(const QStringList &arguments);

    QString m_folder;
    bool m_mounted = false;
};
