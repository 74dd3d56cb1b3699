#pragma once

#include <QObject>
#include <QStringList>
#include <QTest>
#include <functional>
#include <vector>

namespace quirevo::test {

// Listens to a unit and keeps every state it publishes, and optionally a label of each taken at
// delivery.
template <typename Unit>
class StateRecorder {
public:
    using Ptr = std::remove_cvref_t<decltype(std::declval<Unit&>().state())>;

    // Without `label`, only `states` is kept.
    explicit StateRecorder(Unit& unit, std::function<QString(const Ptr&)> label = {})
        : m_unit(unit) {
        unit.listen(&m_context, [this, label = std::move(label)](const Ptr& s) {
            states.push_back(s);
            if (label) {
                seen.append(label(s));
            }
        });
    }

    // Waits until `count` states have arrived and the unit is idle, so that a state too many
    // would have arrived as well.
    bool waitFor(std::size_t count) {
        return QTest::qWaitFor([&] { return states.size() >= count && m_unit.isIdle(); }, 3000);
    }

    // Waits for `count` states only, for a unit that still waits for an answer the test holds.
    bool waitForAtLeast(std::size_t count) {
        return QTest::qWaitFor([&] { return states.size() >= count; }, 3000);
    }

    void clear() {
        states.clear();
        seen.clear();
    }

    std::vector<Ptr> states;
    QStringList seen;

private:
    const Unit& m_unit;
    QObject m_context;
};

} // namespace quirevo::test
