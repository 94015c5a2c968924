#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Builds a package folder for tests: "wzs.dat" with its key lines, Copy and
// Delete lines with correct CRC-32 values, and the packaged files below "files".
class PackageBuilder
{
public:
    explicit PackageBuilder(const QString &packageFolder);

    void SetKey(const QString &key, const QString &value);
    void AddFile(const QString &path, const QByteArray &content, bool withCrc = true);
    void AddFolder(const QString &path);
    void AddDelete(const QString &path, bool isFolder = false);
    void AddRawLine(const QString &line);

    // Writes "wzs.dat"; the packaged files are written as they are added.
    bool Write() const;

    QString folder() const { return m_folder; }
    QString descriptionPath() const { return m_folder + QLatin1String("/wzs.dat"); }

    // The CRC-32 as "wzs.dat" writes it: hexadecimal, negative when the top bit is set.
    static QString CrcText(std::uint32_t crc);

private:
    QString m_folder;
    QStringList m_keyLines;
    QStringList m_entryLines;
};

// Writes a file and its missing parent folders; false on failure.
bool WriteTestFile(const QString &path, const QByteArray &content);
QByteArray ReadTestFile(const QString &path);

// Copies the built wzSetup program into a folder and returns its path.
QString CopySetupProgram(const QString &folder);
