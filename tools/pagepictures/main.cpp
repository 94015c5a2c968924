// Leads the wizard offscreen through an installation or an update of the
// package it lies beside (the window finds its package from the running
// program) into the given root, and saves a picture of each page it passes.
//
//     pagepictures install <root> <picture folder>
//     pagepictures update <root> <picture folder>
//     pagepictures gallery <picture folder>
//
// An installation gives the start, agreement, information and settings pages
// (before and after the run); an update gives its settings page and the
// summary page. The gallery is one window with every kind of control the style
// draws, saved as "style-gallery.png".

#include "setup/windowlook.h"
#include "setup/wzsetup.h"
#include "support/modalanswerer.h"
#include "support/wizarddriver.h"
#include "tools/pagepictures/stylegallery.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

class PagePictures
{
public:
    explicit PagePictures(const QString &folder)
        : m_window(OpenWizard())
        , m_folder(folder)
    {
    }

    bool Save(const QString &name)
    {
        QCoreApplication::processEvents();
        const QString path = QDir(m_folder).filePath(name + QLatin1String(".png"));
        if (m_window->grab().save(path))
            return true;
        std::fprintf(stderr, "pagepictures: cannot write %s\n", qPrintable(path));
        return false;
    }

    void Continue() { m_window->ui.buttonContinue->click(); }

    // Start, agreement (accepted) and information page, each saved when asked.
    bool ToSettingsPage(bool save)
    {
        if (save && !Save(QStringLiteral("page-start")))
            return false;
        Continue();
        m_window->uiEula.checkAccept->setChecked(true);
        if (save && !Save(QStringLiteral("page-agreement")))
            return false;
        Continue();
        if (save && !Save(QStringLiteral("page-information")))
            return false;
        Continue();
        return true;
    }

    wzSetup &window() { return *m_window; }

private:
    std::unique_ptr<wzSetup> m_window;
    QString m_folder;
};

bool Answered(const ModalAnswerer &answerer)
{
    if (answerer.AllAnswered())
        return true;
    std::fprintf(stderr, "pagepictures: %s\n", qPrintable(answerer.Report()));
    return false;
}

// A fresh installation: rights left as they are, then the result box.
bool Install(PagePictures &pictures, const QString &root)
{
    if (!pictures.ToSettingsPage(true))
        return false;
    EnterRoot(pictures.window(), root);
    if (!pictures.Save(QStringLiteral("page-settings")))
        return false;
    ModalAnswerer answerer;
    answerer.AnswerBox(QMessageBox::No);
    answerer.AnswerBox(QMessageBox::Ok);
    pictures.window().uiInstall.buttonInstall->click();
    return Answered(answerer) && pictures.Save(QStringLiteral("page-settings-done"));
}

// The sample update fits the installed 9.1.0, so no warning shows: its
// settings page with the task boxes and both file lists, the result box with
// its notes, then the summary page.
bool Update(PagePictures &pictures, const QString &root)
{
    if (!pictures.ToSettingsPage(false))
        return false;
    ModalAnswerer answerer;
    EnterRoot(pictures.window(), root);
    if (!pictures.Save(QStringLiteral("page-settings-update")))
        return false;
    answerer.AnswerBox(QMessageBox::Ok);
    pictures.window().uiInstall.buttonInstall->click();
    if (!Answered(answerer))
        return false;
    pictures.Continue();
    return pictures.Save(QStringLiteral("page-summary"));
}

} // namespace

int main(int argc, char **argv)
{
    PrepareWindowScaling(argc, argv);
    QApplication application(argc, argv);
    SetUpWizardApplication();
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (arguments.size() == 3 && mode == QLatin1String("gallery")) {
        const QString path = QDir(arguments.at(2)).filePath(QStringLiteral("style-gallery.png"));
        if (SaveStyleGallery(path))
            return 0;
        std::fprintf(stderr, "pagepictures: cannot write %s\n", qPrintable(path));
        return 1;
    }
    if (arguments.size() != 4 || (mode != QLatin1String("install") && mode != QLatin1String("update"))) {
        std::fputs("usage: pagepictures install|update <root> <picture folder>\n"
                   "       pagepictures gallery <picture folder>\n", stderr);
        return 2;
    }
    PagePictures pictures(arguments.at(3));
    const bool done = mode == QLatin1String("install") ? Install(pictures, arguments.at(2))
                                                        : Update(pictures, arguments.at(2));
    return done ? 0 : 1;
}
