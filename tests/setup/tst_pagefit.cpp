// Every page of the wizard, in every state a user reaches, shows the whole of
// each text at the window's own font and size, at 96, 120 and 144 DPI: no
// label, check box or button is smaller than its text needs, lies partly
// outside what its parents show, or overlaps another text (a group box's title
// included). Every case runs in a child placed in a package folder of its own
// (see packagefoldercase.h), which takes its DPI from QT_FONT_DPI as the
// program would; this program sets the window's scale as the program does.

#include "setup/windowfit.h"
#include "setup/windowlook.h"
#include "setup/wzsetup.h"
#include "support/modalanswerer.h"
#include "support/packagebuilder.h"
#include "support/packagefoldercase.h"
#include "support/wizarddriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QSize kRightsButtonSize(150, 30);
constexpr int kLayoutDpi = 96;
const int kDpis[] = {kLayoutDpi, 120, 144};
const char kFontDpiVariable[] = "QT_FONT_DPI";
// The screen of a case, "<width>x<height>", for the child's scale.
const char kScreenVariable[] = "WZ_TEST_SCREEN";
// Room for the window at every scale that the page cases check.
const QSize kRoomyScreen(2560, 1600);
const QString kInstalledVersion = QStringLiteral("9.1.0");

// A widget that shows a text, with the rectangle it may show it in, in
// window coordinates.
struct ShownText
{
    QWidget *widget = nullptr;
    QString name;
    QRect area;
};

QString NameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

QString SizeText(QSize size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// What the text needs: a wrapped label its longest word across and the
// height of its lines at its present width, everything else its size hint.
QSize TextNeed(QWidget *widget)
{
    const auto *label = qobject_cast<QLabel *>(widget);
    if (label && label->wordWrap())
        return QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
    return widget->sizeHint();
}

// A policy that lets the layout give less than the hint says nothing about
// the text; every other one must give at least the hint.
bool MayStayBelowHint(QSizePolicy::Policy policy)
{
    return policy == QSizePolicy::Maximum || policy == QSizePolicy::Ignored;
}

QRect InWindow(const QWidget *widget, const QRect &rect, const QWidget *window)
{
    return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

// The part of the widget that its parents let show, in window coordinates.
QRect VisibleArea(const QWidget *widget, const QWidget *window)
{
    QRect area = InWindow(widget, widget->rect(), window);
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget())
        area &= InWindow(parent, parent->rect(), window);
    return area & window->rect();
}

QRect GroupBoxTitle(const QGroupBox *groupBox, const QWidget *window)
{
    QStyleOptionGroupBox option;
    option.initFrom(groupBox);
    option.text = groupBox->title();
    option.textAlignment = groupBox->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.features = groupBox->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    option.lineWidth = 1;
    const QRect title =
        groupBox->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, groupBox);
    return InWindow(groupBox, title, window);
}

QList<ShownText> ShownTexts(QWidget *window)
{
    QList<ShownText> texts;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        if ((label && !label->text().isEmpty()) || (button && !button->text().isEmpty()))
            texts.append({widget, NameOf(widget), InWindow(widget, widget->rect(), window)});
        const auto *groupBox = qobject_cast<QGroupBox *>(widget);
        if (groupBox && !groupBox->title().isEmpty())
            texts.append({nullptr, NameOf(widget) + QLatin1String(" title"), GroupBoxTitle(groupBox, window)});
    }
    return texts;
}

// Empty when the widget is as large as its text needs.
QString SizeProblem(const ShownText &text)
{
    QWidget *widget = text.widget;
    const QSize need = TextNeed(widget);
    const QSizePolicy policy = widget->sizePolicy();
    if ((!MayStayBelowHint(policy.horizontalPolicy()) && widget->width() < need.width())
        || (!MayStayBelowHint(policy.verticalPolicy()) && widget->height() < need.height()))
        return QStringLiteral("%1 is %2, its text needs %3").arg(text.name, SizeText(widget->size()), SizeText(need));
    return QString();
}

// Every way in which a text of the window shows less than all of itself.
QStringList FitProblems(QWidget *window)
{
    QCoreApplication::processEvents();
    const QList<ShownText> texts = ShownTexts(window);
    QStringList problems;
    for (int i = 0; i < texts.size(); ++i) {
        const ShownText &text = texts.at(i);
        if (text.widget) {
            const QString sizeProblem = SizeProblem(text);
            if (!sizeProblem.isEmpty())
                problems << sizeProblem;
            if (VisibleArea(text.widget, window) != text.area)
                problems << QStringLiteral("%1 is cut by its parents").arg(text.name);
        }
        for (int j = i + 1; j < texts.size(); ++j) {
            const ShownText &other = texts.at(j);
            const bool nested = text.widget && other.widget
                                && (text.widget->isAncestorOf(other.widget) || other.widget->isAncestorOf(text.widget));
            if (!nested && text.area.intersects(other.area))
                problems << QStringLiteral("%1 overlaps %2").arg(text.name, other.name);
        }
    }
    return problems;
}

// An update that brings every task: copies, deletes, cleared logs, a new
// submission plug-in and new client and server programs.
WizardPackage EveryTaskUpdate()
{
    WizardPackage package;
    package.update = true;
    package.from = kInstalledVersion;
    package.clearLogs = true;
    package.folders << QStringLiteral("sub/log");
    package.files.insert(QStringLiteral("bin/win64/wzClientconsole.exe"), "client");
    package.files.insert(QStringLiteral("bin/win64/wzServerconsole.exe"), "server");
    package.files.insert(QStringLiteral("render_apps/_submitplugins/maya/wzSubmit_Maya.py"), "plugin");
    package.files.insert(QStringLiteral("sub/cfg_global/globalconfig.ini"), "[global]\r\n");
    package.deletes.insert(QStringLiteral("bin/win64/old.dll"), false);
    package.deletes.insert(QStringLiteral("plugins64/old"), true);
    return package;
}

WizardPackage Installation()
{
    WizardPackage package;
    package.folders << QStringLiteral("sub/log");
    package.files.insert(QStringLiteral("bin/win64/wzControl.exe"), "control");
    package.files.insert(QStringLiteral("sub/cfg_global/globalconfig.ini"), "[global]\r\n");
    return package;
}

QString MakeInstallation(const QTemporaryDir &dir)
{
    const QString root = QDir(dir.path()).canonicalPath() + QLatin1String("/farm/");
    WriteTestFile(root + QLatin1String("sub/cfg_global/globalconfig.ini"), "[global]\r\n");
    WriteTestFile(root + QLatin1String("sub/version.info"), kInstalledVersion.toUtf8() + '\n');
    return root;
}

QString MakeEmptyFolder(const QTemporaryDir &dir)
{
    const QString root = QDir(dir.path()).canonicalPath() + QLatin1String("/fresh/");
    QDir().mkpath(root);
    return root;
}

// The case's screen, as the parent named it in the environment.
QSize CaseScreen()
{
    const QStringList size = qEnvironmentVariable(kScreenVariable).split(QLatin1Char('x'));
    return size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : kRoomyScreen;
}

// Runs the installation or update into the root, answering No to the
// access rights and Ok to the result box.
bool Run(wzSetup &window, bool fresh)
{
    ModalAnswerer answerer;
    if (fresh)
        answerer.AnswerBox(QMessageBox::No);
    answerer.AnswerBox(QMessageBox::Ok);
    window.uiInstall.buttonInstall->click();
    if (!answerer.AllAnswered())
        qWarning().noquote() << answerer.Report();
    return answerer.AllAnswered();
}

} // namespace

class TestPageFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPageFits_data();
    void everyPageFits();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void scaleOfTheScreen_data();
    void scaleOfTheScreen();
};

void TestPageFit::initTestCase()
{
    SetUpWizardApplication();
}

void TestPageFit::everyPageFits_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("page");       // 0 start ... 3 settings
    QTest::addColumn<bool>("update");    // the update with every task, else an installation
    QTest::addColumn<QString>("root");   // "empty", "installed" or as typed
    QTest::addColumn<int>("continues");  // 0 no run, 1 a run, 2 a run and the summary page

    struct PageState
    {
        const char *name;
        int page;
        bool update;
        const char *root;
        int continues;
    };
    const PageState states[] = {
        {"start", 0, false, "", 0},
        {"agreement", 1, false, "", 0},
        {"information", 2, false, "", 0},
        {"installation", 3, false, "empty", 0},
        {"update with every task", 3, true, "installed", 0},
        {"re-install offered", 3, false, "installed", 0},
        {"drive-letter banner", 3, false, "C:\\farm\\", 0},
        {"after an installation", 3, false, "empty", 1},
        {"after an update", 3, true, "installed", 1},
        {"summary", 3, true, "installed", 2},
    };
    for (int dpi : kDpis) {
        for (const PageState &state : states) {
            QTest::addRow("%s at %d DPI", state.name, dpi)
                << dpi << state.page << state.update << QString::fromLatin1(state.root) << state.continues;
        }
    }
}

void TestPageFit::everyPageFits()
{
    QFETCH(int, dpi);
    if (!InPackageFolder()) {
        qputenv(kFontDpiVariable, QByteArray::number(dpi));
        return RunCaseInPackageFolder();
    }
    QFETCH(int, page);
    QFETCH(bool, update);
    QFETCH(QString, root);
    QFETCH(int, continues);
    QVERIFY(WriteWizardPackage(update ? EveryTaskUpdate() : Installation()));
    QVERIFY(WriteTestFile(PackageFolder() + QLatin1String("/wzs.htm"),
                          "<h2>Vantreo 9.1.23</h2><p>What this release brings.</p>"));
    QTemporaryDir dir;
    if (root == QLatin1String("empty"))
        root = MakeEmptyFolder(dir);
    else if (root == QLatin1String("installed"))
        root = MakeInstallation(dir);

    std::unique_ptr<wzSetup> window = OpenWizard();
    for (int shown = 0; shown < page; ++shown) {
        if (shown == 1)
            window->uiEula.checkAccept->setChecked(true);
        window->ui.buttonContinue->click();
    }
    if (!root.isEmpty()) {
        EnterRoot(*window, root);
        const Ui_page_install &settings = window->uiInstall;
        QCOMPARE(settings.labelUNCError->isHidden(), !root.startsWith(QLatin1String("C:")));
        QCOMPARE(settings.buttonInstall_2->isHidden(), update || !QFileInfo::exists(root + QLatin1String("sub")));
        QCOMPARE(settings.groupUpdate->isHidden(), !update);
        QCOMPARE(settings.tableFilesRemove->isHidden(), !update);
        for (QCheckBox *box : settings.groupUpdate->findChildren<QCheckBox *>())
            QVERIFY2(!update || box->isChecked(), qPrintable(box->objectName()));
    }
    if (continues >= 1)
        QVERIFY(Run(*window, !update));
    if (continues >= 2)
        window->ui.buttonContinue->click();

    const QStringList problems = FitProblems(window.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    if (window->step == 4)
        QCOMPARE(window->uiInstall.buttonApplyExec->size(), kRightsButtonSize);
    // Shown larger on the screen by its DPI, not smaller than the text needs.
    QCOMPARE(window->devicePixelRatioF(), qreal(dpi) / kLayoutDpi);
}

void TestPageFit::windowFitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("unscaled"); // drawn pixel for pixel as at 96 DPI

    QTest::newRow("1366 x 768 at 96 DPI") << QSize(1366, 768) << 96 << true;
    QTest::newRow("1366 x 768 at 101 DPI") << QSize(1366, 768) << 101 << true;
    QTest::newRow("1366 x 768 at 120 DPI") << QSize(1366, 768) << 120 << true;
    QTest::newRow("1920 x 1080 at 144 DPI") << QSize(1920, 1080) << 144 << false;
}

// On every page the window with room for its frame fits the screen, and
// placed on it by the window's own rule its frame lies inside.
void TestPageFit::windowFitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, dpi);
    if (!InPackageFolder()) {
        qputenv(kFontDpiVariable, QByteArray::number(dpi));
        qputenv(kScreenVariable, QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toLatin1());
        return RunCaseInPackageFolder();
    }
    QFETCH(bool, unscaled);
    QVERIFY(WriteWizardPackage(Installation()));
    std::unique_ptr<wzSetup> window = OpenWizard();
    const qreal scale = window->devicePixelRatioF();
    QCOMPARE(scale == 1, unscaled);
    QVERIFY(scale <= qreal(dpi) / kLayoutDpi);
    const QRect available(QPoint(), screen);
    for (int page = 0; page <= 4; ++page) {
        if (page == 2)
            window->uiEula.checkAccept->setChecked(true);
        if (page == 4)
            window->ui.buttonContinue->setEnabled(true);
        if (page > 0)
            window->ui.buttonContinue->click();
        QCoreApplication::processEvents();
        QCOMPARE(window->currentPage, page);
        // The frame as a window manager draws it, with the room the window leaves for it.
        const QSize frame = (QSizeF(window->size()) * scale).toSize() + kFrameAllowance;
        window->PlaceInside(QRect(QPoint(), (QSizeF(screen) / scale).toSize()));
        QCoreApplication::processEvents();
        const QRect placed((QPointF(window->frameGeometry().topLeft()) * scale).toPoint(), frame);
        QVERIFY2(available.contains(placed), qPrintable(QStringLiteral("page %1: frame %2 x %3 at %4, %5")
                                                            .arg(page)
                                                            .arg(frame.width())
                                                            .arg(frame.height())
                                                            .arg(placed.x())
                                                            .arg(placed.y())));
    }
}

void TestPageFit::scaleOfTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<qreal>("scale");

    QTest::newRow("an X server's 96.11 DPI") << QSize(1366, 768) << qreal(96.11) << qreal(1);
    QTest::newRow("98 DPI") << QSize(1920, 1200) << qreal(98) << qreal(1);
    QTest::newRow("144 DPI on 1366 x 768") << QSize(1366, 768) << qreal(144) << qreal(1);
    QTest::newRow("120 DPI on a screen smaller than the window") << QSize(800, 600) << qreal(120) << qreal(1);
}

void TestPageFit::scaleOfTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(qreal, dpi);
    QFETCH(qreal, scale);
    QCOMPARE(WindowScale({QRect(QPoint(), screen), dpi}), scale);
}

int main(int argc, char **argv)
{
    ScreenSpace screen = ProbePrimaryScreen(argc, argv);
    screen.available = QRect(QPoint(), CaseScreen());
    ScaleWindowFor(screen);
    QApplication application(argc, argv);
    TestPageFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pagefit.moc"
