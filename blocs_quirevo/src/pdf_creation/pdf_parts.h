#pragma once

#include <QtGlobal>
#include <atomic>
#include <barrier>
#include <functional>

namespace quirevo::pdf {

// How many parts a document of `work` units is made in at the same time: one per processor, but
// each with at least `minimumWork` units, since a second thread and the joining cost more than a
// small part saves.
int partCount(qsizetype work, qsizetype minimumWork);

// Lets parts that run at the same time wait for each other between their steps.
class PartSync {
public:
    explicit PartSync(int parts);
    PartSync(const PartSync&) = delete;
    PartSync& operator=(const PartSync&) = delete;

    // Waits until every part got here. Throws when another part failed meanwhile: its error is
    // the one that counts.
    void sync();

private:
    friend void runParts(int parts, const std::function<void(int, PartSync&)>& part);

    std::barrier<> m_barrier;
    std::atomic<bool> m_failed = false;
};

// Runs part(index, sync) for every index below `parts`, each on a thread of its own (part 0 on
// the calling one), and returns when all have ended; rethrows the error of the lowest part that
// failed.
void runParts(int parts, const std::function<void(int, PartSync&)>& part);

} // namespace quirevo::pdf
