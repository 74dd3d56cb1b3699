#include "payment_link_check.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kHttpsPort = 443;

QUrl hostAddress(const QString& host) {
    return QUrl(u"https://"_s + host.trimmed(), QUrl::StrictMode);
}

// Names compared in their ASCII form, so that a look-alike written in other letters is another host.
bool sameHost(const QUrl& a, const QUrl& b) {
    return !a.host().isEmpty() &&
           a.host(QUrl::FullyEncoded).compare(b.host(QUrl::FullyEncoded), Qt::CaseInsensitive) == 0 &&
           a.port(kHttpsPort) == b.port(kHttpsPort);
}

} // namespace

PaymentLinkCheck::PaymentLinkCheck(const QString& webHost, const QStringList& paymentHosts) {
    for (const QString& host : QStringList{webHost} + paymentHosts) {
        const QUrl address = hostAddress(host);
        if (address.isValid() && !address.host().isEmpty() && address.userInfo().isEmpty()) {
            m_hosts.append(address);
        }
    }
}

PaymentLinkCheck::Verdict PaymentLinkCheck::check(const QUrl& link) const {
    if (!link.isValid() || link.isRelative() || link.host().isEmpty() || !link.userInfo().isEmpty()) {
        return Verdict::NotAnAddress;
    }
    if (link.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0) {
        return Verdict::NotHttps;
    }
    for (const QUrl& host : m_hosts) {
        if (sameHost(link, host)) {
            return Verdict::Open;
        }
    }
    return Verdict::OtherHost;
}

} // namespace quirevo
