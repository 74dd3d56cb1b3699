#include "printing_settings_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "db/db_store.h"
#include "db/stored_cents.h"
#include "db/stored_text.h"
#include "job_notices.h"
#include "pages/spending_guard.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/plugin_registry.h"
#include "settings_tile.h"
#include "start_at_login.h"
#include "widgets/divider.h"
#include "widgets/page_frame.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kLeastCents = 1;
constexpr qint64 kMostCents = 999999;
constexpr qint64 kFirstCents = 1000;
// The amount in effect, kept on its field while the field may hold something else being typed.
constexpr const char* kCentsProperty = "cents";

QString euros(qint64 cents, const QLocale& locale) {
    return textFromCents(cents, locale) + u" €"_s;
}

// Enter ends the typing; the row around the field would take it as a click on its switch.
class AmountEdit final : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
        }
    }
};

} // namespace

PrintingSettingsPage::PrintingSettingsPage(const AppScope& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app) {
    setObjectName(u"page:/settings/printing"_s);
    const PageFrame frame = buildPageFrame(this, tr("Drucken"));

    m_guard = addAmountRow(frame.content, tr("Vor dem Drucken nachfragen ab"),
                           tr("Ein Druck, der mindestens so viel kostet, fragt vorher nach"),
                           spending_guard::kSettingKey, m_amount);
    m_guard->setObjectName(u"guardSwitch"_s);
    m_guard->setAccessibleName(tr("Vor dem Drucken nachfragen"));
    m_amount->setObjectName(u"guardAmount"_s);
    m_amount->setAccessibleName(tr("Betrag, ab dem nachgefragt wird"));
    QWidget* guardRow = m_guard->parentWidget()->parentWidget();
    guardRow->setObjectName(u"guardRow"_s);
    frame.column->addWidget(guardRow);
    frame.column->addWidget(new Divider(Qt::Horizontal, frame.content));

    if (auto* autostart = m_app.plugins.find<AutostartEntry>(); autostart && isDesktop(m_app.platform)) {
        auto* tile = new SettingsTile(tr("Beim Anmelden starten"),
                                      tr("Wartet unsichtbar im Infobereich, damit auf Orbel-Quirevo gedruckte "
                                         "Dokumente auch bei geschlossenem Fenster ankommen"),
                                      frame.content);
        tile->setObjectName(u"startAtLoginRow"_s);
        m_startAtLogin = new QCheckBox;
        m_startAtLogin->setObjectName(u"startAtLoginSwitch"_s);
        m_startAtLogin->setAccessibleName(tr("Beim Anmelden starten"));
        // The entry itself tells, also when the desktop's own settings switched it off.
        m_startAtLogin->setChecked(autostart->isEnabled());
        tile->setTrailing(m_startAtLogin);
        connect(tile, &SettingsTile::clicked, m_startAtLogin, &QCheckBox::click);
        connect(m_startAtLogin, &QCheckBox::clicked, this, [this](bool on) { chooseStartAtLogin(on); });
        frame.column->addWidget(tile);
        frame.column->addWidget(new Divider(Qt::Horizontal, frame.content));
    }

    auto* heading = new QLabel(tr("Benachrichtigungen"), frame.content);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setContentsMargins(16, 12, 16, 4);
    frame.column->addWidget(heading);
    m_jobNotices = addNoticeSwitch(frame.content, tr("Neue Druckjobs"), JobNotices::kJobsKey);
    m_jobNotices->setObjectName(u"jobNoticeSwitch"_s);
    frame.column->addWidget(m_jobNotices->parentWidget());
    m_printNotices = addNoticeSwitch(frame.content, tr("Gebuchte Drucke"), JobNotices::kPrintsKey);
    m_printNotices->setObjectName(u"printNoticeSwitch"_s);
    frame.column->addWidget(m_printNotices->parentWidget());
    m_creditNotice = addAmountRow(frame.content, tr("Guthaben unter"),
                                  tr("Eine Benachrichtigung, wenn das Guthaben unter diesen Betrag fällt"),
                                  JobNotices::kCreditBelowKey, m_creditAmount);
    m_creditNotice->setObjectName(u"creditNoticeSwitch"_s);
    m_creditAmount->setObjectName(u"creditNoticeAmount"_s);
    m_creditAmount->setAccessibleName(tr("Betrag, unter dem benachrichtigt wird"));
    frame.column->addWidget(m_creditNotice->parentWidget()->parentWidget());
    frame.column->addStretch(1);
}

QCheckBox* PrintingSettingsPage::addNoticeSwitch(QWidget* content, const QString& title, const char* key) {
    auto* tile = new SettingsTile(title, {}, content);
    auto* box = new QCheckBox;
    box->setAccessibleName(title);
    tile->setTrailing(box);
    const QString setting = QString::fromLatin1(key);
    // A click on the tile is passed on as a click on the box, which toggles it and emits clicked,
    // so both ways end in the same store() call.
    connect(tile, &SettingsTile::clicked, box, &QCheckBox::click);
    // clicked, unlike toggled, isn't emitted by setChecked(). The default below and the value that
    // loadSwitch() sets are therefore not written back to the database.
    connect(box, &QCheckBox::clicked, this, [this, setting](bool on) { store(setting, on ? u"true"_s : u"false"_s); });
    box->setChecked(true);
    loadSwitch(box, setting);
    return box;
}

QCheckBox* PrintingSettingsPage::addAmountRow(QWidget* content, const QString& title, const QString& subtitle,
                                              const char* key, QLineEdit*& amount) {
    auto* tile = new SettingsTile(title, subtitle, content);
    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    auto* box = new QCheckBox;
    box->setAccessibleName(title);
    auto* field = new AmountEdit;
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(u"9999,99"_s) + 32);
    field->setEnabled(false);
    showCents(field, kFirstCents);
    row->addWidget(box);
    row->addWidget(field);
    row->addWidget(new QLabel(u"€"_s));
    tile->setTrailing(controls);
    amount = field;
    const QString setting = QString::fromLatin1(key);
    const auto save = [this, box, field, setting] {
        store(setting, box->isChecked() ? QString::number(field->property(kCentsProperty).toLongLong()) : QString());
    };
    connect(tile, &SettingsTile::clicked, box, &QCheckBox::click);
    connect(box, &QCheckBox::clicked, this, [field, save](bool on) {
        field->setEnabled(on);
        save();
    });
    connect(field, &QLineEdit::editingFinished, this, [this, field, save] {
        if (takeAmount(field)) {
            save();
        }
    });
    loadAmount(box, field, setting);
    return box;
}

void PrintingSettingsPage::showCents(QLineEdit* field, qint64 cents) {
    field->setProperty(kCentsProperty, cents);
    field->setText(textFromCents(cents, QLocale()));
}

// Reads the field in the program's language: the default locale, which the window's widgets do
// not follow (they took the system's when the window was made). Anything else is said, and the
// amount in effect comes back.
bool PrintingSettingsPage::takeAmount(QLineEdit* field) {
    const QLocale locale;
    const QString typed = field->text().trimmed();
    const std::optional<qint64> cents = centsFromText(typed, locale);
    if (cents && *cents >= kLeastCents && *cents <= kMostCents) {
        showCents(field, *cents);
        return true;
    }
    QString message;
    if (cents) {
        message =
            tr("Bitte einen Betrag von %1 bis %2 eingeben").arg(euros(kLeastCents, locale), euros(kMostCents, locale));
    } else if (typed.isEmpty()) {
        message = tr("Bitte einen Betrag eingeben, etwa %1").arg(euros(30, locale));
    } else {
        message = tr("„%1“ ist kein Betrag, bitte etwa so eingeben: %2").arg(typed, euros(30, locale));
    }
    showSnackBar(this, m_app.clock, message, 6s);
    showCents(field, field->property(kCentsProperty).toLongLong());
    return false;
}

QCoro::Task<> PrintingSettingsPage::loadSwitch(QCheckBox* box, QString key) {
    // GCC 12: see docs/logic_units.md, coroutine checklist (by-value parameters).
    const QPointer<QCheckBox> target(box);
    const QString setting = key;
    std::optional<QString> stored;
    try {
        DBStore& db = m_app.dbStore.store();
        co_await db.openDb();
        stored = co_await db.getSetting(setting);
    } catch (const DBStoreError&) {
        // After a failed read the box keeps the checked state that addNoticeSwitch() gave it.
        co_return;
    }
    if (target) {
        // Only the text "false" clears the box. A setting that was never stored becomes an empty
        // string here and counts as on, in line with the default.
        target->setChecked(stored.value_or(QString()) != u"false"_s);
    }
}

QCoro::Task<> PrintingSettingsPage::loadAmount(QCheckBox* box, QLineEdit* amount, QString key) {
    // GCC 12: see docs/logic_units.md, coroutine checklist (by-value parameters).
    const QPointer<QCheckBox> target(box);
    const QPointer<QLineEdit> field(amount);
    const std::optional<qint64> cents = co_await readStoredCents(m_app.dbStore.store(), key);
    if (target && field && cents) {
        target->setChecked(true);
        field->setEnabled(true);
        showCents(field, *cents);
    }
}

void PrintingSettingsPage::chooseStartAtLogin(bool on) {
    auto* autostart = m_app.plugins.find<AutostartEntry>();
    if (!autostart) {
        return;
    }
    // docs/logic_units.md (results for a QObject): a screen that is gone shows nothing.
    QCoro::connect(start_at_login::choose(m_app.dbStore.store(), *autostart, on), this, [this, autostart](bool done) {
        m_startAtLogin->setChecked(autostart->isEnabled());
        if (!done) {
            showSnackBar(this, m_app.clock, tr("Die Einstellung konnte nicht gespeichert werden."), 4s);
        }
    });
}

void PrintingSettingsPage::store(const QString& key, const QString& value) {
    // docs/logic_units.md (results for a QObject): a screen that is gone shows nothing.
    QCoro::connect(writeStoredSetting(m_app.dbStore.store(), key, value), this, [this](bool written) {
        if (!written) {
            showSnackBar(this, m_app.clock, tr("Die Einstellung konnte nicht gespeichert werden."), 4s);
        }
    });
}

} // namespace quirevo
