#include "engine/rootsetting.h"

#include "foundation/hostfiles.h"

#include <QList>

namespace {

const QLatin1String kSettingCommand("setenv WZ_ROOT");

} // namespace

QString LinuxRootSetting(const QByteArray &script)
{
    QString setting;
    for (const QByteArray &rawLine : script.split('\n')) {
        const QString line = QString::fromLatin1(UpToFirstNul(rawLine))
                                 .remove(QLatin1Char('\r'))
                                 .replace(QLatin1Char('\t'), QLatin1Char(' '))
                                 .trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!line.startsWith(kSettingCommand + QLatin1Char(' ')))
            continue;
        setting = QString(line)
                      .remove(kSettingCommand)
                      .remove(QLatin1Char('"'))
                      .remove(QLatin1Char('\''))
                      .trimmed();
    }
    return setting;
}

QByteArray LinuxRootSettingLine(const QString &setting)
{
    return QByteArray(kSettingCommand.data(), kSettingCommand.size()) + " \"" + setting.toLatin1() + "\"\n";
}
