/*
 * Gives the account events their text forms, with token and passwords masked, and lets the
 * variant's current alternative choose which one applies.
 */
#include "user_events.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

QString InitUser::toString() const {
    return TextMap().masked(u"token", token).toString();
}
QString RefreshUser::toString() const {
    return u"RefreshUser"_s;
}
QString ChangeUsername::toString() const {
    // Unlike the token, the name is written in full.
    return TextMap().text(u"username", username).toString();
}
QString ChangeEmail::toString() const {
    return TextMap().text(u"email", email).toString();
}
QString ChangePassword::toString() const {
    // The inner map is rendered first and nested as text, which gives {password: {old: ***, new:
    // ***}}.
    return TextMap()
        .text(u"password", TextMap().masked(u"old", oldPassword).masked(u"new", newPassword).toString())
        .toString();
}
QString GetOptions::toString() const {
    return u"GetOptions"_s;
}
QString ChangeOptions::toString() const {
    return TextMap().text(u"options", options.toString()).toString();
}

QString toString(const UserEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

} // namespace quirevo
