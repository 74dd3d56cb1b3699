#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quirevo {

struct AppScope;
struct SessionUnits;

// "Vor dem Drucken nachfragen ab": a print whose estimate reaches the amount the user set asks
// first, with the total and the credit after it. Off until the user sets an amount.
namespace spending_guard {

// The stored setting: the amount in cents as text (readStoredCents); missing or empty while off.
inline constexpr char kSettingKey[] = "print_confirm_from";

// True when the print may go: below the amount, or confirmed. `parent` may be gone afterwards.
QCoro::Task<bool> allowPrint(QWidget* parent, const AppScope& app, const SessionUnits& units, qint64 totalCents);

} // namespace spending_guard
} // namespace quirevo
