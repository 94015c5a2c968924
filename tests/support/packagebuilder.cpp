/*
 * Collects the key lines and Copy and Delete lines of a package description in memory, and writes
 * each packaged file under files/ at once as it is added. Write puts the key lines first and then
 * the entry lines in the order they were added, each ending with a newline, into wzs.dat. The free
 * functions write and read whole test files and copy the setup program named by
 * WZ_SETUP_EXECUTABLE.
 */
#include "support/packagebuilder.h"

#include "foundation/crc32.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

PackageBuilder::PackageBuilder(const QString &packageFolder)
    : m_folder(packageFolder)
{
    QDir().mkpath(m_folder + QLatin1String("/files"));
}

void PackageBuilder::SetKey(const QString &key, const QString &value)
{
    m_keyLines << key + QLatin1Char('=') + value;
}

void PackageBuilder::AddFile(const QString &path, const QByteArray &content, bool withCrc)
{
    WriteTestFile(m_folder + QLatin1String("/files/") + path, content);
    // A file entry reads "Copy=0;<path>" with ";<crc>" appended, as in
    // "Copy=0;bin/a.txt;1A2B3C4D"; withCrc false leaves the CRC field out.
    QString line = QLatin1String("Copy=0;") + path;
    if (withCrc)
        line += QLatin1Char(';') + CrcText(Crc32(content.constData(), static_cast<std::uint64_t>(content.size())));
    m_entryLines << line;
}

void PackageBuilder::AddFolder(const QString &path)
{
    QDir().mkpath(m_folder + QLatin1String("/files/") + path);
    // Folder entries are Copy=1 and carry no CRC.
    m_entryLines << QLatin1String("Copy=1;") + path;
}

void PackageBuilder::AddDelete(const QString &path, bool isFolder)
{
    m_entryLines << QLatin1String(isFolder ? "Delete=1;" : "Delete=0;") + path;
}

void PackageBuilder::AddRawLine(const QString &line)
{
    m_entryLines << line;
}

bool PackageBuilder::Write() const
{
    // Key lines always come before entry lines, whatever order the calls came in.
    const QString text = (m_keyLines + m_entryLines).join(QLatin1Char('\n')) + QLatin1Char('\n');
    return WriteTestFile(descriptionPath(), text.toUtf8());
}

QString PackageBuilder::CrcText(std::uint32_t crc)
{
    // Example: 0xFFFFFFFF is -1 as a signed value and is written "-1", while 0x7FFFFFFF stays
    // "7FFFFFFF"; widening before the negation lets 0x80000000 become "-80000000".
    const auto value = static_cast<std::int32_t>(crc);
    if (value < 0)
        return QLatin1Char('-') + QString::number(-static_cast<qint64>(value), 16).toUpper();
    return QString::number(value, 16).toUpper();
}

bool WriteTestFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure, as does a failed open.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray ReadTestFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString CopySetupProgram(const QString &folder)
{
    const QString program = QProcessEnvironment::systemEnvironment().value(QStringLiteral("WZ_SETUP_EXECUTABLE"));
    const QString target = folder + QLatin1String("/wzSetup");
    QDir().mkpath(folder);
    // An earlier copy is removed first because QFile::copy does not overwrite an existing target.
    QFile::remove(target);
    // The result is an empty path when the variable is unset or the copy fails.
    if (program.isEmpty() || !QFile::copy(program, target))
        return QString();
    return target;
}
