#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

#include "upload/upload_events.h"

namespace quirevo {

class UploadBloc;

// How one upload ended.
struct UploadEnd {
    // Not sent: the login ended and another began before it went.
    static constexpr int kLoginEnded = -1;

    bool accepted = false;
    int status = 0; // of a refusal; 0 when the exchange itself failed
};

// Sends documents through the uploads unit and tells each sender how its upload ended.
class UploadTracker final : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const UploadEnd&)>;

    explicit UploadTracker(UploadBloc& uploads, QObject* parent = nullptr);

    // `done` learns whether the service accepted the document; it is not called once `context` is gone.
    void upload(QByteArray data, std::optional<QString> filename, UploadOptions options, QObject* context, Done done);

private:
    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };

    UploadBloc& m_uploads;
    QHash<int, Waiter> m_waiting;
};

} // namespace quirevo
