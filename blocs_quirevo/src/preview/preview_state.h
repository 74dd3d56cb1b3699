#pragma once

#include "common/common_state.h"
#include "preview_set.h"

namespace quirevo {

// The value is the unit's list of preview sets itself, not a copy. A new set comes in a new list;
// a published one stays as it was. There is no busy state.
class PreviewState final : public StandardStates<PreviewState, PreviewSetList> {
public:
    // {previewSets, error, isInit, isBusy, isResult, isException}
    QString toString() const override;
};

} // namespace quirevo
