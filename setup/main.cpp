/*
 * Program entry. It registers the resources and, once, the static platform integration, then lets
 * the parsed command line choose between printing help, the console road and the window road, and
 * returns that road's exit code.
 */
#include "foundation/resources.h"
#include "platform/win32.h"
#include "setup/commandline.h"
#include "setup/consoleattach.h"
#include "setup/consoleroad.h"
#include "setup/windowroad.h"

#include <mutex>

int main(int argc, char **argv)
{
    RegisterResources();
    static std::once_flag integrationRegistered;
    std::call_once(integrationRegistered, RegisterStaticPlatformIntegration);

    const wzCommandLine commandLine = ParseCommandLine(argc, argv);
    if (commandLine.help) {
        PrintHelp(AttachParentConsole(false));
        return 0;
    }
    if (commandLine.console)
        return RunConsoleRoad(argc, argv, commandLine);
    return RunWindowRoad(argc, argv, commandLine);
}
