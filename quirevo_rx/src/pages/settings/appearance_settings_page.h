#pragma once

#include <QList>
#include <QWidget>

#include "app_scope.h"
#include "blocs/theme_state.h"

class QLabel;

namespace quirevo {

class SettingsTile;

// The colour theme: four themes and following the desktop ("System"), the current choice checked.
class AppearanceSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppearanceSettingsPage)

public:
    AppearanceSettingsPage(const AppScope& app, QWidget* parent = nullptr);

    void onTapTheme(QuirevoTheme theme);
    void onTapSystemTheme();
    // The theme whose row carries the check mark; nullopt also while "System" carries it.
    std::optional<QuirevoTheme> checkedTheme() const;
    bool systemChecked() const;

private:
    void draw(const ThemeState::Ptr& state);

    const AppScope& m_app;
    struct Row {
        std::optional<QuirevoTheme> theme; // nullopt: following the desktop
        SettingsTile* tile;
        QLabel* check;
    };
    QList<Row> m_rows;
};

} // namespace quirevo
