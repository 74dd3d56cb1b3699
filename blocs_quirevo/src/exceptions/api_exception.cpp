#include "api_exception.h"

namespace quirevo {

using namespace Qt::StringLiterals;

const QString ApiException::kNoAnswer = u"no answer from the service"_s;

// m_what comes last because toString() reads the other two members.
ApiException::ApiException(int statusCode, std::optional<QString> message)
    : m_statusCode(statusCode)
    , m_message(std::move(message))
    , m_what(toString().toStdString()) {}

ApiException ApiException::noAnswer(const QString& detail, Unreached why) {
    ApiException e(0, detail.isEmpty() ? kNoAnswer : kNoAnswer + u": "_s + detail);
    e.m_unreached = why;
    return e;
}

QString ApiException::toString() const {
    return m_message.value_or(u"null"_s) + u" ("_s + QString::number(m_statusCode) + u')';
}

} // namespace quirevo
