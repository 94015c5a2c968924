#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;

// What a modal message box showed when it was answered.
struct ModalBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // NoButton: none was set
};

// Answers the modal boxes and dialogs that a test expects, in order, from a
// timer that watches QApplication::activeModalWidget(). Create it before the
// action that opens the first box, queue the answers, act, then check:
//
//     ModalAnswerer answerer;
//     answerer.AnswerBox(QMessageBox::Ignore);
//     window.buttonInstall_clicked();
//     QVERIFY2(answerer.AllAnswered(), qPrintable(answerer.Report()));
//     QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Warning"));
//
// A modal widget that nobody expected (or a box without the expected button)
// is recorded and rejected, so the code under test goes on and the test fails
// through AllAnswered() instead of hanging in the box's event loop.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    ModalAnswerer();

    // The next modal widget must be a QMessageBox holding `button`; it is clicked.
    void AnswerBox(QMessageBox::StandardButton button);
    // The next modal widget must be a QMessageBox; `key` (Return, Escape) is
    // pressed on it, as a user would answer it from the keyboard.
    void AnswerBoxByKey(Qt::Key key);
    // The same, but `whileShown` runs first, while the box waits for its answer.
    void AnswerBoxAfter(QMessageBox::StandardButton button, const std::function<void()> &whileShown);
    // The next modal widget must be a QDialog; `handler` answers it and must
    // close it (accept, reject or a click on one of its buttons).
    void AnswerDialog(const std::function<void(QDialog *)> &handler);

    // Every message box seen, in order, the unexpected ones included.
    const QList<ModalBox> &boxes() const { return m_boxes; }
    // True when every queued answer was used and nothing unexpected showed.
    bool AllAnswered() const { return m_answers.isEmpty() && m_unexpected.isEmpty(); }
    // What went wrong, for QVERIFY2.
    QString Report() const;

private:
    struct Answer
    {
        QMessageBox::StandardButton button = QMessageBox::NoButton; // NoButton: a key or a dialog answer
        std::function<void(QDialog *)> handler;
        Qt::Key key = Qt::Key_unknown;
        std::function<void()> whileShown;
    };

    void Poll();
    void Reject(QWidget *widget, const QString &why);

    QTimer m_timer;
    QList<Answer> m_answers;
    QList<ModalBox> m_boxes;
    QStringList m_unexpected;
    QList<QPointer<QWidget>> m_handled;
};
