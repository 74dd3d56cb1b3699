#include "language_settings_page.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include "blocs/locale_bloc.h"
#include "common/clock.h"
#include "db/db_store.h"
#include "db/stored_text.h"
#include "settings_tile.h"
#include "widgets/divider.h"
#include "widgets/page_frame.h"
#include "widgets/snack_bar.h"

namespace quirevo {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", u"titleLarge"_s);
    label->setContentsMargins(16, 16, 16, 8);
    return label;
}

QLabel* tagLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(u"tag"_s);
    return label;
}

// A write that fails is not reported: the choice still holds until the program ends.
QCoro::Task<> storeLocale(DBStore& store, QString tag) {
    try {
        co_await store.insertSetting(u"locale"_s, tag);
    } catch (const DBStoreError&) {
    }
}

} // namespace

// The part of the system locale's name before the underscore stands in until the store has been
// read: "de_DE" gives "de".
LanguageSettingsPage::LanguageSettingsPage(const AppScope& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_current(QLocale::system().name().section(u'_', 0, 0)) {
    setObjectName(u"page:/settings/language"_s);
    const PageFrame frame = buildPageFrame(this, tr("Sprache"));
    m_rows = new QWidget(frame.content);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    frame.column->addWidget(m_rows);
    frame.column->addStretch(1);
    redraw();
    initLocales();
}

QString LanguageSettingsPage::tagToName(const std::optional<QString>& tag) {
    if (!tag || tag->isEmpty()) {
        return tr("Leer");
    }
    // A substring match, so a tag with a region such as "de_AT" gets its name too. A tag that
    // contains both "de" and "en" counts as German, because this test comes first.
    if (tag->contains(u"de"_s)) {
        return tr("Deutsch");
    }
    if (tag->contains(u"en"_s)) {
        return tr("Englisch");
    }
    return *tag;
}

void LanguageSettingsPage::initLocales() {
    // docs/logic_units.md (results for a QObject): a screen that is gone draws nothing. A failed
    // read shows no current language.
    QCoro::connect(readStoredSetting(m_app.dbStore.store(), u"locale"_s), this, [this](const StoredText& stored) {
        m_current = stored.value;
        m_offered = m_app.localeBloc.acceptedCodes();
        m_ready = true;
        redraw();
    });
}

void LanguageSettingsPage::redraw() {
    // The rows are few and change only on a choice, so they are built anew.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // redraw() can run inside the clicked signal of one of these tiles. Deleting it at
            // once would destroy the sender and, with it, the lambda that owns the tag
            // onPressedLocale() is still using.
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it doesn't delete its
        // widget.
        delete item;
    }
    m_rowsLayout->addWidget(heading(tr("Aktuelle Sprache"), m_rows));
    auto* current = new SettingsTile(tagToName(m_current), {}, m_rows);
    current->setObjectName(u"currentLanguage"_s);
    current->setFocusPolicy(Qt::NoFocus);
    current->setCursor(Qt::ArrowCursor);
    current->setTrailing(tagLabel(m_current.value_or(tr("Leer"))));
    m_rowsLayout->addWidget(current);
    m_rowsLayout->addWidget(new Divider(Qt::Horizontal, m_rows));
    m_rowsLayout->addWidget(heading(tr("Weitere Sprachen"), m_rows));
    for (const QString& tag : m_offered) {
        // An empty m_current equals no tag, so then every offered language gets a row.
        if (tag == m_current) {
            continue;
        }
        auto* tile = new SettingsTile(tagToName(tag), {}, m_rows);
        tile->setObjectName(u"language:"_s + tag);
        tile->setTrailing(tagLabel(tag));
        connect(tile, &SettingsTile::clicked, this, [this, tag] { onPressedLocale(tag); });
        m_rowsLayout->addWidget(tile);
    }
}

void LanguageSettingsPage::onPressedLocale(const QString& tag) {
    m_current = tag;
    redraw();
    storeLocale(m_app.dbStore.store(), tag);
    // The button of the snack bar is pressed later, when the page may be gone.
    QPointer self(this);
    showSnackBar(this, m_app.clock,
                 tr("Sprache auf %1 eingestellt, die Änderungen werden nach einem Neustart komplett wirksam.")
                     .arg(tagToName(tag)),
                 4s, tr("Neustart"), [self] {
                     if (self) {
                         self->onUpdateLanguage();
                     }
                 });
}

void LanguageSettingsPage::onUpdateLanguage() {
    // Takes the language that is current when the button is pressed, not the one the snack bar was
    // opened for.
    if (m_current) {
        m_app.localeBloc.onSetLocale(*m_current);
    }
}

} // namespace quirevo
