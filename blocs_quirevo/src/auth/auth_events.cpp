/*
 * Writes the auth events as text for logs, with passwords and tokens masked. Login and Logout
 * begin with their name, while TokenLogin and Register give only their fields.
 */
#include "auth_events.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString Login::toString() const {
    return u"Login "_s + TextMap()
                             .text(u"username", username)
                             .masked(u"password", password)
                             .flag(u"persistent", persistent)
                             .toString();
}

QString TokenLogin::toString() const {
    return TextMap().masked(u"token", token).toString();
}

QString Register::toString() const {
    return TextMap().text(u"username", username).masked(u"password", password).text(u"email", email).toString();
}

QString Logout::toString() const {
    return u"Logout"_s;
}

QString toString(const AuthEvent& event) {
    // The generic lambda calls toString on whichever event is held, so a new alternative without
    // that method does not compile.
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
