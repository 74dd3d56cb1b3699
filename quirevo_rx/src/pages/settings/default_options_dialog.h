#pragma once

#include <QDialog>

#include "models/joboptions.h"
#include "user/user_state.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace quirevo {

class UserBloc;

// The account's default job options. Asks the user unit for them when it opens and shows a small
// spinner until they have arrived; "Speichern" sends the edited options.
class DefaultOptionsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultOptionsDialog)

public:
    DefaultOptionsDialog(UserBloc& user, QWidget* parent);

    bool isLoaded() const { return m_loaded; }
    const JobOptions& options() const { return m_options; }
    void save();

private:
    void draw(const UserState::Ptr& state);
    void fill();
    QWidget* buildForm();

    UserBloc& m_user;
    JobOptions m_options;
    bool m_loaded = false;
    QStackedWidget* m_stack = nullptr;
    QCheckBox* m_color = nullptr;
    QComboBox* m_duplex = nullptr;
    QCheckBox* m_a3 = nullptr;
    QLineEdit* m_copies = nullptr;
    QCheckBox* m_collate = nullptr;
    QLineEdit* m_range = nullptr;
    QComboBox* m_nup = nullptr;
    QComboBox* m_order = nullptr;
};

} // namespace quirevo
