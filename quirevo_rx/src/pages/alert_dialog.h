#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

namespace quirevo {

// A titled message with buttons in the given order; each button closes the dialog with its
// position as the result. Escape and the window's close button give -1. The dialog opens with
// the focus on the button at `defaultButton`, which Enter presses until the focus moves to
// another; a question whose "yes" deletes, prints or charges makes its safe answer the default.
class AlertDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertDialog)

public:
    AlertDialog(const QString& title, const QString& text, const QStringList& buttons, int defaultButton,
                QWidget* parent);
};

// Shows the dialog window-modal and completes with the chosen button's position, or -1.
QCoro::Task<int> askAlert(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                          int defaultButton = 0);
// "Ja" and "Abbrechen" before an action that deletes, prints or charges: "Abbrechen" is the
// default, as Escape is; true only for "Ja".
QCoro::Task<bool> askYesCancel(QWidget* parent, const QString& title, const QString& text);

} // namespace quirevo
