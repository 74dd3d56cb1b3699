#pragma once

#include <QObject>
#include <QString>

namespace quirevo {

// Inline: the namespace only carries the meta-object that names the members.
inline namespace client_type_meta {
Q_NAMESPACE

// The program or browser that created a login token.
enum class ClientType { native, electron, chrome, firefox, safari, curl, unknown };
Q_ENUM_NS(ClientType)

} // namespace client_type_meta

// "ClientType.native", …
QString clientTypeText(ClientType type);

// Part of this app's User-Agent; the token list recognises our own devices by it.
// Not "OrbelQuirevo": that names the older desktop client in the token list.
inline constexpr QStringView kUserAgentMarker = u"QuirevoRx";

} // namespace quirevo
