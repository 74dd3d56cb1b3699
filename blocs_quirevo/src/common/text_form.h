#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quirevo {

// What a password, login token or top-up code looks like in text forms and log lines.
inline constexpr QStringView kMaskedText = u"***";

// Builds the "{key: value, key: value}" text form of records, states and events.
class TextMap {
public:
    TextMap& text(QStringView key, const QString& value);
    TextMap& text(QStringView key, const std::optional<QString>& value);
    TextMap& flag(QStringView key, bool value);
    TextMap& number(QStringView key, qint64 value);
    TextMap& null(QStringView key);
    // A secret: the key is shown, the value never (null when there is none).
    TextMap& masked(QStringView key, const std::optional<QString>& secret);

    QString toString() const { return u'{' + m_entries.join(u", ") + u'}'; }

private:
    QStringList m_entries;
};

// "[a, b, c]"
QString listText(const QStringList& items);

// The list form of records that have toString().
template <typename Container>
QString listTextOf(const Container& records) {
    QStringList items;
    items.reserve(records.size());
    for (const auto& record : records) {
        items.append(record.toString());
    }
    return listText(items);
}

} // namespace quirevo
