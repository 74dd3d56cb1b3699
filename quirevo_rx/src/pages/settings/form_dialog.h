#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quirevo {

// A dialog with text fields and their rules. The confirming button runs every rule, shows the
// messages under the fields and, when all pass, hands over to submit(); "Schließen" clears the
// form and closes without sending anything. It opens on its first field, and Tab goes through
// the fields before the buttons; Enter in a field confirms, Enter on a button presses that one.
class FormDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormDialog)

public:
    using Rule = std::function<std::optional<QString>(const QString&)>;

    // Runs the rules and, when they pass, submit(); what the confirming button does.
    void confirm();

protected:
    FormDialog(const QString& title, const QString& confirmLabel, QWidget* parent);
    ~FormDialog() override;

    // `checkWhenLeft` also runs the rule when the user finishes editing, sending nothing.
    QLineEdit* addField(const QString& name, const QString& label, Rule rule, bool hidden = false,
                        bool checkWhenLeft = false);
    // After every rule passed: true sends and closes the dialog (accepted), false keeps it open.
    virtual bool submit() = 0;
    bool event(QEvent* event) override;

private:
    struct Field {
        QLineEdit* edit;
        QLabel* error;
        Rule rule;
    };
    bool check(const Field& field);
    void clearForm();
    void orderFocusChain();

    QVBoxLayout* m_fields = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_confirm = nullptr;
    QList<Field> m_list;
};

} // namespace quirevo
