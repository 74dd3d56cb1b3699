#pragma once

#include <coroutine>

class QDialog;

namespace quirevo {

// co_await DialogResult{dialog}: the code the dialog finished with, or -1 when it was destroyed
// unanswered (its window closed). In that case the waiting coroutine resumes from the event
// loop, once the window is fully gone, so a QPointer to it reads null.
class DialogResult {
public:
    explicit DialogResult(QDialog* dialog)
        : m_dialog(dialog) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter);
    int await_resume() const noexcept { return m_result; }

private:
    QDialog* m_dialog;
    int m_result = -1;
};

} // namespace quirevo
