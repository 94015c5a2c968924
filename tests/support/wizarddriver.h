#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class wzSetup;

// Leads the setup wizard as a user would, for the tests of the window. A case
// runs in a package folder of its own (packagefoldercase.h), writes its
// package there, opens a window and goes to the page it checks:
//
//     WizardPackage package;
//     package.files.insert(QStringLiteral("bin/win64/wzControl.exe"), "control");
//     QVERIFY(WriteWizardPackage(package));
//     auto window = OpenSettingsPage();
//     EnterRoot(*window, root);

// The resources, the style and the font that the window road sets up, once
// the QApplication exists and before the first window.
void SetUpWizardApplication();

// A package for the window: an installation, or with `update` an update from
// `from`. Its Copy lines list folders and files together in path order, its
// Delete lines the deleted paths (true: a folder) in path order.
struct WizardPackage
{
    bool update = false;
    QString version = QStringLiteral("9.1.23");
    QString from;
    bool clearLogs = false;
    QStringList folders;
    QMap<QString, QByteArray> files;
    QMap<QString, bool> deletes;
};

// Writes the package into the case's package folder.
bool WriteWizardPackage(const WizardPackage &package);

// A shown window on its start page; `root` is the "-wzRoot" text.
std::unique_ptr<wzSetup> OpenWizard(const QString &root = QString());

// The same window led through the agreement and the information page to the
// settings page.
std::unique_ptr<wzSetup> OpenSettingsPage(const QString &root = QString());

// Types the root into the field, replacing its text, and presses Return.
void EnterRoot(wzSetup &window, const QString &root);
