#include "foundation/resources.h"
#include "platform/win32.h"
#include "setup/commandline.h"
#include "setup/consoleattach.h"
#include "setup/consoleroad.h"

#include <cstdio>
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

    std::fputs("wzSetup: the setup window is not available in this build; use -console.\n", stderr);
    return 1;
}
