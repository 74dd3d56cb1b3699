#pragma once

#include <functional>

#include "joblist_slidable.h"

namespace quirevo {

struct AppScope;
struct Job;
struct SessionUnits;

// Runs an action of a job row (its swipe pane or context menu) through the session's units;
// `download` is how the list at hand downloads the job's PDF.
void runJobRowAction(const AppScope& app, const SessionUnits& units, const Job& job, SlideAction action,
                     const std::function<void()>& download);

} // namespace quirevo
