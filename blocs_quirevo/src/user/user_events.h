#pragma once

#include <QString>
#include <variant>

#include "models/joboptions.h"

namespace quirevo {

struct InitUser {
    QString token;
    QString toString() const;
};
struct RefreshUser {
    QString toString() const;
};
struct ChangeUsername {
    QString username;
    QString toString() const;
};
struct ChangeEmail {
    QString email;
    QString toString() const;
};
struct ChangePassword {
    QString oldPassword;
    QString newPassword;
    quint64 request = 0; // named by UserBloc::passwordAnswered
    QString toString() const;
};
struct GetOptions {
    QString toString() const;
};
struct ChangeOptions {
    JobOptions options;
    quint64 request = 0; // named by UserBloc::optionsAnswered
    QString toString() const;
};

using UserEvent =
    std::variant<InitUser, RefreshUser, ChangeUsername, ChangeEmail, ChangePassword, GetOptions, ChangeOptions>;

QString toString(const UserEvent& event);

} // namespace quirevo
