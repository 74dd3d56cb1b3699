#pragma once

#include "common/common_state.h"
#include "models/print_queue_result.h"

namespace quirevo {

// No busy state; `locked` while the printer is reserved for the user.
class PrintQueueState final : public StandardStates<PrintQueueState, PrintQueueResult> {
public:
    bool isLocked = false;

    static Ptr locked();

    // {value, error, isInit, isBusy, isException}
    QString toString() const override;
};

} // namespace quirevo
