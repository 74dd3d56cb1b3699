/*
 * Keeps the process-wide error reporter and passes uncaught errors to it; until one is set, they
 * are dropped.
 */
#include "error_reporting.h"

namespace quirevo {

namespace {
// Created on first use, so it is ready even during static initialisation.
ErrorReporter& reporter() {
    static ErrorReporter instance;
    return instance;
}
} // namespace

void setErrorReporter(ErrorReporter r) {
    reporter() = std::move(r);
}

void reportUncaughtError(const QString& source, const QString& error, const QString& stackTrace) {
    // Calling an empty std::function would throw.
    if (reporter()) {
        reporter()(source, error, stackTrace);
    }
}

} // namespace quirevo
