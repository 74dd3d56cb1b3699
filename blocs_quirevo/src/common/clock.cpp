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
        QTimer::singleShot(duration, context, std::move(action));
    }
};

} // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

} // namespace quirevo
