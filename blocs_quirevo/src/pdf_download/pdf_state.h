#pragma once

#include "common/common_state.h"
#include "models/pdf_file.h"

namespace quirevo {

// The value is the unit's list of downloads; an empty list (never absent) in init, busy and
// exception.
class PdfState final : public StandardStates<PdfState, PdfFileList> {
public:
    PdfState();

    // {isInit, isBusy, isResult, isException, pdfs, error}
    QString toString() const override;
};

} // namespace quirevo
