#pragma once

#include <QString>

// A summary as the log shows it: without tags, its escaped characters as themselves.
QString SummaryPlainText(const QString &html);
