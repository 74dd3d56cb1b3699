#include "default_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "pages/form_fields.h"
#include "pages/jobdetails/translate_nup_order.h"
#include "user/user_bloc.h"
#include "waiting_dialog_guard.h"
#include "widgets/busy_indicator.h"
#include "widgets/material_icons.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using icons::Material;

namespace {

QCheckBox* switchFor(const QString& name, const QString& label, QWidget* parent) {
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(name);
    return box;
}

// A field's accessible name is its row's label.
void nameFieldsByLabels(QFormLayout* rows) {
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (QLayoutItem* field = rows->itemAt(row, QFormLayout::FieldRole); field && field->widget()) {
            if (auto* label = qobject_cast<QLabel*>(rows->labelForField(field->widget()))) {
                field->widget()->setAccessibleName(label->text());
            }
        }
    }
}

// Sets the entry whose value is `value`, or none.
void selectValue(QComboBox* box, const std::optional<int>& value) {
    // findData() compares the data of the entries, not their positions, and gives -1 when nothing
    // matches, which clears the selection just as an unset value does. With the entries 1, 2 and
    // 4, a value of 4 selects index 2 and a value of 3 selects nothing.
    box->setCurrentIndex(value ? box->findData(*value) : -1);
}

} // namespace

DefaultOptionsDialog::DefaultOptionsDialog(UserBloc& user, QWidget* parent)
    : QDialog(parent)
    , m_user(user) {
    setWindowTitle(tr("Standard-Joboptionen festlegen"));
    new WaitingDialogGuard(*this, [this] { return isWaiting(); });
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
    connect(&m_user, &UserBloc::optionsAnswered, this, &DefaultOptionsDialog::answered);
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

    addColourRows(form, rows);
    addCopiesRows(form, rows);
    addPageRows(form, rows);
    nameFieldsByLabels(rows);

    m_status = new QLabel(form);
    m_status->setObjectName(u"optionsStatus"_s);
    m_status->setWordWrap(true);
    m_status->hide();
    column->addWidget(m_status);

    column->addLayout(buildButtons(form));
    return form;
}

// Colour, duplex and A3.
void DefaultOptionsDialog::addColourRows(QWidget* form, QFormLayout* rows) {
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
}

// The number of copies, its error line, and whether copies are collated.
void DefaultOptionsDialog::addCopiesRows(QWidget* form, QFormLayout* rows) {
    m_copies = new QLineEdit(form);
    m_copies->setObjectName(u"optionCopies"_s);
    m_copies->setFixedWidth(100);
    m_copies->setInputMethodHints(Qt::ImhDigitsOnly);
    // Digits only, 1 to 999 as on a job; an empty field is said when saving.
    m_copies->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[1-9][0-9]{0,2}"_s), m_copies));
    connect(m_copies, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int copies = text.toInt(&ok);
        m_options.copies = ok ? std::optional(copies) : std::nullopt;
        showFieldError(m_copiesError, std::nullopt);
    });
    auto* copiesLabel = new QLabel(tr("Anzahl Kopien"), form);
    copiesLabel->setBuddy(m_copies);
    rows->addRow(copiesLabel, m_copies);
    m_copiesError = new QLabel(form);
    m_copiesError->setObjectName(u"optionCopiesError"_s);
    m_copiesError->setProperty("error", true); // the theme's colour for errors
    m_copiesError->setWordWrap(true);
    m_copiesError->setBuddy(m_copies);
    m_copiesError->hide();
    rows->addRow(m_copiesError);

    m_collate = switchFor(u"optionCollate"_s, tr("Gleiche Seiten zusammenstellen"), form);
    connect(m_collate, &QCheckBox::toggled, this, [this](bool on) { m_options.collate = on; });
    rows->addRow(m_collate);
}

// Page range, pages per sheet and their order.
void DefaultOptionsDialog::addPageRows(QWidget* form, QFormLayout* rows) {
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
        m_order->addItem(translateNupOrder(static_cast<int>(order)).first(), static_cast<int>(order));
    }
    connect(m_order, &QComboBox::activated, this,
            [this](int index) { m_options.nuppageorder = m_order->itemData(index).toInt(); });
    rows->addRow(tr("Reihenfolge auf Blatt"), m_order);
}

QHBoxLayout* DefaultOptionsDialog::buildButtons(QWidget* form) {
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
    return buttons;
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
    // setChecked() emits toggled when the state changes, and the handlers of toggled write to
    // m_options. The blockers keep this a one-way copy from m_options to the widgets. The other
    // widgets need none, because setText() and setCurrentIndex() emit neither textEdited nor
    // activated.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_color), QSignalBlocker(m_a3), QSignalBlocker(m_collate)};
    // An unset option looks like a cleared box but stays unset in m_options until the user toggles
    // it, so saving an untouched form doesn't turn "unset" into "false".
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
    if (!m_loaded || isWaiting()) {
        return;
    }
    // The service takes no options without a number of copies.
    if (!m_options.copies || *m_options.copies < 1 || *m_options.copies > kMaxCopies) {
        showFieldError(m_copiesError, tr("Die Anzahl der Kopien sollte eine Zahl von 1 bis %1 sein").arg(kMaxCopies));
        m_copies->selectAll();
        m_copies->setFocus();
        return;
    }
    showFieldError(m_copiesError, std::nullopt);
    m_request = m_user.onChangeOptions(m_options);
    setWaiting(true);
}

void DefaultOptionsDialog::answered(quint64 request, const std::optional<ApiException>& refusal) {
    if (request != m_request) {
        return;
    }
    m_request = 0;
    setWaiting(false);
    if (!refusal) {
        accept();
        return;
    }
    const int status = refusal->statusCode();
    if (refusal->isNoAnswer()) {
        say(tr("Der Dienst hat nicht geantwortet, die Optionen wurden vielleicht nicht gespeichert. Bitte versuche es "
               "noch einmal."));
    } else if (status == 400) {
        // Copies and the drop-downs are checked here; what the service may still refuse is the range.
        say(tr("Der Dienst hat die Optionen nicht angenommen, sie wurden nicht gespeichert (400). Ist der "
               "Seitenbereich richtig angegeben?"));
        m_range->setFocus();
    } else if (status == 401) {
        say(tr("Die Anmeldung ist abgelaufen, die Optionen wurden nicht gespeichert (401)"));
    } else if (status >= 500 && status <= 599) {
        say(tr("Fehler auf dem Server, die Optionen wurden nicht gespeichert (%1)").arg(status));
    } else {
        say(tr("Die Optionen wurden nicht gespeichert (%1)").arg(status));
    }
}

void DefaultOptionsDialog::say(const std::optional<QString>& text) {
    m_status->setText(text.value_or(QString()));
    m_status->setVisible(text.has_value());
    m_status->setAccessibleDescription(m_status->text());
}

void DefaultOptionsDialog::setWaiting(bool waiting) {
    if (waiting) {
        say(tr("Die Optionen werden gespeichert…"));
    } else {
        say(std::nullopt);
    }
    for (QWidget* part : std::initializer_list<QWidget*>{m_color, m_duplex, m_a3, m_copies, m_collate, m_range, m_nup,
                                                         m_order, findChild<QPushButton*>(u"cancelButton"_s),
                                                         findChild<QPushButton*>(u"saveButton"_s)}) {
        part->setEnabled(!waiting);
    }
}

} // namespace quirevo
