/*
 * Collects "key: value" pieces in call order, with each setter ending in the plain text() and
 * returning the map for chaining; nothing is quoted or escaped.
 */
#include "text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

TextMap& TextMap::text(QStringView key, const QString& value) {
    m_entries.append(key.toString() + u": "_s + value);
    return *this;
}

TextMap& TextMap::text(QStringView key, const std::optional<QString>& value) {
    return value ? text(key, *value) : null(key);
}

TextMap& TextMap::flag(QStringView key, bool value) {
    return text(key, value ? u"true"_s : u"false"_s);
}

TextMap& TextMap::number(QStringView key, qint64 value) {
    return text(key, QString::number(value));
}

TextMap& TextMap::null(QStringView key) {
    return text(key, u"null"_s);
}

// The mask has a fixed length, so the output tells whether a secret is set but not how long it is.
TextMap& TextMap::masked(QStringView key, const std::optional<QString>& secret) {
    return secret ? text(key, kMaskedText.toString()) : null(key);
}

QString listText(const QStringList& items) {
    return u'[' + items.join(u", ") + u']';
}

} // namespace quirevo
