#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

// The Linux root setting of a control script: the value of its last
// "setenv WZ_ROOT " line, without quotes.
QString LinuxRootSetting(const QByteArray &script);

// Whether a setting is plain text that a shell does not expand inside double
// quotes, so that a script may carry it: no backquote, '$', '"', '\', '!'
// or line break once its backslashes are the script's forward slashes.
bool IsPlainRootSetting(const QString &setting);

// The notice for a setting that is not plain text, naming its file.
QString ShellActiveSettingNotice(const QString &file);

// The script line that makes that setting.
QByteArray LinuxRootSettingLine(const QString &setting);

// Keeps the setting in a root that a fresh installation empties, from before
// the old control script goes until the new ones hold the setting, so that a
// run killed in between finds it again.
const QLatin1String kKeptRootSettingName("lx__wzControl.sh.wzkept~");
