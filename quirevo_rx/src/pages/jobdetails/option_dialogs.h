#pragma once

#include <QDialog>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;

namespace quirevo {

class Clock;

// A heading, one focused text field and "Okay", which accepts the dialog.
class OptionDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionDialog)

public:
    OptionDialog(const QString& heading, const QString& label, const QString& text, QWidget* parent);

    QLineEdit* field() const { return m_field; }

private:
    QLineEdit* m_field = nullptr;
};

// The number of copies typed into the copies dialog, or the last number that could be read
// (starting at `current`); none when the dialog was dismissed. Text that is no whole number
// shows a message and keeps the number read before.
QCoro::Task<std::optional<int>> askCopies(QWidget* screen, Clock& clock, int current);

// The page range as typed, unchecked (empty means all pages); none when dismissed.
QCoro::Task<std::optional<QString>> askRange(QWidget* screen, const QString& current);

} // namespace quirevo
