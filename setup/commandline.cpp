/*
 * Turns argv into a wzCommandLine. "--help" as the first word settles everything at once.
 * Otherwise each later word is matched against the three options without regard to case, and any
 * other word is skipped.
 */
#include "setup/commandline.h"

#include <QByteArray>

namespace {

bool IsOption(const QString &word, const char *option)
{
    return word.compare(QLatin1String(option), Qt::CaseInsensitive) == 0;
}

} // namespace

wzCommandLine ParseCommandLine(int argc, const char *const *argv)
{
    wzCommandLine commandLine;
    // Only argv[1] is checked for "--help"; the loop below never matches it, so "--help" anywhere
    // else is ignored.
    if (argc >= 2 && qstricmp(argv[1], "--help") == 0) {
        commandLine.help = true;
        return commandLine;
    }
    for (int i = 1; i < argc; ++i) {
        const QString word = QString::fromUtf8(argv[i]);
        if (IsOption(word, "-console"))
            commandLine.console = true;
        else if (IsOption(word, "-wzRoot") && i + 1 < argc)
            commandLine.root = QString::fromUtf8(argv[i + 1]);  // the next word is scanned in its own turn
        else if (IsOption(word, "-simulate"))
            commandLine.simulate = true;
    }
    return commandLine;
}
