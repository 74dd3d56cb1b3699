#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

#include "models/backend.h"

class QNetworkReply;

namespace quirevo {

class Clock;

// One exchange with the service, from the request sent to the answer read: it owns its reply,
// takes the answer's body over as it arrives, keeps the reason when it ends the exchange itself
// (an answer too large, no complete answer in time) and the deadline for that.
class ServiceExchange final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceExchange)

public:
    struct Limits {
        qint64 maxAnswerBytes = 0;
        // The whole exchange ends after this; while a body goes out it counts from the last
        // piece sent. 0 waits for ever.
        std::chrono::milliseconds exchangeLimit{0};
        Clock* clock = nullptr;
    };

    // Takes `reply` over; `progress` (may be empty) hears how far the request's body has gone.
    ServiceExchange(QNetworkReply* reply, ApiRequest::UploadProgress progress, Limits limits);
    ~ServiceExchange() override;

    // Waits for the exchange to end.
    QCoro::Task<> finished();
    // After finished(): the answer, or NetworkError.
    ApiResponse answer();
    // After finished(): whether it ended for want of an answer in time.
    bool timedOut() const;

private:
    void stop(QString why);
    void checkAnnounced();
    void takeOver();
    void startDeadline();

    struct ReplyDeleter {
        void operator()(QNetworkReply* reply) const;
    };
    std::unique_ptr<QNetworkReply, ReplyDeleter> m_reply;
    Limits m_limits;
    QByteArray m_body;
    QString m_stopped;          // why the exchange was ended here; empty while the client runs it
    bool m_clockBehind = false; // the certificate is not valid yet by this machine's clock
    int m_deadline = 0;         // the deadline that counts; earlier ones are void
};

} // namespace quirevo
