// The window's boxes show their texts as they are: a folder's name in them
// may come from another account, and markup in it must neither vanish nor
// make the box load a file.

#include "setup/messagebox.h"

#include "support/modalanswerer.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QtTest>

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void textShownAsItIs_data();
    void textShownAsItIs();
};

namespace {

// What the open box's text presents, as a screen reader reads it.
QString ShownText()
{
    QWidget *box = QApplication::activeModalWidget();
    auto *label = box ? box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")) : nullptr;
    QAccessibleInterface *accessible = label ? QAccessible::queryAccessibleInterface(label) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

void TestMessageBox::textShownAsItIs_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QStringLiteral("Installation folder is not empty.\nShould setup delete all files and "
                                             "folders in '\\srv\\farm\\'? (recommended)");
    QTest::newRow("a name with a tag") << QStringLiteral("Unable to change access rights of folder "
                                                         "'\\srv\\<b>farm\\': Access is denied.");
    QTest::newRow("a name that names a picture")
        << QStringLiteral("The installation folder '\\srv\\farm\\' now leads to '\\srv\\<img src=farm.png>\\', "
                          "which is not the folder that was examined. Nothing has been changed there.\n");
}

void TestMessageBox::textShownAsItIs()
{
    QFETCH(QString, text);
    QString shown;
    ModalAnswerer answerer;
    answerer.AnswerBoxAfter(QMessageBox::Ok, [&shown] { shown = ShownText(); });

    ShowMessageBox(nullptr, QMessageBox::Warning, QStringLiteral("Failure"), text, QMessageBox::Ok);

    QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
    QCOMPARE(shown, text);
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
