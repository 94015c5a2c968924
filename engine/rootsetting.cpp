/*
 * Reads the Linux root setting from a control script, tests whether a shell would expand any of
 * its characters inside double quotes, and writes a setting back as a setenv line whose double
 * quotes LinuxRootSetting strips again when reading.
 */
#include "engine/rootsetting.h"

#include "foundation/hostfiles.h"
#include "foundation/paths.h"

#include <QList>

namespace {

const QLatin1String kSettingCommand("setenv WZ_ROOT");
// What a C shell or a Bourne shell still expands, or ends, inside double quotes.
const char kShellActive[] = "`$\"\\!\n\r";

} // namespace

QString LinuxRootSetting(const QByteArray &script)
{
    QString setting;
    for (const QByteArray &rawLine : script.split('\n')) {
        // Each line ends at its first NUL, loses its carriage returns so that CR LF scripts read
        // alike, and has its tabs turned to blanks before matching.
        const QString line = QString::fromLatin1(UpToFirstNul(rawLine))
                                 .remove(QLatin1Char('\r'))
                                 .replace(QLatin1Char('\t'), QLatin1Char(' '))
                                 .trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The blank after the command keeps a longer name such as WZ_ROOTS from matching.
        if (!line.startsWith(kSettingCommand + QLatin1Char(' ')))
            continue;
        // Every quote goes, wherever it stands: 'setenv WZ_ROOT "/mnt/wz"' gives /mnt/wz, and a
        // later matching line replaces this one.
        setting = QString(line)
                      .remove(kSettingCommand)
                      .remove(QLatin1Char('"'))
                      .remove(QLatin1Char('\''))
                      .trimmed();
    }
    return setting;
}

bool IsPlainRootSetting(const QString &setting)
{
    // Judged as the scripts get it: with forward slashes.
    const QString scriptText = ConvertSlashes(setting, kLinuxSlashes);
    for (const char *character = kShellActive; *character; ++character) {
        if (scriptText.contains(QLatin1Char(*character)))
            return false;
    }
    return true;
}

QString ShellActiveSettingNotice(const QString &file)
{
    return QLatin1String("The Linux root setting in '") + file
           + QLatin1String("' is not carried over: it holds characters that a shell expands inside double quotes "
                           "(a backquote, '$', '\"', '\\', '!' or a line break).");
}

QByteArray LinuxRootSettingLine(const QString &setting)
{
    return QByteArray(kSettingCommand.data(), kSettingCommand.size()) + " \"" + setting.toLatin1() + "\"\n";
}
