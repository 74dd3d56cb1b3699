#pragma once

#include <QMetaEnum>
#include <QString>

namespace quirevo {

// The log and text forms name an enumeration member as "Type.member", e.g. "ClientType.native".
// For enumerations registered with Q_ENUM or Q_ENUM_NS; a value that is no member gives "".
template <typename Enum>
QString enumText(Enum value) {
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    const char* key = meta.valueToKey(static_cast<int>(value));
    if (!key) {
        return {};
    }
    return QLatin1StringView(meta.enumName()) + u'.' + QLatin1StringView(key);
}

} // namespace quirevo
