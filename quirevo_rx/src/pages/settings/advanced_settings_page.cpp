/*
 * Shows one switch for using input fields instead of the camera. Clicks on the switch or its row
 * only send a request to the camera bloc, and the check mark follows the state that the bloc
 * reports back. The sense is inverted: checked means the camera is disabled.
 */
#include "advanced_settings_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "blocs/camera_bloc.h"
#include "settings_tile.h"
#include "widgets/divider.h"
#include "widgets/page_frame.h"

namespace quirevo {

using namespace Qt::StringLiterals;

AdvancedSettingsPage::AdvancedSettingsPage(const AppScope& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app) {
    setObjectName(u"page:/settings/advanced"_s);
    const PageFrame frame = buildPageFrame(this, tr("Erweitert"));
    auto* tile = new SettingsTile(tr("Eingabefelder statt Kamera nutzen"),
                                  tr("Zur Zuweisung eines Druckers ohne Kamera/mit defekter Kamera"), frame.content);
    tile->setObjectName(u"cameraRow"_s);
    m_switch = new QCheckBox;
    m_switch->setObjectName(u"cameraSwitch"_s);
    m_switch->setAccessibleName(tr("Eingabefelder statt Kamera nutzen"));
    tile->setTrailing(m_switch);
    frame.column->addWidget(tile);
    frame.column->addWidget(new Divider(Qt::Horizontal, frame.content));
    frame.column->addStretch(1);

    // The switch shows the unit's state; a click asks the unit and waits for its answer.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        // The box has already flipped itself when clicked arrives, so this puts the old value back
        // until the bloc answers. setChecked() does not emit clicked, so there is no loop.
        m_switch->setChecked(!on);
        on ? m_app.cameraBloc.onDisable() : m_app.cameraBloc.onEnable();
    });
    // A click on the row leaves the box untouched, so isChecked() is still the shown state and its
    // opposite is requested.
    connect(tile, &SettingsTile::clicked, this,
            [this] { m_switch->isChecked() ? m_app.cameraBloc.onEnable() : m_app.cameraBloc.onDisable(); });
    // A null state counts as camera enabled and leaves the switch off.
    auto draw = [this](const CameraState::Ptr& state) { m_switch->setChecked(state && state->cameraDisabled); };
    draw(m_app.cameraBloc.state());
    m_app.cameraBloc.listen(this, draw);
}

} // namespace quirevo
