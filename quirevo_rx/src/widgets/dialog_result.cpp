/*
 * Resumes a waiting coroutine once, directly when the dialog finishes or by a queued call when it
 * is destroyed first.
 */
#include "dialog_result.h"

#include <QCoreApplication>
#include <QDialog>
#include <memory>

namespace quirevo {

void DialogResult::await_suspend(std::coroutine_handle<> waiter) {
    // Shared by both handlers because it must outlive this awaiter, which may be gone along with
    // the coroutine's frame when the dialog is destroyed later.
    auto resumed = std::make_shared<bool>(false);
    QObject::connect(m_dialog, &QDialog::finished, m_dialog, [this, waiter, resumed](int code) {
        if (!std::exchange(*resumed, true)) {
            m_result = code;
            waiter.resume();
        }
    });
    QObject::connect(m_dialog, &QObject::destroyed, qApp, [waiter, resumed] {
        if (!std::exchange(*resumed, true)) {
            QMetaObject::invokeMethod(
                qApp, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    });
}

} // namespace quirevo
