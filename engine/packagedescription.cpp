#include "engine/packagedescription.h"

#include "foundation/hostfiles.h"

#include <QStringList>

#include <algorithm>

namespace {

struct KeyName
{
    const char *name;
    wzPackageKey key;
};

// Matched against the beginning of a line in this order: the first wins, so
// "thisVersionFrom" must come before "thisVersion".
constexpr KeyName kKeyNames[] = {
    {"Update", wzPackageKey::Update},
    {"thisVersionFrom", wzPackageKey::ThisVersionFrom},
    {"thisVersion", wzPackageKey::ThisVersion},
    {"Mac", wzPackageKey::Mac},
    {"ClearLogFiles", wzPackageKey::ClearLogFiles},
    {"Delete", wzPackageKey::Delete},
    {"Copy", wzPackageKey::Copy},
};

const QString kAllHigherVersions = QStringLiteral("(+ all higher versions)");

wzPackageKey KeyOf(const QString &line)
{
    for (const KeyName &keyName : kKeyNames) {
        if (line.startsWith(QLatin1String(keyName.name), Qt::CaseInsensitive))
            return keyName.key;
    }
    return wzPackageKey::None;
}

// Both entry kinds: the folder flag, then the text after the first ';'.
wzEntryValue SplitFolderFlag(const QString &value)
{
    wzEntryValue entry;
    entry.isFolder = value.startsWith(QLatin1Char('1'));
    entry.path = value.mid(value.indexOf(QLatin1Char(';')) + 1).trimmed();
    return entry;
}

// Either separator; a plain split, as a pattern costs far more per path.
QStringList PathSteps(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'));
}

} // namespace

wzPackageLine ParsePackageLine(const QByteArray &rawLine)
{
    const QString line = Utf8UpToFirstNul(rawLine).trimmed();
    wzPackageLine parsed;
    if (line.isEmpty() || line.contains(QLatin1String("UpdateInfo"), Qt::CaseInsensitive))
        return parsed;
    parsed.key = KeyOf(line);
    parsed.value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    return parsed;
}

QString ShownFromVersion(const QString &written)
{
    return QString(written).replace(QLatin1Char('+'), kAllHigherVersions);
}

// Every '+' of the shown text lies inside one spelled-out mark, so removing
// the marks gives back the written text without its '+'.
QString FromVersionWithoutPlus(const QString &shown)
{
    return QString(shown).remove(kAllHigherVersions);
}

bool PackageFlag(const QString &value)
{
    return value != QLatin1String("0");
}

wzEntryValue ParseDeleteValue(const QString &value)
{
    return SplitFolderFlag(value);
}

wzEntryValue ParseCopyValue(const QString &value)
{
    wzEntryValue entry = SplitFolderFlag(value);
    const int crcStart = entry.path.indexOf(QLatin1Char(';'));
    if (crcStart > 0) {
        // Out of range or no number at all gives 0, so the file goes unchecked.
        entry.crc32 = entry.path.mid(crcStart + 1).trimmed().toInt(nullptr, 16);
        entry.path = entry.path.left(crcStart).trimmed();
    }
    return entry;
}

bool HasParentFolderStep(const QString &path)
{
    return PathSteps(path).contains(QLatin1String(".."));
}

bool NamesFolderItself(const QString &path)
{
    const QStringList steps = PathSteps(path);
    return std::all_of(steps.cbegin(), steps.cend(),
                       [](const QString &step) { return step.isEmpty() || step == QLatin1String("."); });
}
