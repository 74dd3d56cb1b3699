#pragma once

#include <QString>
#include <optional>
#include <variant>

namespace quirevo {

struct InitPrintQueue {
    QString token;
    QString toString() const; // the token masked
};

struct SetDeviceId {
    QString deviceId;
    QString toString() const;
};

// Reserves the printer last set.
struct LockQueue {
    std::optional<QString> queueUid; // never given
    QString toString() const;
};

// Releases the printer last set.
struct CancelJob {
    std::optional<QString> uid; // never given
    QString toString() const;
};

using PrintQueueEvent = std::variant<InitPrintQueue, SetDeviceId, LockQueue, CancelJob>;

QString toString(const PrintQueueEvent& event);

} // namespace quirevo
