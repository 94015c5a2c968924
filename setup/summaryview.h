#pragma once

#include <QByteArray>
#include <QString>

// What the summary page shows of a summary file. Every account may write the
// file, so its content only chooses between forms that Qt shows at once
// whatever the file holds: formatted only when it holds nothing but the plain
// markup that the program writes, in a size whose layout is quick; otherwise
// plain text, or no summary at all, with a first line that says why.
struct SummaryView
{
    bool formatted = false; // text is HTML, else plain text
    QString text;
};

// content: the file's bytes as read (Latin-1, as the engine writes them).
SummaryView ViewOfSummary(const QByteArray &content);

// The page's text for a summary that could not be read.
SummaryView NoSummary(const QString &reason);
