#include "waiting_dialog_guard.h"

#include <QDialog>
#include <QKeyEvent>

namespace quirevo {

WaitingDialogGuard::WaitingDialogGuard(QDialog& dialog, std::function<bool()> waiting)
    : QObject(&dialog)
    , m_waiting(std::move(waiting)) {
    dialog.installEventFilter(this);
}

// The event is looked at first: the dialog sends others while its own part is being destroyed,
// when asking whether it waits would reach what is already gone.
bool WaitingDialogGuard::eventFilter(QObject*, QEvent* event) {
    const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    const bool closeButton = event->type() == QEvent::Close && event->spontaneous();
    if ((!escape && !closeButton) || !m_waiting()) {
        return false;
    }
    escape ? event->accept() : event->ignore();
    return true;
}

} // namespace quirevo
