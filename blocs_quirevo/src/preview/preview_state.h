#pragma once

#include "common/common_state.h"
#include "preview_set.h"

namespace quirevo {

// The value is the unit's list of preview sets, shared, never copied. There is no busy state.
class PreviewState final : public StandardStates<PreviewState, PreviewSetList> {
public:
    // {previewSets, error, isInit, isBusy, isResult, isException}
    QString toString() const override;
};

} // namespace quirevo
