#pragma once

#include <QString>
#include <optional>

namespace quirevo::spool {

inline constexpr auto kScheme = "quirevo-spool";
inline constexpr auto kDefaultFolder = "/var/spool/orbelprint";

// The spool folder a queue's device URI names: "quirevo-spool:/var/spool/orbelprint" or
// "quirevo-spool:///var/spool/orbelprint" (percent-encoded), the default folder for a bare
// "quirevo-spool:". nullopt for another scheme, a host, or a path that is not absolute.
std::optional<QString> spoolFolderFromUri(const QString& uri);

} // namespace quirevo::spool
