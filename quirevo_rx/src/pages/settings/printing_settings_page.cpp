#include "printing_settings_page.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "db/db_store.h"
#include "pages/spending_guard.h"
#include "settings_tile.h"
#include "widgets/divider.h"
#include "widgets/page_frame.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

PrintingSettingsPage::PrintingSettingsPage(const AppScope& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app) {
    setObjectName(u"page:/settings/printing"_s);
    const PageFrame frame = buildPageFrame(this, tr("Drucken"));

    auto* guardTile =
        new SettingsTile(tr("Vor dem Drucken nachfragen ab"),
                         tr("Ein Druck, der mindestens so viel kostet, fragt vorher nach"), frame.content);
    guardTile->setObjectName(u"guardRow"_s);
    auto* guardControls = new QWidget;
    auto* guardRow = new QHBoxLayout(guardControls);
    guardRow->setContentsMargins(0, 0, 0, 0);
    m_guard = new QCheckBox;
    m_guard->setObjectName(u"guardSwitch"_s);
    m_guard->setAccessibleName(tr("Vor dem Drucken nachfragen"));
    m_amount = new QDoubleSpinBox;
    m_amount->setObjectName(u"guardAmount"_s);
    m_amount->setAccessibleName(tr("Betrag, ab dem nachgefragt wird"));
    m_amount->setRange(0.01, 9999.99);
    m_amount->setDecimals(2);
    m_amount->setSuffix(u" €"_s);
    m_amount->setValue(10);
    m_amount->setEnabled(false);
    guardRow->addWidget(m_guard);
    guardRow->addWidget(m_amount);
    guardTile->setTrailing(guardControls);
    frame.column->addWidget(guardTile);
    frame.column->addWidget(new Divider(Qt::Horizontal, frame.content));
    frame.column->addStretch(1);

    connect(guardTile, &SettingsTile::clicked, m_guard, &QCheckBox::click);
    connect(m_guard, &QCheckBox::clicked, this, [this](bool on) {
        m_amount->setEnabled(on);
        storeGuard();
    });
    connect(m_amount, &QDoubleSpinBox::editingFinished, this, [this] { storeGuard(); });
    loadGuard();
}

QCoro::Task<> PrintingSettingsPage::loadGuard() {
    QPointer self(this);
    const std::optional<qint64> cents = co_await spending_guard::threshold(m_app.dbStore.store());
    if (!self || !cents) {
        co_return;
    }
    m_guard->setChecked(true);
    m_amount->setEnabled(true);
    m_amount->setValue(static_cast<double>(*cents) / 100.0);
}

QCoro::Task<> PrintingSettingsPage::storeGuard() {
    QPointer self(this);
    const std::optional<qint64> cents =
        m_guard->isChecked() ? std::optional(qRound64(m_amount->value() * 100.0)) : std::nullopt;
    try {
        co_await spending_guard::setThreshold(m_app.dbStore.store(), cents);
    } catch (const DBStoreError&) {
        if (self) {
            showSnackBar(this, m_app.clock, tr("Die Einstellung konnte nicht gespeichert werden."), 4s);
        }
    }
}

} // namespace quirevo
