#include "activation_tokens.h"

#include <QProcessEnvironment>

namespace quirevo {

using namespace Qt::StringLiterals;

ActivationTokens ActivationTokens::fromEnvironment(const QProcessEnvironment& environment) {
    return {environment.value(u"XDG_ACTIVATION_TOKEN"_s), environment.value(u"DESKTOP_STARTUP_ID"_s)};
}

QString ActivationTokens::waylandToken() const {
    return xdgActivationToken.isEmpty() ? desktopStartupId : xdgActivationToken;
}

} // namespace quirevo
