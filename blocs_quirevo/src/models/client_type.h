#pragma once

#include <QString>

namespace quirevo {

// The program or browser that created a login token.
enum class ClientType { native, electron, chrome, firefox, safari, curl, unknown };

// "ClientType.native", …
QString clientTypeText(ClientType type);

// Part of this app's User-Agent; the token list recognises our own devices by it.
// Not "OrbelQuirevo": that names the older desktop client in the token list.
inline constexpr QStringView kUserAgentMarker = u"QuirevoRx";

} // namespace quirevo
