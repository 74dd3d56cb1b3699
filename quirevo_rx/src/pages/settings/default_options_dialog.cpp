#include "default_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "user/user_bloc.h"
#include "widgets/busy_indicator.h"
#include "widgets/material_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

namespace {

// The labels of the page orders, as the job details screen names them.
QString pageOrderLabel(NupPageOrder order) {
    switch (order) {
    case NupPageOrder::RIGHTTHENDOWN:
        return QCoreApplication::translate("NupOrder", "Rechts dann Runter");
    case NupPageOrder::DOWNTHENRIGHT:
        return QCoreApplication::translate("NupOrder", "Runter dann Rechts");
    case NupPageOrder::LEFTTHENDOWN:
        return QCoreApplication::translate("NupOrder", "Links dann Runter");
    case NupPageOrder::DOWNTHENLEFT:
        return QCoreApplication::translate("NupOrder", "Runter dann Links");
    }
    return QCoreApplication::translate("NupOrder", "Durcheinander?");
}

QCheckBox* switchFor(const QString& name, const QString& label, QWidget* parent) {
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(name);
    return box;
}

// Sets the entry whose value is `value`, or none.
void selectValue(QComboBox* box, const std::optional<int>& value) {
    box->setCurrentIndex(value ? box->findData(*value) : -1);
}

} // namespace

DefaultOptionsDialog::DefaultOptionsDialog(UserBloc& user, QWidget* parent)
    : QDialog(parent)
    , m_user(user) {
    setWindowTitle(tr("Standard-Joboptionen festlegen"));
    auto* layout = new QVBoxLayout(this);
    m_stack = new QStackedWidget(this);
    auto* waiting = new QWidget(m_stack);
    auto* spinner = new BusyIndicator(waiting);
    spinner->setObjectName(u"optionsProgress"_s);
    spinner->setFixedSize(24, 24);
    (new QVBoxLayout(waiting))->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);
    m_stack->addWidget(buildForm());
    layout->addWidget(m_stack);

    m_user.listen(this, [this](const UserState::Ptr& state) { draw(state); });
    m_user.onGetOptions();
}

QWidget* DefaultOptionsDialog::buildForm() {
    auto* form = new QWidget(m_stack);
    form->setObjectName(u"optionsForm"_s);
    auto* column = new QVBoxLayout(form);
    auto* title = new QLabel(tr("Standard-Joboptionen festlegen"), form);
    title->setProperty("textStyle", u"titleLarge"_s);
    column->addWidget(title);
    auto* rows = new QFormLayout;
    column->addLayout(rows);

    m_color = switchFor(u"optionColor"_s, tr("Farbe"), form);
    m_color->setIcon(icons::material(Material::palette));
    connect(m_color, &QCheckBox::toggled, this, [this](bool on) { m_options.color = on; });
    rows->addRow(m_color);

    m_duplex = new QComboBox(form);
    m_duplex->setObjectName(u"optionDuplex"_s);
    m_duplex->addItem(tr("Aus"), 0);
    m_duplex->addItem(tr("Lange Kante"), 1);
    m_duplex->addItem(tr("Kurze Kante"), 2);
    connect(m_duplex, &QComboBox::activated, this,
            [this](int index) { m_options.duplex = m_duplex->itemData(index).toInt(); });
    rows->addRow(tr("Duplex"), m_duplex);

    m_a3 = switchFor(u"optionA3"_s, tr("A3"), form);
    m_a3->setIcon(icons::material(Material::sheet));
    connect(m_a3, &QCheckBox::toggled, this, [this](bool on) { m_options.a3 = on; });
    rows->addRow(m_a3);

    m_copies = new QLineEdit(form);
    m_copies->setObjectName(u"optionCopies"_s);
    m_copies->setFixedWidth(100);
    m_copies->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_copies, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int copies = text.toInt(&ok);
        m_options.copies = ok ? std::optional(copies) : std::nullopt;
    });
    auto* copiesLabel = new QLabel(tr("Anzahl Kopien"), form);
    copiesLabel->setBuddy(m_copies);
    rows->addRow(copiesLabel, m_copies);

    m_collate = switchFor(u"optionCollate"_s, tr("Gleiche Seiten zusammenstellen"), form);
    connect(m_collate, &QCheckBox::toggled, this, [this](bool on) { m_options.collate = on; });
    rows->addRow(m_collate);

    m_range = new QLineEdit(form);
    m_range->setObjectName(u"optionRange"_s);
    m_range->setFixedWidth(128);
    m_range->setInputMethodHints(Qt::ImhPreferNumbers);
    connect(m_range, &QLineEdit::textEdited, this, [this](const QString& text) { m_options.range = text; });
    rows->addRow(tr("Seitenbereich"), m_range);

    m_nup = new QComboBox(form);
    m_nup->setObjectName(u"optionNup"_s);
    for (int n : {1, 2, 4}) {
        m_nup->addItem(QString::number(n), n);
    }
    connect(m_nup, &QComboBox::activated, this, [this](int index) { m_options.nup = m_nup->itemData(index).toInt(); });
    rows->addRow(tr("Seiten pro Blatt"), m_nup);

    m_order = new QComboBox(form);
    m_order->setObjectName(u"optionOrder"_s);
    for (NupPageOrder order : {NupPageOrder::RIGHTTHENDOWN, NupPageOrder::DOWNTHENRIGHT, NupPageOrder::LEFTTHENDOWN,
                               NupPageOrder::DOWNTHENLEFT}) {
        m_order->addItem(pageOrderLabel(order), static_cast<int>(order));
    }
    connect(m_order, &QComboBox::activated, this,
            [this](int index) { m_options.nuppageorder = m_order->itemData(index).toInt(); });
    rows->addRow(tr("Reihenfolge auf Blatt"), m_order);

    for (int row = 0; row < rows->rowCount(); ++row) {
        if (QLayoutItem* field = rows->itemAt(row, QFormLayout::FieldRole); field && field->widget()) {
            if (auto* label = qobject_cast<QLabel*>(rows->labelForField(field->widget()))) {
                field->widget()->setAccessibleName(label->text());
            }
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Abbrechen"), form);
    cancel->setObjectName(u"cancelButton"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QPushButton(tr("Speichern"), form);
    save->setObjectName(u"saveButton"_s);
    save->setProperty("filled", true);
    // The default while the focus is in a field (a switch too); a focused button takes Enter itself.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &DefaultOptionsDialog::save);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    return form;
}

void DefaultOptionsDialog::draw(const UserState::Ptr& state) {
    // The form is filled once: later states must not undo what the user is editing.
    if (m_loaded || !state->isResult || !state->value || !state->value->options) {
        return;
    }
    m_options = *state->value->options;
    m_loaded = true;
    fill();
    m_stack->setCurrentIndex(1);
    adjustSize();
    m_color->setFocus();
}

void DefaultOptionsDialog::fill() {
    const QSignalBlocker blockers[] = {QSignalBlocker(m_color), QSignalBlocker(m_a3), QSignalBlocker(m_collate)};
    m_color->setChecked(m_options.color.value_or(false));
    m_a3->setChecked(m_options.a3.value_or(false));
    m_collate->setChecked(m_options.collate.value_or(false));
    selectValue(m_duplex, m_options.duplex);
    m_copies->setText(m_options.copies ? QString::number(*m_options.copies) : QString());
    m_range->setText(m_options.range.value_or(QString()));
    selectValue(m_nup, m_options.nup);
    selectValue(m_order, m_options.nuppageorder);
}

void DefaultOptionsDialog::save() {
    if (!m_loaded) {
        return;
    }
    m_user.onChangeOptions(m_options);
    accept();
}

} // namespace quirevo
