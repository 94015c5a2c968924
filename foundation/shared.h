#pragma once

#include <QByteArray>
#include <QString>

// Constants every source of the program shares; internal linkage on purpose.
static const QString kLineBreak = QString::fromLatin1("\r\n");
static const QByteArray kLineBreakBytes("\r\n", 2);
static const QString kBackslash = QString::fromWCharArray(L"\\");
