#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "common/logic_unit.h"

namespace quirevo {

class Backend;
class Clock;

// Makes the session's units from what their constructors take (the service and the clock, the
// service, or nothing), holds them and closes them when it goes, the last made first. The units
// that start with a login's token are those that talk to the service.
class UnitOwner {
public:
    // What the session does with a unit that talks to the service, whatever its type.
    struct ServiceUnit {
        const LogicUnitBase* unit;
        // Starts over for the login with `token`.
        std::function<void(const QString& token)> start;
        // Calls `refused` with the status of every refusal the unit publishes, while `context` lives.
        std::function<void(QObject* context, std::function<void(int status)> refused)> watch;
    };

    UnitOwner(Backend& backend, Clock& clock);
    ~UnitOwner();
    UnitOwner(const UnitOwner&) = delete;
    UnitOwner& operator=(const UnitOwner&) = delete;

    template <class Unit>
    Unit& make();

    // In the order they were made.
    const std::vector<ServiceUnit>& serviceUnits() const { return m_serviceUnits; }

private:
    Backend& m_backend;
    Clock& m_clock;
    std::vector<UnitPtr<LogicUnitBase>> m_units;
    std::vector<ServiceUnit> m_serviceUnits;
};

template <class Unit>
Unit& UnitOwner::make() {
    UnitPtr<Unit> unit;
    if constexpr (requires(Backend & backend, Clock & clock) { new Unit(backend, clock); }) {
        unit = makeUnit<Unit>(m_backend, m_clock);
    } else if constexpr (requires(Backend & backend) { new Unit(backend); }) {
        unit = makeUnit<Unit>(m_backend);
    } else {
        unit = makeUnit<Unit>();
    }
    Unit& made = *unit;
    if constexpr (requires(const QString& token) { made.onStart(token); }) {
        auto start = [&made](const QString& token) {
            made.startOver();
            made.onStart(token);
        };
        auto watch = [&made](QObject* context, std::function<void(int status)> refused) {
            made.listen(context, [refused = std::move(refused)](const auto& state) {
                if (state && state->isException && state->error) {
                    refused(state->error->statusCode());
                }
            });
        };
        m_serviceUnits.push_back(ServiceUnit{&made, std::move(start), std::move(watch)});
    }
    m_units.push_back(std::move(unit));
    return made;
}

} // namespace quirevo
