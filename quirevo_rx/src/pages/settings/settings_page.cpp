/*
 * Builds the settings hub from a local table of titles and routes, one tile and one divider for
 * each entry. A click looks up the navigator and opens the entry's route with the app scope and
 * session units the page keeps for this purpose.
 */
#include "settings_page.h"

#include <QVBoxLayout>

#include "routes.h"
#include "settings_tile.h"
#include "widgets/divider.h"
#include "widgets/navigator.h"
#include "widgets/page_frame.h"

namespace quirevo {

using namespace Qt::StringLiterals;

SettingsPage::SettingsPage(const AppScope& app, const SessionUnits& units, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_units(units) {
    setObjectName(u"page:/settings"_s);
    const PageFrame frame = buildPageFrame(this, tr("Einstellungen"));
    // The advanced screen is reached by its route only.
    const struct {
        QString title;
        QString route;
    } entries[] = {
        {tr("Benutzer"), u"/settings/user"_s},    {tr("Aussehen"), u"/settings/appearance"_s},
        {tr("Sprache"), u"/settings/language"_s}, {tr("Angemeldete Geräte"), u"/settings/security"_s},
        {tr("Drucken"), u"/settings/printing"_s}, {tr("Diagnose"), u"/settings/diagnostics"_s},
    };
    for (const auto& entry : entries) {
        auto* tile = new SettingsTile(entry.title, {}, frame.content);
        tile->setObjectName(u"entry:"_s + entry.route);
        // The route is copied into the handler because the table is gone once the constructor
        // returns. The navigator is looked up at the click, and without one the click does
        // nothing.
        connect(tile, &SettingsTile::clicked, this, [this, route = entry.route] {
            if (Navigator* navigator = Navigator::of(this)) {
                openRoute(*navigator, m_app, m_units, route);
            }
        });
        frame.column->addWidget(tile);
        frame.column->addWidget(new Divider(Qt::Horizontal, frame.content));
    }
    frame.column->addStretch(1);
}

} // namespace quirevo
