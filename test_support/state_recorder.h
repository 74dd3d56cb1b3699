#pragma once

#include <QObject>
#include <QStringList>
#include <QTest>
#include <functional>
#include <vector>

namespace quirevo::test {

// Listens to a unit and keeps every state it publishes, and optionally a label taken at delivery
// time (the unit may change its shared list later).
template <typename Unit>
class StateRecorder {
public:
    using Ptr = std::remove_cvref_t<decltype(std::declval<Unit&>().state())>;

    // Without `label`, only `states` is kept.
    explicit StateRecorder(Unit& unit, std::function<QString(const Ptr&)> label = {}) {
        unit.listen(&m_context, [this, label = std::move(label)](const Ptr& s) {
            states.push_back(s);
            if (label) {
                seen.append(label(s));
            }
        });
    }

    // Waits until `count` states have arrived, and a little longer so that extra ones show up.
    bool waitFor(std::size_t count) {
        const bool ok = QTest::qWaitFor([&] { return states.size() >= count; }, 3000);
        QTest::qWait(10);
        return ok;
    }

    void clear() {
        states.clear();
        seen.clear();
    }

    std::vector<Ptr> states;
    QStringList seen;

private:
    QObject m_context;
};

} // namespace quirevo::test
