#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "app_scope.h"
#include "user/user_state.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace quirevo {

// The account: name, credit, e-mail and id, the print card, and the dialogs that change them.
class UserSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserSettingsPage)

public:
    static constexpr std::chrono::seconds kPinShown{5};
    static constexpr std::chrono::seconds kRefreshAfterCode{2};
    static constexpr std::chrono::seconds kPasswordChangedMessage{5};

    UserSettingsPage(const AppScope& app, const SessionUnits& units, QWidget* parent = nullptr);

    // Shows the PIN in the clear for a few seconds.
    void revealPin();
    bool isPinShown() const { return m_pinShown; }

    void showPasswordDialog();
    void showUsernameDialog();
    void showEmailDialog();
    void showDefaultOptionsDialog();
    void showCreditTokenDialog();

private:
    void draw(const UserState::Ptr& state);
    void drawPin();
    QWidget* buildCards(QWidget* parent);
    QWidget* buildAccountCard(QWidget* parent);
    QWidget* buildPrintCard(QWidget* parent);

    const AppScope& m_app;
    SessionUnits m_units;
    std::optional<qint64> m_pin;
    bool m_pinShown = false;
    int m_revealCount = 0;

    QStackedWidget* m_nameAndCredit = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_credit = nullptr;
    QLabel* m_email = nullptr;
    QLabel* m_id = nullptr;
    QWidget* m_printCard = nullptr;
    QLabel* m_cardNumber = nullptr;
    QLabel* m_pinText = nullptr;
    QToolButton* m_pinButton = nullptr;
};

} // namespace quirevo
