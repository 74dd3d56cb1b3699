#pragma once

#include <QList>
#include <QWidget>

#include "app_scope.h"
#include "blocs/theme_state.h"

class QLabel;

namespace quirevo {

class SettingsTile;

// The colour theme: four themes, the current one checked.
class AppearanceSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppearanceSettingsPage)

public:
    AppearanceSettingsPage(const AppScope& app, QWidget* parent = nullptr);

    void onTapTheme(QuirevoTheme theme);
    // The theme whose row carries the check mark.
    std::optional<QuirevoTheme> checkedTheme() const;

private:
    void draw(const ThemeState::Ptr& state);

    const AppScope& m_app;
    struct Row {
        QuirevoTheme theme;
        SettingsTile* tile;
        QLabel* check;
    };
    QList<Row> m_rows;
};

} // namespace quirevo
