#pragma once

#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app_scope.h"

class QVBoxLayout;

namespace quirevo {

// The language of the user interface: the current one, and the others to choose from.
class LanguageSettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageSettingsPage)

public:
    LanguageSettingsPage(const AppScope& app, QWidget* parent = nullptr);

    const std::optional<QString>& currentTag() const { return m_current; }
    const QStringList& offered() const { return m_offered; }
    bool isReady() const { return m_ready; }

    // "Leer" for none, "Deutsch", "Englisch", or the tag itself.
    static QString tagToName(const std::optional<QString>& tag);

    void onPressedLocale(const QString& tag);
    // Switches the running program to the current language.
    void onUpdateLanguage();

private:
    void initLocales();
    void redraw();

    const AppScope& m_app;
    std::optional<QString> m_current;
    QStringList m_offered;
    bool m_ready = false;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
};

} // namespace quirevo
