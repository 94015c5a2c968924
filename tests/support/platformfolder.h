#pragma once

#include <QScopedPointer>
#include <QString>
#include <QTemporaryDir>

// A base of the test classes of the Win32 file calls: a fresh temporary
// folder for each case, holding "file.txt" ("content"), the read-only
// "readonly.txt" ("kept") and the empty "folder". Names are relative to it.
class PlatformFolder
{
protected:
    // Makes the folder anew; false when it or one of its entries could not be made.
    bool MakeFolder();

    QString folderPath() const { return m_dir->path(); }
    QString hostPath(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    QString windowsPath(const QString &name) const;

private:
    QScopedPointer<QTemporaryDir> m_dir;
};
