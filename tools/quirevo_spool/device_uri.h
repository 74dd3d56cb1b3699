#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace quirevo::spool {

inline constexpr auto kScheme = "quirevo-spool";
inline constexpr auto kDefaultFolder = "/var/spool/orbelprint";
inline constexpr qint64 kMiB = 1024 * 1024;
// The print service takes no larger upload.
inline constexpr qint64 kDefaultMaxDocumentSize = 64 * kMiB;

// What a queue's device URI says: where its jobs go and how large a document may be.
struct DeviceAddress {
    QString folder;
    qint64 maxDocumentSize = kDefaultMaxDocumentSize;

    friend bool operator==(const DeviceAddress&, const DeviceAddress&) = default;
};

// "quirevo-spool:/var/spool/orbelprint" or "quirevo-spool:///var/spool/orbelprint" (percent-encoded),
// the default folder for a bare "quirevo-spool:", and "?max-mib=N" for a limit other than 64 MiB.
// nullopt for another scheme, a host, a path that is not absolute or any other query.
std::optional<DeviceAddress> parseDeviceUri(const QString& uri);

} // namespace quirevo::spool
