#pragma once

#include <QString>
#include <optional>

namespace quirevo {

class ApiException;

// What the job lists tell the user when the service did not answer; none for another failure.
// A print whose answer was lost may have been booked all the same, so printing again is not the advice.
std::optional<QString> noAnswerMessage(const ApiException& error);

} // namespace quirevo
