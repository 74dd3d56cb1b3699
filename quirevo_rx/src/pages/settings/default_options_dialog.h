#pragma once

#include <QDialog>

#include "exceptions/api_exception.h"
#include "models/joboptions.h"
#include "user/user_state.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace quirevo {

class UserBloc;

// The account's default job options. Asks the user unit for them when it opens and shows a small
// spinner until they have arrived; "Speichern" sends the edited options and waits for the service:
// saved, the dialog closes; refused or unanswered, it stays with the reason.
class DefaultOptionsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultOptionsDialog)

public:
    // As many copies as a job takes.
    static constexpr int kMaxCopies = 999;

    DefaultOptionsDialog(UserBloc& user, QWidget* parent);

    bool isLoaded() const { return m_loaded; }
    const JobOptions& options() const { return m_options; }
    void save();
    // The options are on their way; the user cannot leave the dialog meanwhile.
    bool isWaiting() const { return m_request != 0; }

private:
    void draw(const UserState::Ptr& state);
    void fill();
    QWidget* buildForm();
    void addColourRows(QWidget* form, QFormLayout* rows);
    void addCopiesRows(QWidget* form, QFormLayout* rows);
    void addPageRows(QWidget* form, QFormLayout* rows);
    QHBoxLayout* buildButtons(QWidget* form);
    void answered(quint64 request, const std::optional<ApiException>& refusal);
    void setWaiting(bool waiting);
    void say(const std::optional<QString>& text);

    UserBloc& m_user;
    JobOptions m_options;
    bool m_loaded = false;
    QStackedWidget* m_stack = nullptr;
    QCheckBox* m_color = nullptr;
    QComboBox* m_duplex = nullptr;
    QCheckBox* m_a3 = nullptr;
    QLineEdit* m_copies = nullptr;
    QLabel* m_copiesError = nullptr;
    QCheckBox* m_collate = nullptr;
    QLineEdit* m_range = nullptr;
    QComboBox* m_nup = nullptr;
    QComboBox* m_order = nullptr;
    QLabel* m_status = nullptr;
    quint64 m_request = 0;
};

} // namespace quirevo
