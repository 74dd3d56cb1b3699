#pragma once

#include <QByteArray>

#include "common/common_state.h"

namespace quirevo {

// The value is the finished PDF document. Only init, busy and result are published by the
// unit's own handler.
class PdfCreationState final : public StandardStates<PdfCreationState, QByteArray> {
public:
    QString toString() const override;
};

} // namespace quirevo
