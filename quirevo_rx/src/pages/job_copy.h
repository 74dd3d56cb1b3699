#pragma once

#include <QtGlobal>
#include <chrono>

namespace quirevo {

class Clock;
struct SessionUnits;

// The service's dispatcher makes a copy a moment after it is asked for.
inline constexpr std::chrono::seconds kRefreshAfterCopy{1};

// Asks for a copy of the job, then for the job list and upload queue again once the copy can be
// there. The refresh belongs to the session's units, not to the screen that asked: it happens
// even when the user has left that screen meanwhile.
void copyJob(Clock& clock, const SessionUnits& units, qint64 id, bool image);

} // namespace quirevo
