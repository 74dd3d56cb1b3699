#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

namespace quirevo {

struct InitUploads {
    QString token;
    QString toString() const; // the token masked
};

struct RefreshUploads {
    QString toString() const;
};

// A document to send. `data` stays the caller's implicitly shared array all the way to the socket.
struct UploadFile {
    QByteArray data;
    std::optional<QString> filename{};
    std::optional<bool> color{};
    std::optional<bool> a3{};
    std::optional<int> duplex{};
    std::optional<int> copies{};
    // The upload's own number: its task's `localId`, and the `uploadId` of the state that ends it.
    int localId = 0;
    // {data: <bytes>, color, a3, duplex, copies, filename}
    QString toString() const;
};

// The job options an upload may carry; absent ones are not sent.
struct UploadOptions {
    std::optional<bool> a3{};
    std::optional<bool> color{};
    std::optional<int> copies{};
    std::optional<int> duplex{};
};

using UploadEvent = std::variant<InitUploads, RefreshUploads, UploadFile>;

QString toString(const UploadEvent& event);

} // namespace quirevo
