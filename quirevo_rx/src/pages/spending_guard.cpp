#include "spending_guard.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "alert_dialog.h"
#include "app_scope.h"
#include "db/db_store.h"
#include "jobdetails/header_tile.h"
#include "models/transaction.h"
#include "user/user_bloc.h"

namespace quirevo::spending_guard {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<qint64>> threshold(DBStore& store) {
    std::optional<QString> stored;
    try {
        co_await store.openDb();
        stored = co_await store.getSetting(QString::fromLatin1(kSettingKey));
    } catch (const DBStoreError&) {
        co_return std::nullopt;
    }
    bool ok = false;
    const qint64 cents = stored.value_or(QString()).toLongLong(&ok);
    co_return ok&& cents > 0 ? std::optional(cents) : std::nullopt;
}

QCoro::Task<> setThreshold(DBStore& store, std::optional<qint64> cents) {
    // Read before the first suspension: GCC 12 loses some by-value parameters of a coroutine across one.
    const QString value = cents ? QString::number(*cents) : QString();
    co_await store.openDb();
    co_await store.insertSetting(QString::fromLatin1(kSettingKey), value);
}

QCoro::Task<bool> allowPrint(QWidget* parent, const AppScope& app, const SessionUnits& units, qint64 totalCents) {
    QPointer guard(parent);
    // Read before the first suspension: GCC 12 loses some by-value parameters of a coroutine across one.
    const qint64 total = totalCents;
    UserBloc& userUnit = units.user;
    const std::optional<qint64> from = co_await threshold(app.dbStore.store());
    if (!guard) {
        co_return false;
    }
    if (!from || total < *from) {
        co_return true;
    }
    QString text =
        QCoreApplication::translate("SpendingGuard", "Der Druck kostet voraussichtlich %1 €.").arg(centsText(total));
    const UserState::Ptr user = userUnit.state();
    if (user && user->value) {
        text += u'\n' + HeaderTile::creditEstimate(user->value->credit, total);
    }
    // Named first: GCC 12 cannot keep a braced list alive across a co_await.
    const QStringList buttons{QCoreApplication::translate("SpendingGuard", "Drucken"),
                              QCoreApplication::translate("SpendingGuard", "Abbrechen")};
    const int answer =
        co_await askAlert(parent, QCoreApplication::translate("SpendingGuard", "Wirklich drucken?"), text, buttons);
    co_return guard&& answer == 0;
}

} // namespace quirevo::spending_guard
