#include "waiting_dialog_guard.h"

#include <QDialog>
#include <QKeyEvent>

namespace quirevo {

WaitingDialogGuard::WaitingDialogGuard(QDialog& dialog, std::function<bool()> waiting)
    : QObject(&dialog)
    , m_waiting(std::move(waiting)) {
    dialog.installEventFilter(this);
}

bool WaitingDialogGuard::eventFilter(QObject*, QEvent* event) {
    if (!m_waiting()) {
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        return true;
    }
    return false;
}

} // namespace quirevo
