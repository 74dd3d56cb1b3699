#include "appearance_settings_page.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "blocs/theme_bloc.h"
#include "console.h"
#include "settings_tile.h"
#include "widgets/divider.h"
#include "widgets/material_icons.h"
#include "widgets/page_frame.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr auto kCheck = static_cast<icons::Material>(0xe5ca); // "check" of the Material font

} // namespace

AppearanceSettingsPage::AppearanceSettingsPage(const AppScope& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app) {
    setObjectName(u"page:/settings/appearance"_s);
    const PageFrame frame = buildPageFrame(this, tr("Aussehen"));
    auto* heading = new QLabel(tr("Aktuelles Theme"), frame.content);
    heading->setProperty("textStyle", u"titleLarge"_s);
    heading->setContentsMargins(16, 16, 16, 0);
    frame.column->addWidget(heading);
    frame.column->addSpacing(12);

    const struct {
        std::optional<QuirevoTheme> theme;
        QString name;
    } themes[] = {
        {QuirevoTheme::orbel, tr("Orbel")},
        {QuirevoTheme::dark, tr("Orbel Dunkel")},
        {QuirevoTheme::neutral, tr("Orbel Alternativ")},
        {QuirevoTheme::copyshop, tr("Dadevavarad")},
        {std::nullopt, tr("System")},
    };
    for (const auto& entry : themes) {
        auto* tile = new SettingsTile(entry.name, {}, frame.content);
        tile->setObjectName(u"theme:"_s + (entry.theme ? toString(*entry.theme).section(u'.', 1) : u"system"_s));
        auto* check = new QLabel;
        check->setPixmap(icons::material(kCheck).pixmap(24, 24));
        check->setFixedSize(24, 24);
        tile->setTrailing(check);
        connect(tile, &SettingsTile::clicked, this, [this, theme = entry.theme] {
            if (theme) {
                onTapTheme(*theme);
            } else {
                onTapSystemTheme();
            }
        });
        m_rows.append(Row{entry.theme, tile, check});
        frame.column->addWidget(tile);
        frame.column->addWidget(new Divider(Qt::Horizontal, frame.content));
    }
    frame.column->addStretch(1);

    draw(m_app.themeBloc.state());
    m_app.themeBloc.listen(this, [this](const ThemeState::Ptr& state) { draw(state); });
}

void AppearanceSettingsPage::draw(const ThemeState::Ptr& state) {
    for (const Row& row : m_rows) {
        const bool current =
            state && (row.theme ? !state->followsSystem && *row.theme == state->id : state->followsSystem);
        // Keeps its room when hidden, so the rows do not jump.
        QSizePolicy policy = row.check->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        row.check->setSizePolicy(policy);
        row.check->setVisible(current);
        row.tile->setAccessibleDescription(current ? tr("ausgewählt") : QString());
    }
}

// Reads the answer from the marks themselves, so it reflects the last draw() rather than a request
// still under way. Gives nothing when no mark is set.
std::optional<QuirevoTheme> AppearanceSettingsPage::checkedTheme() const {
    for (const Row& row : m_rows) {
        // isHidden() tells whether the label itself was hidden. isVisible() would also be false
        // for the checked row while the page is not on screen.
        if (!row.check->isHidden()) {
            return row.theme;
        }
    }
    return std::nullopt;
}

bool AppearanceSettingsPage::systemChecked() const {
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const Row& row) { return !row.theme && !row.check->isHidden(); });
}

void AppearanceSettingsPage::onTapSystemTheme() {
    writeConsole(u"switching to theme system"_s);
    m_app.themeBloc.onSetSystemTheme();
}

void AppearanceSettingsPage::onTapTheme(QuirevoTheme theme) {
    writeConsole(u"switching to theme "_s + toString(theme));
    // Each theme has its own request on the bloc, so a new theme needs a case here as well as a
    // row in the constructor's table.
    switch (theme) {
    case QuirevoTheme::copyshop:
        m_app.themeBloc.onSetCopyshopTheme();
        break;
    case QuirevoTheme::dark:
        m_app.themeBloc.onSetDarkTheme();
        break;
    case QuirevoTheme::orbel:
        m_app.themeBloc.onSetOrbelTheme();
        break;
    case QuirevoTheme::neutral:
        m_app.themeBloc.onSetNeutralTheme();
        break;
    }
}

} // namespace quirevo
