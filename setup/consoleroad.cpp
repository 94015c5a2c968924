/*
 * Runs the setup without a window. RunConsoleRoad attaches to the parent console and builds the Qt
 * core application and the console engine. It then calls Init, applies a root given on the command
 * line, checks the target and runs the update, in that order, stopping at the first failure with
 * -1. Init and update failures print the engine's error text, while a failed target check returns
 * without printing anything here. Only a successful run frees both objects and, when attached,
 * prints the return prompt. PrintHelp writes the fixed help text through the same stdout.
 */
#include "setup/consoleroad.h"

#include "engine/wzsetupconsole.h"
#include "setup/consoleattach.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char *const kHelpText[] = {
    "\n",
    "----------------------------------------------------------------\n",
    "wzSetup\n",
    "\n",
    "----------------------------------------------------------------\n",
    "\n",
    "Installation:\n",
    "You have to start wzSetup without any commandline parameter.\n",
    "It will then start with an user interface.\n",
    "\n",
    "\n",
    "Update:\n",
    "By default, this application starts in an UI mode.\n",
    ("If you specify the -console flag, wzSetup does not start any UI (Linux note: It still requires UI libs to be "
     "installed on your system to be allowed to be started).\n"),
    "Optional: -wzRoot [Path] (otherwise the setup reads the environment WZ_ROOT.\n",
    "    \n",
    "    \n",
};

const char kPressReturn[] = "(Please press return)\n";

// The text goes out literally: a '%' in it is never a format.
void PrintLatin1(const QString &text)
{
    // toLatin1 turns each character outside Latin-1 into '?'.
    const QByteArray bytes = text.toLatin1();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int Fail(const wzSetupConsole &engine)
{
    // An errorText of "disk full" prints "ERROR:", a newline, "disk full" and a newline.
    PrintLatin1(QLatin1String("ERROR:\n") + engine.errorText + QLatin1Char('\n'));
    return -1;
}

} // namespace

void PrintHelp(bool attached)
{
    for (const char *part : kHelpText)
        std::fputs(part, stdout);
    if (attached)
        std::fputs(kPressReturn, stdout);
    std::fflush(stdout);
}

int RunConsoleRoad(int &argc, char **argv, const wzCommandLine &commandLine)
{
    const bool attached = AttachParentConsole(false);
    // Both are deleted only after a successful run; a failed one ends the
    // process with them, still reachable from here.
    static QCoreApplication *application = nullptr;
    static wzSetupConsole *engine = nullptr;
    application = new QCoreApplication(argc, argv);
    engine = new wzSetupConsole;
    engine->simulate = commandLine.simulate;

    if (!engine->Init(argv[0]))
        return Fail(*engine);
    // Unchanged, and without reading the installed state again.
    if (!commandLine.root.isEmpty())
        engine->root = commandLine.root;
    if (!engine->CheckConsoleTarget())
        return -1;
    if (!engine->RunUpdate())
        return Fail(*engine);

    // The objects are deleted in the reverse order of their creation, so the engine goes before
    // the application it ran under.
    delete engine;
    delete application;
    if (attached)
        std::fputs(kPressReturn, stdout);
    std::fflush(stdout);
    return 0;
}
