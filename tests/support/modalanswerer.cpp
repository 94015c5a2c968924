/*
 * A 10 ms timer polls the active modal widget and answers each new one with the oldest queued
 * Answer: a button click, a key press or a dialog handler. Each modal widget is handled once,
 * remembered through QPointer in m_handled, and message boxes are described into m_boxes before
 * they are answered. Anything unexpected or mismatched is recorded in m_unexpected and rejected or
 * closed, and Report lists those together with the number of answers left unused.
 */
#include "support/modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kPollIntervalMs = 10;

ModalBox Describe(const QMessageBox *box)
{
    ModalBox shown;
    shown.icon = box->icon();
    shown.title = box->windowTitle();
    shown.text = box->text();
    shown.buttons = box->standardButtons();
    // standardButton maps the default button back to its StandardButton; without a default,
    // NoButton stays.
    if (box->defaultButton())
        shown.defaultButton = box->standardButton(box->defaultButton());
    return shown;
}

} // namespace

ModalAnswerer::ModalAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::Poll);
    // Polling starts at construction, so the answerer must exist before the action that opens the
    // box; the timer fires inside the box's own event loop.
    m_timer.start(kPollIntervalMs);
}

void ModalAnswerer::AnswerBox(QMessageBox::StandardButton button)
{
    // An empty handler and Key_unknown make Poll treat this as a button answer.
    m_answers.append(Answer{button, {}, Qt::Key_unknown, {}});
}

void ModalAnswerer::AnswerBoxByKey(Qt::Key key)
{
    m_answers.append(Answer{QMessageBox::NoButton, {}, key, {}});
}

void ModalAnswerer::AnswerBoxAfter(QMessageBox::StandardButton button, const std::function<void()> &whileShown)
{
    m_answers.append(Answer{button, {}, Qt::Key_unknown, whileShown});
}

void ModalAnswerer::AnswerDialog(const std::function<void(QDialog *)> &handler)
{
    m_answers.append(Answer{QMessageBox::NoButton, handler, Qt::Key_unknown, {}});
}

QString ModalAnswerer::Report() const
{
    QStringList lines = m_unexpected;
    if (!m_answers.isEmpty())
        lines << QStringLiteral("%1 expected box(es) never showed").arg(m_answers.size());
    return lines.join(QLatin1Char('\n'));
}

void ModalAnswerer::Poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A widget already answered can stay the active modal one until its loop returns; m_handled
    // keeps it from using up a second answer.
    if (!modal || !modal->isVisible() || m_handled.contains(modal))
        return;
    m_handled.append(modal);

    auto *box = qobject_cast<QMessageBox *>(modal);
    if (box)
        m_boxes.append(Describe(box));
    // what names the widget for the report, for example box "Warning": Disk full, or dialog
    // QFileDialog "Open".
    const QString what = box ? QStringLiteral("box \"%1\": %2").arg(box->windowTitle(), box->text())
                             : QStringLiteral("dialog %1 \"%2\"").arg(QLatin1String(modal->metaObject()->className()),
                                                                      modal->windowTitle());
    if (m_answers.isEmpty())
        return Reject(modal, QStringLiteral("unexpected ") + what);

    // Answers are used in queue order, and the answer is taken even when the widget does not match
    // it, so one mismatch shifts every later answer.
    const Answer answer = m_answers.takeFirst();
    if (answer.handler) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        // A QMessageBox is also a QDialog, so boxes are excluded explicitly.
        if (!dialog || box)
            return Reject(modal, QStringLiteral("expected a dialog, got ") + what);
        answer.handler(dialog);
        return;
    }
    if (answer.key != Qt::Key_unknown) {
        if (!box)
            return Reject(modal, QStringLiteral("expected a box, got ") + what);
        QTest::keyClick(box, answer.key);
        // A key that does not close the box is recorded as unexpected, and Reject then closes the
        // box so the test does not hang.
        if (box->isVisible())
            Reject(box, QStringLiteral("the key left open ") + what);
        return;
    }
    // A widget that is not a box has no standard buttons, so a button answer given to a dialog is
    // reported as a missing button.
    QAbstractButton *button = box ? box->button(answer.button) : nullptr;
    if (!button)
        return Reject(modal, QStringLiteral("no button %1 on ").arg(answer.button) + what);
    // whileShown runs while the box is still open, before the click ends its loop.
    if (answer.whileShown)
        answer.whileShown();
    button->click();
}

void ModalAnswerer::Reject(QWidget *widget, const QString &why)
{
    m_unexpected << why;
    // Rejecting ends a dialog's exec loop; any other modal widget is closed instead.
    if (auto *dialog = qobject_cast<QDialog *>(widget))
        dialog->reject();
    else
        widget->close();
}
