#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

#include "upload/upload_events.h"

namespace quirevo {

class UploadBloc;

// Sends documents through the uploads unit and tells each sender how its upload ended.
class UploadTracker final : public QObject {
    Q_OBJECT

public:
    explicit UploadTracker(UploadBloc& uploads, QObject* parent = nullptr);

    // `done` gets true once the service accepted the document and false when it refused it; it
    // is not called once `context` is gone.
    void upload(QByteArray data, std::optional<QString> filename, UploadOptions options, QObject* context,
                std::function<void(bool accepted)> done);

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(bool)> done;
    };

    UploadBloc& m_uploads;
    QHash<int, Waiter> m_waiting;
};

} // namespace quirevo
