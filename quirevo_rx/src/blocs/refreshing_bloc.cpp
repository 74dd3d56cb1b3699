/*
 * Drives polling from a single timer, which is started by the forced flag or by a list of uploads
 * that is not empty. The public methods only add events; handle() keeps the flag and the list and
 * starts or cancels the timer. Each tick comes back as a Trigger event, which publishes a
 * refreshing state.
 */
#include "refreshing_bloc.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

RefreshingState::Ptr RefreshingState::idle() {
    auto s = std::make_shared<RefreshingState>();
    s->isIdle = true;
    return s;
}

RefreshingState::Ptr RefreshingState::refreshing(bool refreshJobs) {
    auto s = std::make_shared<RefreshingState>();
    s->isRefreshing = true;
    s->refreshJobs = refreshJobs;
    s->refreshUploads = true;
    return s;
}

QString RefreshingState::toString() const {
    return u"[RefreshingState "_s + TextMap().flag(u"isIdle", isIdle).flag(u"isRefreshing", isRefreshing).toString() +
           u']';
}

QString ForceRefreshing::toString() const {
    return u"[ForceRefreshing]"_s;
}
QString UnforceRefreshing::toString() const {
    return u"[UnforceRefreshing]"_s;
}
QString Trigger::toString() const {
    return u"[Trigger]"_s;
}

QString PutUploads::toString() const {
    return u"[PutUploads uploads:"_s + listTextOf(uploads) + u']';
}

RefreshingBloc::RefreshingBloc(Clock& clock)
    : LogicUnit(u"RefreshingBloc"_s, RefreshingState::idle(), {.event = UnitLog::Event::Prefixed})
    , m_clock(clock) {}

void RefreshingBloc::onEnableForce() {
    add(ForceRefreshing{});
}
void RefreshingBloc::onDisableForce() {
    add(UnforceRefreshing{});
}
void RefreshingBloc::onAddUploads(QList<DispatcherTask> uploads) {
    add(PutUploads{std::move(uploads)});
}

void RefreshingBloc::onClose() {
    // The timer's callback captures this object, so the timer goes before the base class closes
    // the unit.
    cancelTimer();
    LogicUnit::onClose();
}

void RefreshingBloc::startTimer(const QString& startMessage) {
    // Forcing and uploads share this timer. A second start must leave it alone: replacing it would
    // begin the period anew, and frequent upload lists could keep putting off the tick.
    if (m_timer) {
        log().finer(u"timer already running"_s);
        return;
    }
    log().finer(startMessage);
    m_timer = std::make_unique<PeriodicTimer>(m_clock, kPeriod, [this] { add(Trigger{}); });
}

void RefreshingBloc::cancelTimer() {
    m_timer.reset();
}

QCoro::Task<> RefreshingBloc::handle(RefreshingEvent event) {
    if (std::holds_alternative<ForceRefreshing>(event)) {
        m_forced = true;
        startTimer(u"starting locked timer"_s);
    } else if (std::holds_alternative<UnforceRefreshing>(event)) {
        m_forced = false;
        log().finer(u"cancelling locked timer"_s);
        cancelTimer();
        publish(RefreshingState::idle());
    } else if (auto* put = std::get_if<PutUploads>(&event)) {
        // The check spares building the text of the whole list when it would not be logged. This
        // has to come before the list is moved out of the event.
        if (log().isLoggable(LogLevel::Finer)) {
            log().finer(QString::number(put->uploads.size()) + u' ' + listTextOf(put->uploads));
        }
        m_uploads = std::move(put->uploads);
        // While forced, the new list is only stored: an empty one must not stop the timer that
        // forcing started.
        if (!m_forced && !m_uploads.isEmpty()) {
            startTimer(u"starting timer"_s);
        } else if (!m_forced) {
            log().finer(u"cancelling timer"_s);
            cancelTimer();
            publish(RefreshingState::idle());
        }
    } else {
        // With an empty list while forced, the argument is false || true, so jobs are refreshed
        // although no upload is waiting.
        publish(RefreshingState::refreshing(!m_uploads.isEmpty() || m_forced));
    }
    co_return;
}

} // namespace quirevo
