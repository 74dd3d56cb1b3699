#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace quirevo {

// A backend call that was refused: the answer's HTTP status, or 0 when no answer came in time.
class ApiException final : public std::exception {
public:
    ApiException(int statusCode, std::optional<QString> message);
    // The exchange failed and no answer came: the service could not be reached, or went away.
    // `detail` says what the HTTP client saw.
    static ApiException noAnswer(const QString& detail = {});
    bool isNoAnswer() const;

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
    std::string m_what;
};

// The HTTP client could not complete an exchange: no connection, TLS refused, connection dropped.
class NetworkError final : public std::runtime_error {
public:
    explicit NetworkError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

} // namespace quirevo
