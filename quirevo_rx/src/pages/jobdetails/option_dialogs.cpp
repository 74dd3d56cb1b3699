/*
 * Builds a small dialog with one text field and wraps it in two coroutines that ask for copies or
 * a page range. Each opens the dialog without blocking, records the typed text in a shared buffer
 * and suspends until the dialog ends. The buffer is returned on "Okay"; any other ending gives no
 * value, which callers must tell apart from an unchanged one.
 */
#include "option_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dialog_result.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

OptionDialog::OptionDialog(const QString& heading, const QString& label, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(heading);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(heading, this);
    title->setObjectName(u"optionDialogHeading"_s);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    column->addWidget(title);
    auto* caption = new QLabel(label, this);
    column->addWidget(caption);
    m_field = new QLineEdit(text, this);
    m_field->setObjectName(u"optionField"_s);
    m_field->setAccessibleName(label);
    caption->setBuddy(m_field);
    column->addWidget(m_field);
    auto* okay = new QPushButton(tr("Okay"), this);
    okay->setObjectName(u"optionOkay"_s);
    okay->setDefault(true);
    connect(okay, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(okay, 0, Qt::AlignRight);
    m_field->setFocus();
}

QCoro::Task<std::optional<int>> askCopies(QWidget* screen, Clock& clock, int current) {
    auto* dialog = new OptionDialog(OptionDialog::tr("Kopien einstellen"), OptionDialog::tr("z.B. \"4\""),
                                    QString::number(current), screen);
    dialog->setObjectName(u"copiesDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by the edit handler and this coroutine, so the result can be read after the dialog,
    // which deletes itself on close, is gone.
    auto buffer = std::make_shared<int>(current);
    // The message shows at the bottom of the screen, under the dialog.
    QPointer<QWidget> messages = screen;
    // textEdited fires for typing only, not for the preset text. Starting at 4, typing "12" stores
    // 12; going on to "12x" shows the message and leaves 12 in the buffer, as does clearing the
    // field.
    QObject::connect(
        dialog->field(), &QLineEdit::textEdited, dialog, [messages, dialog, &clock, buffer](const QString& text) {
            bool ok = false;
            const int copies = text.trimmed().toInt(&ok);
            if (ok) {
                *buffer = copies;
            } else {
                showSnackBar(
                    messages ? messages.data() : dialog, clock,
                    OptionDialog::tr(
                        "Fehler beim Lesen der angebenen Kopien. Die Anzahl der Kopien sollte eine Zahl sein."),
                    3s);
            }
        });
    dialog->open();
    if (co_await DialogResult(dialog) != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *buffer;
}

QCoro::Task<std::optional<QString>> askRange(QWidget* screen, const QString& current) {
    auto* dialog = new OptionDialog(OptionDialog::tr("Seitenbereich einstellen"), OptionDialog::tr("z.B. \"1,4-7,10\""),
                                    current, screen);
    dialog->setObjectName(u"rangeDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QLineEdit> field = dialog->field();
    // Starts with the current range, so "Okay" without typing returns it unchanged.
    auto buffer = std::make_shared<QString>(current);
    QObject::connect(field, &QLineEdit::textEdited, dialog, [buffer](const QString& text) { *buffer = text; });
    dialog->open();
    if (co_await DialogResult(dialog) != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *buffer;
}

} // namespace quirevo
