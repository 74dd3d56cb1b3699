#pragma once

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <concepts>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

#include "error_reporting.h"
#include "exceptions/api_exception.h"
#include "logger.h"

namespace quirevo {

// The lines that the base writes for a unit's events and transitions.
struct UnitLog {
    enum class Event {
        None,
        Text,           // the event's text form
        Prefixed,       // "Event: " and the event's text form, when the event is handled
        PrefixedQueued, // the same, when the event is queued
    };
    enum class Transition {
        None,
        State,         // "State: " and the next state
        FromTo,        // "Transition from <current> to <next>"
        To,            // "Transition to <next>"
        EventAndState, // "Received event: <event>", a line break, "Next state: <next>"
    };
    Event event = Event::None;
    LogLevel eventLevel = LogLevel::Fine;
    Transition transition = Transition::None;
    LogLevel transitionLevel = LogLevel::Fine;
};

namespace detail {

template <typename>
inline constexpr bool isVariant = false;
template <typename... Ts>
inline constexpr bool isVariant<std::variant<Ts...>> = true;

// The text form of an event or a state in the log lines.
template <typename T>
QString textOf(const T& value) {
    if constexpr (std::is_convertible_v<const T&, QString>) {
        return value;
    } else if constexpr (requires { value->toString(); }) {
        return value->toString();
    } else if constexpr (requires { value.toString(); }) {
        return value.toString();
    } else if constexpr (isVariant<T>) {
        return std::visit([](const auto& alternative) { return textOf(alternative); }, value);
    } else if constexpr (requires { toString(value); }) {
        return toString(value);
    } else {
        return QString(); // a record without a text form writes no lines anyway
    }
}

} // namespace detail

// The untyped part of every logic unit: lifetime, closing and the logger. A handler may run on
// after the owner lets go, so a unit ends only through dispose(): units keep their destructors
// private and are made with makeUnit().
class LogicUnitBase : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogicUnitBase)

public:
    // Thrown at a handler that publishes, or calls the service, after closing; ends its sequence
    // without a trace.
    struct Closed {};

    bool isClosed() const { return m_closed; }

    // Nothing is queued or running, no call it started is open and every state has reached
    // the listeners.
    bool isIdle() const { return m_activities == 0 && m_posted == 0; }

    // Refuses new events, drops the queued ones and releases the listeners at once. A handler
    // that is still running ends at its next publication; calls it already sent still complete.
    void close();

    // Closes the unit and deletes it once none of its handlers or calls is left running.
    void dispose();

    // Keeps the unit alive while a coroutine of it is suspended; see dispose().
    class Activity {
    public:
        explicit Activity(LogicUnitBase* unit);
        Activity(Activity&& other) noexcept;
        Activity(const Activity&) = delete;
        Activity& operator=(const Activity&) = delete;
        Activity& operator=(Activity&&) = delete;
        ~Activity();

    private:
        LogicUnitBase* m_unit;
    };

protected:
    explicit LogicUnitBase(const QString& loggerName);
    ~LogicUnitBase() override;

    Activity keepAlive() { return Activity(this); }

    // A call posted to the event loop (a run of the queue, a delivery) and not yet started. It
    // holds no Activity: Qt drops it with the unit, or at exit, and must not touch the unit then.
    void posted() { ++m_posted; }
    void postedStarts() { --m_posted; }

    const Logger& log() const { return m_log; }
    // Logs "<Class> started" at `level`, as every unit of the logic package does once created.
    void logStarted(LogLevel level) const;

    virtual void onClose() = 0;

    static QString describe(const std::exception_ptr& error);
    // The exception state's error for a failure that left the unit busy: status 0.
    static ApiException failureAsAnswer(const std::exception_ptr& error);
    static QString currentStackTrace();

private:
    Logger m_log;
    int m_activities = 0;
    int m_posted = 0;
    bool m_closed = false;
    bool m_disposeRequested = false;
};

// States with a busy flag and an exception state: a unit left busy by an unexpected error
// goes back to a usable state (see LogicUnit::handleFailure).
template <typename S>
concept BusyRecoverable = requires(const S& s, ApiException e) {
    { s->isBusy } -> std::convertible_to<bool>;
    { std::remove_cvref_t<decltype(*s)>::exception(e) } -> std::convertible_to<S>;
};

// An event-driven state machine. Events queue up and are handled one at a time by the
// coroutine handle(); it publishes states, which listeners receive asynchronously and in order.
// State is either a shared, immutable record (equal only to itself) or a value (equal by value).
template <typename Event, typename State>
class LogicUnit : public LogicUnitBase {
public:
    using Listener = std::function<void(const State&)>;

    const State& state() const { return m_state; }

    // Whether the user's own events are done: what runs or waits only fetches again.
    bool onlyRefreshesLeft() const {
        return (!m_currentEvent || isRefresh(*m_currentEvent)) &&
               std::all_of(m_queue.begin(), m_queue.end(), [this](const Event& e) { return isRefresh(e); });
    }

    // Every state published from now on goes to `listener` for as long as `context` lives.
    // The current state is not delivered; read state() first.
    int listen(QObject* context, Listener listener) {
        if (isClosed() || !context) {
            return 0;
        }
        std::erase_if(m_listeners, [](const Entry& e) { return e.context.isNull(); });
        m_listeners.push_back(Entry{++m_lastListenerId, QPointer<QObject>(context), std::move(listener)});
        return m_lastListenerId;
    }

    void unlisten(int id) {
        std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; });
    }

    // Starts over as at creation, for a new login: the queued events go, a handler still waiting
    // for an answer publishes nothing more, and the initial state is published at once, so that
    // no state of the login before reaches a listener afterwards. Calls already sent still end.
    void startOver() {
        if (isClosed()) {
            return;
        }
        m_queue.clear();
        ++m_generation;
        onStartOver();
        if (m_published && !(m_state == m_initial)) {
            setState(m_initial);
        }
    }

protected:
    LogicUnit(const QString& loggerName, State initial, UnitLog lines = {})
        : LogicUnitBase(loggerName)
        , m_state(initial)
        , m_initial(std::move(initial))
        , m_lines(lines) {}

    // Queues an event; handling starts later on the event loop, never inside this call.
    void add(Event event) {
        if (isClosed()) {
            return;
        }
        try {
            logEvent(event, true);
            onEvent(event);
        } catch (...) {
            onError(describe(std::current_exception()), currentStackTrace());
            return;
        }
        enqueue(std::move(event));
        if (!m_running && !m_scheduled) {
            m_scheduled = true;
            posted();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    postedStarts();
                    m_scheduled = false;
                    runQueue();
                },
                Qt::QueuedConnection);
        }
    }

    // The unit's own work for one event; publishes zero or more states.
    virtual QCoro::Task<> handle(Event event) = 0;

    // Publishes a state from within handle().
    void publish(State next) {
        // A handler of the time before startOver() ends here.
        if (isClosed() || (m_running && m_handlerGeneration != m_generation)) {
            throw Closed{};
        }
        if (m_published && next == m_state) {
            return;
        }
        try {
            if (m_currentEvent) {
                logTransition(m_state, *m_currentEvent, next);
                onTransition(m_state, *m_currentEvent, next);
            }
        } catch (...) {
            onError(describe(std::current_exception()), currentStackTrace());
            return;
        }
        if (isClosed() || (m_published && next == m_state)) {
            return;
        }
        setState(std::move(next));
    }

    // Units that own timers stop them here and then call this.
    void onClose() override {
        m_queue.clear();
        m_listeners.clear();
    }

    virtual void onEvent(const Event& /*event*/) {}
    // Called by startOver(), and again when a handler that it cut off has ended: a unit forgets
    // here what its accessors would still show of the time before.
    virtual void onStartOver() {}
    // An event that only fetches again. One of them waiting is enough: another one is merged into
    // it. The user's own events go before them, so that a slow line's polls cannot hold up an edit.
    virtual bool isRefresh(const Event& /*event*/) const { return false; }
    // Called after the transition line is written.
    virtual void onTransition(const State& /*current*/, const Event& /*event*/, const State& /*next*/) {}
    virtual void onError(const QString& /*error*/, const QString& /*stackTrace*/) {}

    // The event as its log line shows it.
    virtual QString eventText(const Event& event) const { return detail::textOf(event); }

    // An error that nothing in the unit handles: to the error hook, then to the program's handler.
    void reportUnhandled(const std::exception_ptr& error) {
        const QString what = describe(error);
        const QString trace = currentStackTrace();
        onError(what, trace);
        reportUncaughtError(log().name(), what, trace);
    }

private:
    struct Entry {
        int id = 0;
        QPointer<QObject> context;
        Listener listener;
    };

    void enqueue(Event event) {
        const auto firstRefresh =
            std::find_if(m_queue.begin(), m_queue.end(), [this](const Event& e) { return isRefresh(e); });
        if (!isRefresh(event)) {
            m_queue.insert(firstRefresh, std::move(event));
        } else if (firstRefresh == m_queue.end()) {
            m_queue.push_back(std::move(event));
        }
    }

    void setState(State next) {
        m_state = next;
        m_published = true;
        posted();
        QMetaObject::invokeMethod(
            this,
            [this, next = std::move(next), upTo = m_lastListenerId] {
                postedStarts();
                deliver(next, upTo);
            },
            Qt::QueuedConnection);
    }

    void runQueue() {
        if (!m_running) {
            drain(); // runs on by itself; keepAlive() holds the unit
        }
    }

    QCoro::Task<> drain() {
        auto alive = keepAlive();
        m_running = true;
        while (!isClosed() && !m_queue.empty()) {
            m_currentEvent = std::move(m_queue.front());
            m_queue.pop_front();
            m_handlerGeneration = m_generation;
            try {
                logEvent(*m_currentEvent, false);
                co_await handle(*m_currentEvent);
            } catch (const Closed&) {
            } catch (...) {
                handleFailure(std::current_exception());
            }
            m_currentEvent.reset();
            // What a handler cut off by startOver() changed after its answer came is not kept.
            if (m_handlerGeneration != m_generation && !isClosed()) {
                onStartOver();
            }
        }
        m_running = false;
    }

    // Anything but ApiException ends the event and goes to the unit's error hook only: offline,
    // a poll every second would otherwise file a crash report every second. A unit that this
    // leaves busy publishes an exception with status 0 ("no answer"), so that no screen waits for ever.
    void handleFailure(const std::exception_ptr& error) {
        onError(describe(error), currentStackTrace());
        if constexpr (BusyRecoverable<State>) {
            if (!isClosed() && m_state->isBusy) {
                try {
                    publish(std::remove_cvref_t<decltype(*m_state)>::exception(failureAsAnswer(error)));
                } catch (const Closed&) {
                }
            }
        }
    }

    void logEvent(const Event& event, bool queued) const {
        if (m_lines.event == UnitLog::Event::None || queued != (m_lines.event == UnitLog::Event::PrefixedQueued) ||
            !log().isLoggable(m_lines.eventLevel)) {
            return;
        }
        if (m_lines.event == UnitLog::Event::Text) {
            log().log(m_lines.eventLevel, eventText(event));
        } else {
            log().log(m_lines.eventLevel, QStringLiteral("Event: ") + eventText(event));
        }
    }

    void logTransition(const State& current, const Event& event, const State& next) const {
        if (m_lines.transition == UnitLog::Transition::None || !log().isLoggable(m_lines.transitionLevel)) {
            return;
        }
        QString line;
        switch (m_lines.transition) {
        case UnitLog::Transition::State:
            line = QStringLiteral("State: ") + detail::textOf(next);
            break;
        case UnitLog::Transition::FromTo:
            line = QStringLiteral("Transition from ") + detail::textOf(current) + QStringLiteral(" to ") +
                   detail::textOf(next);
            break;
        case UnitLog::Transition::To:
            line = QStringLiteral("Transition to ") + detail::textOf(next);
            break;
        case UnitLog::Transition::EventAndState:
            line = QStringLiteral("Received event: ") + eventText(event) + QStringLiteral("\nNext state: ") +
                   detail::textOf(next);
            break;
        case UnitLog::Transition::None:
            return;
        }
        log().log(m_lines.transitionLevel, line);
    }

    void deliver(const State& state, int upToListener) {
        auto alive = keepAlive();
        const std::vector<Entry> snapshot = m_listeners;
        for (const Entry& entry : snapshot) {
            if (isClosed()) {
                return;
            }
            const bool stillListening =
                std::any_of(m_listeners.begin(), m_listeners.end(), [&](const Entry& e) { return e.id == entry.id; });
            if (entry.id <= upToListener && stillListening && entry.context) {
                entry.listener(state);
            }
        }
    }

    State m_state;
    State m_initial;
    UnitLog m_lines;
    bool m_published = false;
    bool m_running = false;
    bool m_scheduled = false;
    std::deque<Event> m_queue;
    std::optional<Event> m_currentEvent;
    std::vector<Entry> m_listeners;
    int m_lastListenerId = 0;
    quint64 m_generation = 0;        // counts the times the unit started over
    quint64 m_handlerGeneration = 0; // of the handler running now
};

// Owns a unit; letting go closes it and deletes it once it is idle.
struct UnitDisposer {
    void operator()(LogicUnitBase* unit) const {
        if (unit) {
            unit->dispose();
        }
    }
};
template <typename T>
using UnitPtr = std::unique_ptr<T, UnitDisposer>;

template <typename T, typename... Args>
UnitPtr<T> makeUnit(Args&&... args) {
    static_assert(!std::is_destructible_v<T>, "a unit ends through dispose(): keep its destructor non-public");
    return UnitPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace quirevo
