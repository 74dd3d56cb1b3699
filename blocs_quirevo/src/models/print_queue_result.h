#pragma once

#include <optional>

#include "print_queue_task.h"

namespace quirevo {

// A printer's queue: empty lists once a printer is chosen, absent lists after a release.
struct PrintQueueResult {
    std::optional<PrintQueueTaskList> incoming;
    std::optional<PrintQueueTaskList> processing;

    // {incoming: […], processing: […]}
    QString toString() const;
};

} // namespace quirevo
