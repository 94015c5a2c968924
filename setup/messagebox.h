#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The window's questions and reports: a modal standard box with an icon, a
// title, a text (plain text, whatever it holds), the given buttons and no
// default button unless one is given.
// Returns the button the user chose (the escape button when the box was
// closed otherwise).
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
