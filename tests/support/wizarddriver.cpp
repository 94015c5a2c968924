/*
 * Drives the wizard window in widget tests: it prepares the application, writes a package into the
 * case's folder, opens the window and steps it to a page by clicking as a user would.
 */
#include "support/wizarddriver.h"

#include "foundation/resources.h"
#include "setup/windowlook.h"
#include "setup/wzsetup.h"
#include "support/packagebuilder.h"
#include "support/packagefoldercase.h"

#include <QFile>
#include <QtTest>

void SetUpWizardApplication()
{
    RegisterResources();
    InstallWindowLook();
}

bool WriteWizardPackage(const WizardPackage &package)
{
    PackageBuilder builder(PackageFolder());
    builder.SetKey(QStringLiteral("Update"), QLatin1String(package.update ? "1" : "0"));
    if (!package.from.isEmpty())
        builder.SetKey(QStringLiteral("thisVersionFrom"), package.from);
    builder.SetKey(QStringLiteral("thisVersion"), package.version);
    if (package.clearLogs)
        builder.SetKey(QStringLiteral("ClearLogFiles"), QStringLiteral("1"));

    // Folders and files are merged and sorted, so Copy lines come out in path order whatever order
    // the caller filled them in; a path listed in both is added as a file each time it appears.
    QStringList copies = package.folders + package.files.keys();
    copies.sort();
    for (const QString &path : copies) {
        if (package.files.contains(path))
            builder.AddFile(path, package.files.value(path));
        else
            builder.AddFolder(path);
    }
    // QMap iterates in key order, so Delete lines are sorted by path too.
    for (auto it = package.deletes.cbegin(); it != package.deletes.cend(); ++it)
        builder.AddDelete(it.key(), it.value());
    return builder.Write();
}

std::unique_ptr<wzSetup> OpenWizard(const QString &root)
{
    // wzSetup gets this test binary's own path, in the file system's encoding, as its program
    // path.
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    auto window = std::make_unique<wzSetup>(root, program.constData());
    window->show();
    return window;
}

std::unique_ptr<wzSetup> OpenSettingsPage(const QString &root)
{
    auto window = OpenWizard(root);
    // The three Continue clicks pass the start, agreement and information pages, and the agreement
    // is accepted before its click.
    window->ui.buttonContinue->click();
    window->uiEula.checkAccept->setChecked(true);
    window->ui.buttonContinue->click();
    window->ui.buttonContinue->click();
    // A page's widgets show once the event loop runs.
    QCoreApplication::processEvents();
    return window;
}

void EnterRoot(wzSetup &window, const QString &root)
{
    QLineEdit *field = window.uiInstall.editWZRoot;
    // selectAll makes the typed keys replace the field's current text instead of adding to it.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, root);
    QTest::keyClick(field, Qt::Key_Return);
}
