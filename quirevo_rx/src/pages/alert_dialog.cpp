#include "alert_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dialog_result.h"

namespace quirevo {

using namespace Qt::StringLiterals;

AlertDialog::AlertDialog(const QString& title, const QString& text, const QStringList& buttons, int defaultButton,
                         QWidget* parent)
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
        if (i == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
        // Results 0 and 1 are the dialog's own rejected and accepted.
        connect(button, &QPushButton::clicked, this, [this, i] { done(i + 2); });
        row->addWidget(button);
    }
    layout->addLayout(row);
}

QCoro::Task<int> askAlert(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                          int defaultButton) {
    auto* dialog = new AlertDialog(title, text, buttons, defaultButton, parent);
    dialog->open();
    const int code = co_await DialogResult{dialog};
    co_return code >= 2 ? code - 2 : -1;
}

QCoro::Task<bool> askYesCancel(QWidget* parent, const QString& title, const QString& text) {
    // GCC 12: see docs/logic_units.md, coroutine checklist (braced lists).
    const QStringList buttons{QCoreApplication::translate("AlertDialog", "Ja"),
                              QCoreApplication::translate("AlertDialog", "Abbrechen")};
    const int answer = co_await askAlert(parent, title, text, buttons, 1);
    co_return answer == 0;
}

} // namespace quirevo
