/*
 * Turns summary HTML into log text by dropping every tag and undoing the four escapes, with &amp;
 * last so that &amp;lt; stays &lt;.
 */
#include "engine/summarytext.h"

#include <QRegularExpression>

QString SummaryPlainText(const QString &html)
{
    return QString(html)
        .remove(QRegularExpression(QStringLiteral("<[^>]*>")))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}
