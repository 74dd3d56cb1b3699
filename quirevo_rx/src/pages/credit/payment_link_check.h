#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quirevo {

// Which payment links are opened: https only, and only to the web host or to one of the payment
// hosts of the settings. The top-up service's answer decides where the user types their payment
// details, so a link anywhere else is refused and named.
class PaymentLinkCheck final {
public:
    enum class Verdict {
        Open,
        NotAnAddress, // no absolute address with a host, or one with user details before the host
        NotHttps,
        OtherHost,
    };

    // Each host as the settings give it: a name or address, optionally with ":port" (else 443).
    PaymentLinkCheck(const QString& webHost, const QStringList& paymentHosts);

    Verdict check(const QUrl& link) const;

private:
    QList<QUrl> m_hosts;
};

} // namespace quirevo
