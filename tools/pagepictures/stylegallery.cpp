/*
 * Builds a window holding enabled and disabled twins of each kind of control the style draws,
 * opens its File menu and saves the window with the menu painted into it as one image.
 * SaveStyleGallery constructs a StyleGallery, whose constructor lays out a left column (tab widget
 * over nested group boxes) and a right column (menu bar, buttons, table and scroll bars). It then
 * shows the window, processes events so layout and polish finish, opens the menu and grabs. The
 * three menu pointers are filled by RightColumn during construction and are then read by OpenMenu
 * and Picture.
 */
#include "tools/pagepictures/stylegallery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Dynamic property set to true on the search-hit group box and label; nothing in this file reads
// it, so how those two widgets look is left to the style.
const char *const kSearchColourProperty = "_SEARCH_COLOR_";

// A row of the control table: its name, then the control enabled and a twin
// of it disabled.
void AddTwins(QGridLayout *grid, const QString &name, const std::function<QWidget *()> &make)
{
    // The header labels already fill row 0, so rowCount points one past the last used row and each
    // call appends a new row; the first twin, the line edit, lands in row 1.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(name), row, 0);
    grid->addWidget(make(), row, 1);
    // make is called a second time because one widget can fill only one grid cell, so the disabled
    // column needs its own instance.
    QWidget *disabled = make();
    disabled->setEnabled(false);
    grid->addWidget(disabled, row, 2);
}

QSpinBox *SpinBox(QAbstractSpinBox::ButtonSymbols symbols)
{
    auto *spinBox = new QSpinBox;
    // Value 8 lies inside 0 to 64, so the spin box can step both ways and neither step button is
    // at a limit.
    spinBox->setRange(0, 64);
    spinBox->setValue(8);
    spinBox->setButtonSymbols(symbols);
    return spinBox;
}

QComboBox *ComboBox(bool editable, Qt::LayoutDirection direction = Qt::LeftToRight)
{
    auto *comboBox = new QComboBox;
    comboBox->setEditable(editable);
    // Only the right-to-left rows pass a direction; every other combo box keeps the left-to-right
    // default.
    comboBox->setLayoutDirection(direction);
    comboBox->addItems({QStringLiteral("Render nodes"), QStringLiteral("Workstations"), QStringLiteral("Servers")});
    return comboBox;
}

QWidget *ControlsPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Enabled")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Disabled")), 0, 2);
    AddTwins(grid, QStringLiteral("Line edit"), [] { return new QLineEdit(QStringLiteral("/srv/farm")); });
    AddTwins(grid, QStringLiteral("Spin box"), [] { return SpinBox(QAbstractSpinBox::UpDownArrows); });
    AddTwins(grid, QStringLiteral("Plus and minus"), [] { return SpinBox(QAbstractSpinBox::PlusMinus); });
    AddTwins(grid, QStringLiteral("Combo box"), [] { return ComboBox(false); });
    AddTwins(grid, QStringLiteral("Editable"), [] { return ComboBox(true); });
    // Of the same width as the boxes above, so that each direction must keep its own picture.
    AddTwins(grid, QStringLiteral("Right to left"), [] { return ComboBox(false, Qt::RightToLeft); });
    AddTwins(grid, QStringLiteral("Editable, right to left"), [] { return ComboBox(true, Qt::RightToLeft); });
    AddTwins(grid, QStringLiteral("Push button"), [] { return new QPushButton(QStringLiteral("&Browse...")); });
    // A stretching row after the last twin takes the spare height, so the rows stay packed at the
    // top of the tab page.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

QTabWidget *TabWidget()
{
    auto *tabs = new QTabWidget;
    tabs->addTab(ControlsPage(), QStringLiteral("Controls"));
    tabs->addTab(new QWidget, QStringLiteral("Paths"));
    tabs->addTab(new QWidget, QStringLiteral("Disabled tab"));
    // Index 2 is the third tab added, "Disabled tab", so the bar shows a selected tab, a plain one
    // and a disabled one.
    tabs->setTabEnabled(2, false);
    return tabs;
}

// Checked, unchecked and partly checked boxes and both radio states.
void AddChoices(QBoxLayout *layout)
{
    auto *checked = new QCheckBox(QStringLiteral("Checked"));
    checked->setChecked(true);
    auto *partly = new QCheckBox(QStringLiteral("Partly checked"));
    partly->setTristate(true);
    partly->setCheckState(Qt::PartiallyChecked);
    auto *chosen = new QRadioButton(QStringLiteral("Chosen"));
    chosen->setChecked(true);
    // This order is the top-to-bottom order in the layout; the two radio buttons end up in the
    // same group box, so only "Chosen" is checked.
    const QList<QWidget *> choices = {checked, new QCheckBox(QStringLiteral("Unchecked")), partly, chosen,
                                      new QRadioButton(QStringLiteral("Not chosen"))};
    for (QWidget *choice : choices)
        layout->addWidget(choice);
}

// Three group boxes one inside the other: plain, checkable, search hit; next
// to the checkable one a twin that is unchecked, so its contents are disabled.
QGroupBox *NestedGroupBoxes()
{
    // Built from the inside out, so each box already exists when its parent's layout is filled.
    auto *found = new QGroupBox(QStringLiteral("Search hit"));
    found->setProperty(kSearchColourProperty, true);
    auto *foundLayout = new QVBoxLayout(found);
    AddChoices(foundLayout);
    foundLayout->addStretch();

    auto *checkable = new QGroupBox(QStringLiteral("Checkable"));
    checkable->setCheckable(true);
    auto *checkableLayout = new QVBoxLayout(checkable);
    checkableLayout->addWidget(found);

    auto *unchecked = new QGroupBox(QStringLiteral("Unchecked"));
    unchecked->setCheckable(true);
    auto *uncheckedLayout = new QVBoxLayout(unchecked);
    AddChoices(uncheckedLayout);
    uncheckedLayout->addStretch();
    // Unchecking a checkable group box disables the widgets inside it, which gives disabled twins
    // of every choice next to the enabled ones.
    unchecked->setChecked(false);

    auto *outer = new QGroupBox(QStringLiteral("Group boxes"));
    auto *outerLayout = new QHBoxLayout(outer);
    outerLayout->addWidget(checkable);
    outerLayout->addWidget(unchecked);
    return outer;
}

QMenu *FileMenu(QWidget *parent)
{
    // The window is passed as parent so it owns the menu, which sits in no layout.
    auto *menu = new QMenu(QStringLiteral("&File"), parent);
    // The menu covers a shortcut, a checked and an unchecked checkable item, a submenu, a disabled
    // item and separators.
    menu->addAction(QStringLiteral("&Open package..."))->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    QAction *log = menu->addAction(QStringLiteral("Show &log"));
    log->setCheckable(true);
    log->setChecked(true);
    menu->addAction(QStringLiteral("Show &hidden files"))->setCheckable(true);
    menu->addSeparator();
    QMenu *recent = menu->addMenu(QStringLiteral("Recent &roots"));
    recent->addAction(QStringLiteral("/srv/farm"));
    menu->addAction(QStringLiteral("&Export..."))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Quit"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    return menu;
}

QTableWidget *ProgressTable()
{
    const QStringList packages = {QStringLiteral("Core"), QStringLiteral("Render node"), QStringLiteral("Monitor"),
                                  QStringLiteral("Scheduler"), QStringLiteral("Plug-ins"), QStringLiteral("Licences"),
                                  QStringLiteral("Samples"), QStringLiteral("Manuals"), QStringLiteral("Tools"),
                                  QStringLiteral("Fonts"), QStringLiteral("Shaders"), QStringLiteral("Scripts")};
    // Twelve package names give twelve rows, enough that the table can scroll.
    auto *table = new QTableWidget(packages.size(), 3);
    table->setHorizontalHeaderLabels({QStringLiteral("Package"), QStringLiteral("Version"), QStringLiteral("Progress")});
    // Only the indicator arrow is turned on, not sorting, so the arrow shows on Package while the
    // rows keep their listed order.
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < packages.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(packages.at(row)));
        table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("9.1.0")));
        auto *bar = new QProgressBar;
        // Gives a mix of bar fills: row 0 gets 100, row 1 gets 70, row 2 gets 40, row 3 gets 10,
        // and from row 4 on the negative values are clamped to 0.
        bar->setValue(std::max(0, 100 - 30 * row));
        table->setCellWidget(row, 2, bar);
    }
    table->selectRow(1);
    return table;
}

QScrollBar *ScrollBar(Qt::Orientation orientation, bool enabled)
{
    auto *bar = new QScrollBar(orientation);
    bar->setRange(0, 100);
    bar->setPageStep(30);
    bar->setValue(40);
    bar->setEnabled(enabled);
    return bar;
}

// Push buttons (default, plain, disabled), a search-hit label and a progress
// bar outside a table.
QWidget *ButtonColumn()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    // Zero margins stop this inner widget's layout from adding its own inset to that of the
    // surrounding layout.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *defaultButton = new QPushButton(QStringLiteral("&Install"));
    defaultButton->setDefault(true);
    auto *disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto *found = new QLabel(QStringLiteral("Label, search hit"));
    found->setProperty(kSearchColourProperty, true);
    auto *plain = new QProgressBar;
    plain->setValue(40);
    const QList<QWidget *> widgets = {defaultButton, new QPushButton(QStringLiteral("Cancel")), disabled, found, plain};
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return box;
}

QVBoxLayout *LeftColumn()
{
    auto *left = new QVBoxLayout;
    // Stretch 0 for the tabs and 1 for the group boxes sends all spare height to the group boxes.
    left->addWidget(TabWidget(), 0);
    left->addWidget(NestedGroupBoxes(), 1);
    return left;
}

class StyleGallery : public QWidget
{
public:
    StyleGallery()
    {
        setWindowTitle(QStringLiteral("Style gallery"));
        auto *columns = new QHBoxLayout(this);
        columns->addLayout(LeftColumn(), 1);
        columns->addLayout(RightColumn(), 1);
        // The picture is taken at this size, since nothing resizes the window later.
        resize(1000, 700);
    }

    // Opens the menu from its title in the menu bar and hovers its first item.
    void OpenMenu()
    {
        // Activating the title action pops the menu up; events are processed after each step so
        // the popup is shown and the hover is drawn before the picture.
        m_menuBar->setActiveAction(m_menuTitle);
        QCoreApplication::processEvents();
        // FileMenu always adds actions, so the list is not empty and the first one is "Open
        // package...".
        m_menu->setActiveAction(m_menu->actions().constFirst());
        QCoreApplication::processEvents();
    }

    // The window with the open menu drawn over it where it pops up.
    QImage Picture()
    {
        // A grab of the window does not include its popup, so the menu is grabbed on its own and
        // painted on top.
        QImage picture = grab().toImage();
        QPainter painter(&picture);
        // The menu's pos is on the screen; mapFromGlobal turns it into window coordinates, so the
        // menu lands where it popped up.
        painter.drawPixmap(mapFromGlobal(m_menu->pos()), m_menu->grab());
        return picture;
    }

private:
    // Menu bar, buttons, the table and the scroll bars.
    QVBoxLayout *RightColumn()
    {
        m_menuBar = new QMenuBar;
        m_menu = FileMenu(this);
        m_menuTitle = m_menuBar->addMenu(m_menu);
        m_menuBar->addMenu(new QMenu(QStringLiteral("&View"), this));
        m_menuBar->addMenu(new QMenu(QStringLiteral("&Help"), this));

        // The open menu drops from the first title into the free space left
        // of the buttons.
        m_menu->ensurePolished();
        auto *underMenu = new QHBoxLayout;
        // The menu is polished first so its size hint uses the style's metrics; the spacing is
        // that width plus 12 pixels, which keeps the dropped menu over empty space, not over the
        // buttons.
        underMenu->addSpacing(m_menu->sizeHint().width() + 12);
        underMenu->addWidget(ButtonColumn());

        auto *tableRow = new QHBoxLayout;
        tableRow->addWidget(ProgressTable());
        tableRow->addWidget(ScrollBar(Qt::Vertical, true));
        tableRow->addWidget(ScrollBar(Qt::Vertical, false));

        auto *right = new QVBoxLayout;
        right->addWidget(m_menuBar);
        right->addLayout(underMenu);
        right->addLayout(tableRow, 1);
        right->addWidget(ScrollBar(Qt::Horizontal, true));
        right->addWidget(ScrollBar(Qt::Horizontal, false));
        return right;
    }

    // Set once in RightColumn during construction; the menu is a child of this window, and the
    // menu bar is placed in its layout.
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_menuTitle = nullptr;
};

} // namespace

bool SaveStyleGallery(const QString &path)
{
    StyleGallery gallery;
    // Shown and given one event pass so layout and polish are done before the menu is opened and
    // the window grabbed.
    gallery.show();
    QCoreApplication::processEvents();
    gallery.OpenMenu();
    // Returns false when the image cannot be written to path.
    return gallery.Picture().save(path);
}
