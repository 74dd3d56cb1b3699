#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quirevo {

class Backend;

// Asks the top-up service on the web site for a payment link over `euros` for the user `userId`.
// The link, or an empty text: no amount or one of 0 or less (nothing is sent), a refusal (400,
// written to the console), any other answer, or no answer at all.
QCoro::Task<QString> getPaymentLink(Backend& webHost, std::optional<int> euros, qint64 userId);

} // namespace quirevo
