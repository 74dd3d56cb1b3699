#pragma once

#include <QWidget>

#include "app_scope.h"
#include "tokens/tokens_state.h"

class QListView;

namespace quirevo {

class TokenListModel;

enum class ActionButton { deleteAll };

// The devices logged in to the account, newest first; each can be logged out, or all others at once.
class SecuritySettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecuritySettingsPage)

public:
    SecuritySettingsPage(const AppScope& app, const SessionUnits& units, QWidget* parent = nullptr);

    const TokenListModel& devices() const { return *m_model; }
    void onRefresh();
    void onPressedDelete(qint64 id);
    void onSelectActionMenu(ActionButton action);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void draw(const TokensState::Ptr& state);

    SessionUnits m_units;
    TokenListModel* m_model = nullptr;
    QListView* m_view = nullptr;
};

} // namespace quirevo
