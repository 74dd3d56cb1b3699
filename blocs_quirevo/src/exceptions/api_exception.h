#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace quirevo {

// Why an exchange got no answer, as far as the HTTP client can tell.
enum class Unreached {
    Other,       // the connection broke, the answer was lost or never came
    Refused,     // nothing listens at the service's address
    UnknownHost, // the service's host name does not resolve
    Certificate, // the service's certificate was refused
    ClockBehind, // the certificate is not valid yet by this machine's clock
};

// A backend call that was refused: the answer's HTTP status, or 0 when no answer came in time.
class ApiException final : public std::exception {
public:
    ApiException(int statusCode, std::optional<QString> message);
    // The exchange failed and no answer came: the service could not be reached, or went away.
    // `detail` says what the HTTP client saw.
    static ApiException noAnswer(const QString& detail = {}, Unreached why = Unreached::Other);
    bool isNoAnswer() const { return m_unreached.has_value(); }
    // Why no answer came; absent for an answer and for a time-out of the unit's own.
    const std::optional<Unreached>& unreached() const { return m_unreached; }

    int statusCode() const { return m_statusCode; }
    const std::optional<QString>& message() const { return m_message; }

    // "message (status)"; "null (status)" without a message.
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const ApiException&, const ApiException&) = default;

private:
    static const QString kNoAnswer;

    int m_statusCode = 0;
    std::optional<QString> m_message;
    std::optional<Unreached> m_unreached;
    std::string m_what;
};

// The HTTP client could not complete an exchange: no connection, TLS refused, connection dropped.
class NetworkError final : public std::runtime_error {
public:
    explicit NetworkError(const QString& message, Unreached why = Unreached::Other)
        : std::runtime_error(message.toStdString())
        , m_why(why) {}

    Unreached why() const { return m_why; }

private:
    Unreached m_why;
};

} // namespace quirevo
