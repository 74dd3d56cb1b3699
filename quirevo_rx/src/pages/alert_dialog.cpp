#include "alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoreApplication>

#include <coroutine>
#include <memory>

namespace quirevo {

using namespace Qt::StringLiterals;

AlertDialog::AlertDialog(const QString& title, const QString& text, const QStringList& buttons, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"alertDialog"_s);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(u"dialogTitle"_s);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);
    auto* body = new QLabel(text, this);
    body->setWordWrap(true);
    body->setMinimumWidth(320);
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i], this);
        button->setObjectName(u"alertButton:"_s + buttons[i]);
        button->setDefault(i == 0);
        // Results 0 and 1 are the dialog's own rejected and accepted.
        connect(button, &QPushButton::clicked, this, [this, i] { done(i + 2); });
        row->addWidget(button);
    }
    layout->addLayout(row);
}

namespace {

// Waits for a dialog's result; a dialog destroyed unanswered (its parent closed) gives -1. The
// waiting coroutine then resumes from the event loop, once the parent is fully gone.
struct DialogResult {
    QDialog* dialog;
    int result = -1;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        auto resumed = std::make_shared<bool>(false);
        QObject::connect(dialog, &QDialog::finished, dialog, [this, waiter, resumed](int code) {
            if (!std::exchange(*resumed, true)) {
                result = code;
                waiter.resume();
            }
        });
        QObject::connect(dialog, &QObject::destroyed, qApp, [waiter, resumed] {
            if (!std::exchange(*resumed, true)) {
                QMetaObject::invokeMethod(qApp, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            }
        });
    }
    int await_resume() const { return result; }
};

} // namespace

QCoro::Task<int> askAlert(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) {
    auto* dialog = new AlertDialog(title, text, buttons, parent);
    dialog->open();
    const int code = co_await DialogResult{dialog};
    co_return code >= 2 ? code - 2 : -1;
}

QCoro::Task<bool> askYesCancel(QWidget* parent, const QString& title, const QString& text) {
    // Named first: GCC 12 cannot keep a braced list alive across a co_await.
    const QStringList buttons{u"Ja"_s, u"Abbrechen"_s};
    const int answer = co_await askAlert(parent, title, text, buttons);
    co_return answer == 0;
}

} // namespace quirevo
