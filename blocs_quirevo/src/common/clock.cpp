#include "clock.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace quirevo {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override { co_await QCoro::sleepFor(duration); }
    void callAfter(std::chrono::milliseconds duration, QObject* context, std::function<void()> action) override {
        // A timer of the context's own: QTimer::singleShot keeps its timer until it fires, even
        // when the context has long gone (every exchange's ten-minute limit, say).
        auto* timer = new QTimer(context);
        timer->setSingleShot(true);
        timer->setTimerType(duration >= std::chrono::seconds(2) ? Qt::CoarseTimer : Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
            timer->deleteLater();
            action();
        });
        timer->start(duration);
    }
};

} // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

} // namespace quirevo
