#include "setup/summaryview.h"

#include "engine/summarytext.h"
#include "foundation/hostfiles.h"

#include <QStringRef>

#include <algorithm>

namespace {

// Measured with the page's font: 4 MiB of plain text in short lines lays out
// in a quarter of a second, and so do 2000 elements of the summary's own
// markup in 256 KiB. A list's layout grows with the square of its items:
// 20,000 take 16 seconds.
constexpr int kMostShownBytes = 4 * 1024 * 1024;
constexpr int kMostFormattedBytes = 256 * 1024;
constexpr int kMostFormattedElements = 2000;
// Each line of plain text is a paragraph of its own (4 million empty lines take
// 11 seconds), and a line of a megabyte takes one. The program's longest lines
// hold an escaped path of at most 500 characters.
constexpr int kMostLines = 100000;
constexpr int kMostLineCharacters = 4096;

const QLatin1String kNoSummaryText("The update summary cannot be shown.\n\n");
const QLatin1String kLongSummaryNote("This update summary is too long to be shown formatted, so it is shown as plain "
                                     "text.\n\n");
const QLatin1String kForeignSummaryNote("This update summary holds markup that this program does not write, so it "
                                        "is shown as plain text, as it is written.\n\n");

// The tags as the program writes them (and paragraphs); none of them names
// anything to load.
const char *const kPlainTags[] = {"<!DOCTYPE html>",
                                  "<html>",
                                  "</html>",
                                  "<body>",
                                  "</body>",
                                  "<br>",
                                  "<p>",
                                  "</p>",
                                  "<hr>",
                                  "<h2>",
                                  "</h2>",
                                  "<table border=\"0\">",
                                  "</table>",
                                  "<tr>",
                                  "</tr>",
                                  "<td>",
                                  "</td>",
                                  "<ul style=\"list-style-type:square\">",
                                  "</ul>",
                                  "<li>",
                                  "</li>"};

enum class Markup { Plain, TooMuch, Foreign };

// Tables and lists, one level deep: Qt's layout of nested tables grows
// exponentially with their depth.
class MarkupScan
{
public:
    // False when the tag is none of ours or breaks the nesting.
    bool Take(const QString &tag)
    {
        if (!IsPlainTag(tag))
            return false;
        const bool closing = tag.startsWith(QLatin1String("</"));
        const QStringRef name = NameOf(tag, closing);
        if (!Nest(name, closing, QLatin1String("table"), &m_inTable)
            || !Nest(name, closing, QLatin1String("ul"), &m_inList))
            return false;
        if (!closing)
            ++m_elements;
        const bool cell = name == QLatin1String("tr") || name == QLatin1String("td");
        return (m_inTable || !cell) && (m_inList || name != QLatin1String("li"));
    }

    int elements() const { return m_elements; }

private:
    static bool IsPlainTag(const QString &tag)
    {
        for (const char *plainTag : kPlainTags) {
            if (tag == QLatin1String(plainTag))
                return true;
        }
        return false;
    }

    static QStringRef NameOf(const QString &tag, bool closing)
    {
        const int nameAt = closing ? 2 : 1;
        const int blankAt = tag.indexOf(QLatin1Char(' '));
        return tag.midRef(nameAt, (blankAt < 0 ? tag.size() - 1 : blankAt) - nameAt);
    }

    static bool Nest(const QStringRef &name, bool closing, const QLatin1String &nested, bool *open)
    {
        if (name != nested)
            return true;
        if (closing != *open)
            return false;
        *open = !closing;
        return true;
    }

    int m_elements = 0;
    bool m_inTable = false;
    bool m_inList = false;
};

Markup MarkupOf(const QString &html)
{
    MarkupScan scan;
    for (int tagAt = html.indexOf(QLatin1Char('<')); tagAt >= 0; tagAt = html.indexOf(QLatin1Char('<'), tagAt + 1)) {
        const int tagEnd = html.indexOf(QLatin1Char('>'), tagAt);
        if (tagEnd < 0 || !scan.Take(html.mid(tagAt, tagEnd - tagAt + 1)))
            return Markup::Foreign;
    }
    return scan.elements() > kMostFormattedElements || html.size() > kMostFormattedBytes ? Markup::TooMuch
                                                                                         : Markup::Plain;
}

// Empty when the text has few enough lines, each short enough, to lay out at once.
QString LineProblem(const QString &text)
{
    int lines = 0;
    int longest = 0;
    for (int lineStart = 0; lineStart <= text.size(); ++lines) {
        int lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        longest = std::max(longest, lineEnd - lineStart);
        lineStart = lineEnd + 1;
    }
    if (lines > kMostLines)
        return QStringLiteral("It has more than the %1 lines that this page shows.").arg(kMostLines);
    if (longest > kMostLineCharacters)
        return QStringLiteral("It has a line longer than the %1 characters that this page shows.")
            .arg(kMostLineCharacters);
    return QString();
}

} // namespace

SummaryView ViewOfSummary(const QByteArray &content)
{
    const QByteArray shown = UpToFirstNul(content);
    if (shown.size() > kMostShownBytes)
        return NoSummary(QStringLiteral("It holds %1 bytes, more than the %2 that this page shows.")
                             .arg(shown.size())
                             .arg(kMostShownBytes));
    // The engine writes the summary as Latin-1, its lines ended by CR LF.
    const QString text = QString::fromLatin1(shown).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString lineProblem = LineProblem(text);
    if (!lineProblem.isEmpty())
        return NoSummary(lineProblem);
    switch (MarkupOf(text)) {
    case Markup::Plain:
        return {true, text};
    case Markup::TooMuch:
        return {false, kLongSummaryNote + SummaryPlainText(text)};
    case Markup::Foreign:
        break;
    }
    return {false, kForeignSummaryNote + text};
}

SummaryView NoSummary(const QString &reason)
{
    return {false, kNoSummaryText + reason};
}
