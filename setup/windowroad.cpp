/*
 * Runs the setup wizard: the window's scaling is chosen before the QApplication exists and its
 * look is installed once it does. The wizard is then shown and the event loop runs, and the window
 * is deleted before the application.
 */
#include "setup/windowroad.h"

#include "setup/windowlook.h"
#include "setup/wzsetup.h"

#include <QApplication>

int RunWindowRoad(int &argc, char **argv, const wzCommandLine &commandLine)
{
    // Must come first, because the scaling attributes and QT_SCALE_FACTOR count only if they are
    // set before the QApplication is built.
    PrepareWindowScaling(argc, argv);
    auto *application = new QApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvelix"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvelix.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantreo"));
    InstallWindowLook();

    auto *window = new wzSetup(commandLine.root, argc > 0 ? argv[0] : nullptr);
    window->engine.simulate = commandLine.simulate;
    window->show();
    const int result = QApplication::exec();
    delete window;
    delete application;
    return result;
}
