/*
 * Splits work over threads that meet at a shared barrier between steps. A failing part sets a flag
 * and leaves the barrier, so the others wake in sync(), unwind and end rather than wait forever.
 */
#include "pdf_parts.h"

#include <QThread>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace quirevo::pdf {

namespace {

// Unwinds a part whose work became pointless; runOne() swallows it, so only real errors are
// recorded.
struct Abandoned {};

} // namespace

int partCount(qsizetype work, qsizetype minimumWork) {
    // 120 units with a minimum of 50 make 2 parts, given two processors.
    const qsizetype bySize = minimumWork > 0 ? work / minimumWork : work;
    return static_cast<int>(std::clamp<qsizetype>(std::min<qsizetype>(bySize, QThread::idealThreadCount()), 1, 64));
}

PartSync::PartSync(int parts)
    : m_barrier(parts) {}

void PartSync::sync() {
    m_barrier.arrive_and_wait();
    if (m_failed.load()) {
        throw Abandoned{};
    }
}

void runParts(int parts, const std::function<void(int, PartSync&)>& part) {
    if (parts <= 1) {
        PartSync alone(1);
        part(0, alone);
        return;
    }
    PartSync sync(parts);
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    const auto runOne = [&](int index) {
        try {
            part(index, sync);
        } catch (const Abandoned&) {
        } catch (...) {
            errors[static_cast<size_t>(index)] = std::current_exception();
            // Must precede the drop below, which may release waiting parts that then read the
            // flag.
            sync.m_failed = true;
        }
        // Whoever still waits for this part goes on without it.
        sync.m_barrier.arrive_and_drop();
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (int index = 1; index < parts; ++index) {
        threads.emplace_back(QThread::create(runOne, index))->start();
    }
    runOne(0);
    for (const auto& thread : threads) {
        thread->wait();
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

} // namespace quirevo::pdf
