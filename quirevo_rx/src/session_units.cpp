// SessionUnits (app_scope.h): a unit added to its list needs its header here, so that it can be made.
#include "app_scope.h"
#include "auth/auth_bloc.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "pdf_download/pdf_bloc.h"
#include "preview/preview_bloc.h"
#include "print_queue/print_queue_bloc.h"
#include "tokens/tokens_bloc.h"
#include "unit_owner.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"

namespace quirevo {

SessionUnits::SessionUnits(UnitOwner& owner, Backend& web)
    : m_owner(&owner)
    , webHost(web) {}

template <class Unit>
Unit& SessionUnits::made() {
    return m_owner->make<Unit>();
}

std::vector<const LogicUnitBase*> SessionUnits::serviceUnits() const {
    std::vector<const LogicUnitBase*> units;
    for (const UnitOwner::ServiceUnit& unit : m_owner->serviceUnits()) {
        units.push_back(unit.unit);
    }
    return units;
}

} // namespace quirevo
