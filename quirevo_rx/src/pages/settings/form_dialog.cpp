#include "form_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "pages/form_fields.h"

namespace quirevo {

using namespace Qt::StringLiterals;

FormDialog::FormDialog(const QString& title, const QString& confirmLabel, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(u"dialogTitle"_s);
    heading->setProperty("textStyle", u"titleLarge"_s);
    layout->addWidget(heading);
    m_fields = new QVBoxLayout;
    layout->addLayout(m_fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(tr("Schließen"), this);
    m_close->setObjectName(u"closeButton"_s);
    connect(m_close, &QPushButton::clicked, this, [this] {
        clearForm();
        reject();
    });
    m_confirm = new QPushButton(confirmLabel, this);
    m_confirm->setObjectName(u"confirmButton"_s);
    m_confirm->setProperty("filled", true);
    // The default while the focus is in a field; a focused button takes Enter itself.
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &FormDialog::confirm);
    buttons->addWidget(m_close);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
}

// A focused field loses its focus while QDialog's part of the dialog goes, and says it was left:
// this part, which would check it, is gone by then.
FormDialog::~FormDialog() {
    for (const Field& field : std::as_const(m_list)) {
        disconnect(field.edit, &QLineEdit::editingFinished, this, nullptr);
    }
}

bool FormDialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // Messages come and go under the fields: the layout makes the dialog grow with them, and
    // here it shrinks back once they are gone instead of keeping an empty band.
    if (event->type() == QEvent::LayoutRequest && isVisible() && layout()) {
        const int fitting = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
        if (fitting > 0 && fitting != height()) {
            resize(width(), std::max(fitting, minimumHeight()));
        }
    }
    return handled;
}

QLineEdit* FormDialog::addField(const QString& name, const QString& label, Rule rule, bool hidden, bool checkWhenLeft) {
    const FormField form = addFormField(this, m_fields, name, label);
    if (hidden) {
        form.field->setEchoMode(QLineEdit::Password);
    }
    Field field{form.field, form.error, std::move(rule)};
    if (m_list.isEmpty()) {
        // What is typed at once goes here, not to a button.
        form.field->setFocus();
    }
    m_list.append(field);
    orderFocusChain();
    if (checkWhenLeft) {
        connect(form.field, &QLineEdit::editingFinished, this, [this, field] { check(field); });
    }
    return form.field;
}

// Tab goes through the fields before the buttons, which the constructor made first.
void FormDialog::orderFocusChain() {
    QWidget* previous = nullptr;
    for (const Field& field : m_list) {
        if (previous) {
            setTabOrder(previous, field.edit);
        }
        previous = field.edit;
    }
    setTabOrder(previous, m_close);
    setTabOrder(m_close, m_confirm);
}

bool FormDialog::check(const Field& field) {
    const std::optional<QString> error = field.rule(field.edit->text());
    showFieldError(field.error, error);
    return !error;
}

void FormDialog::confirm() {
    bool passed = true;
    for (const Field& field : m_list) {
        // check() stands on the left so that it runs even after a failure. The other way round,
        // the first failing field would keep the later ones from showing their messages.
        passed = check(field) && passed;
    }
    if (!passed || !submit()) {
        return;
    }
    // The fields are emptied before the dialog ends, so submit() has to take their texts; whoever
    // opened the dialog finds them empty.
    clearForm();
    accept();
}

void FormDialog::clearForm() {
    for (const Field& field : m_list) {
        field.edit->clear();
        showFieldError(field.error, std::nullopt);
    }
}

} // namespace quirevo
