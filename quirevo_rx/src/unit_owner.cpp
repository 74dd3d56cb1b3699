#include "unit_owner.h"

namespace quirevo {

UnitOwner::UnitOwner(Backend& backend, Clock& clock)
    : m_backend(backend)
    , m_clock(clock) {}

UnitOwner::~UnitOwner() {
    m_serviceUnits.clear();
    while (!m_units.empty()) {
        m_units.pop_back();
    }
}

} // namespace quirevo
