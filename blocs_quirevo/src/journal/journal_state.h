#pragma once

#include "common/common_state.h"
#include "models/journal_result.h"

namespace quirevo {

// No busy state: the journal stays on screen while it refreshes.
class JournalState final : public StandardStates<JournalState, JournalResult> {
public:
    QString toString() const override;
};

} // namespace quirevo
