/*
 * Carries the shared course of a dialog with text fields. A subclass adds its fields with
 * addField(), which puts them on screen and into m_list in the same order; confirm() then checks
 * that list and calls the subclass's submit().
 */
#include "form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    auto* close = new QPushButton(tr("Schließen"), this);
    close->setObjectName(u"closeButton"_s);
    // Leaves Enter to the confirming button, which is the default one.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] {
        clearForm();
        reject();
    });
    auto* ok = new QPushButton(confirmLabel, this);
    ok->setObjectName(u"confirmButton"_s);
    ok->setProperty("filled", true);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &FormDialog::confirm);
    buttons->addWidget(close);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

QLineEdit* FormDialog::addField(const QString& name, const QString& label, Rule rule, bool hidden, bool checkWhenLeft) {
    const FormField form = addFormField(this, m_fields, name, label);
    if (hidden) {
        form.field->setEchoMode(QLineEdit::Password);
    }
    Field field{form.field, form.error, std::move(rule)};
    m_list.append(field);
    if (checkWhenLeft) {
        // The lambda keeps its own copy of the field: the local one ends with this call, and the
        // elements of m_list can move when the list grows.
        connect(form.field, &QLineEdit::editingFinished, this, [this, field] { check(field); });
    }
    return form.field;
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
