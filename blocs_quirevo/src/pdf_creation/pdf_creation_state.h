#pragma once

#include <QByteArray>

#include "common/common_state.h"

namespace quirevo {

// The value is the finished PDF document. Per request the unit publishes busy, then either the
// result or an exception, each carrying the request's id, so that callers who sent several
// requests know which one ended and how.
class PdfCreationState final : public StandardStates<PdfCreationState, QByteArray> {
public:
    quint64 requestId = 0; // 0 in the initial state

    QString toString() const override;
};

} // namespace quirevo
