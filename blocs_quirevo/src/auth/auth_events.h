/*
 * Plain value types for the requests AuthBloc handles, joined in one variant so that a single
 * handler can take them all.
 */
#pragma once

#include <QString>
#include <variant>

namespace quirevo {

struct Login {
    QString username;
    QString password;
    // Not sent to the service; it is only passed on to the authorized state.
    bool persistent = false;
    // "Login {username: …, password: ***, persistent: …}"
    QString toString() const;
};

struct TokenLogin {
    QString token;
    QString toString() const;
};

struct Register {
    QString username;
    QString password;
    // May be empty; the registration request then has no email field.
    QString email;
    QString toString() const;
};

struct Logout {
    QString toString() const;
};

using AuthEvent = std::variant<Login, TokenLogin, Register, Logout>;

QString toString(const AuthEvent& event);

} // namespace quirevo
