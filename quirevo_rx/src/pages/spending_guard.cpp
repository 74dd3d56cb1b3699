#include "spending_guard.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "alert_dialog.h"
#include "app_scope.h"
#include "db/stored_cents.h"
#include "jobdetails/header_tile.h"
#include "models/transaction.h"
#include "user/user_bloc.h"

namespace quirevo::spending_guard {

using namespace Qt::StringLiterals;

QCoro::Task<bool> allowPrint(QWidget* parent, const AppScope& app, const SessionUnits& units, qint64 totalCents) {
    QPointer guard(parent);
    // GCC 12: see docs/logic_units.md, coroutine checklist (by-value parameters).
    const qint64 total = totalCents;
    UserBloc& userUnit = units.user;
    const std::optional<qint64> from = co_await readStoredCents(app.dbStore.store(), QString::fromLatin1(kSettingKey));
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
    // GCC 12: see docs/logic_units.md, coroutine checklist (braced lists).
    const QStringList buttons{QCoreApplication::translate("SpendingGuard", "Drucken"),
                              QCoreApplication::translate("SpendingGuard", "Abbrechen")};
    const QString title = QCoreApplication::translate("SpendingGuard", "Wirklich drucken?");
    // "Abbrechen" is the default: Enter alone does not spend.
    const int answer = co_await askAlert(parent, title, text, buttons, 1);
    co_return guard&& answer == 0;
}

} // namespace quirevo::spending_guard
