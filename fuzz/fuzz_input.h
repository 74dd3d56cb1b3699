#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace quirevo::fuzz {

// Readers write damage lines to standard output; millions of them would only slow the run.
// libFuzzer reports on standard error.
inline void silenceStandardOutput() {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

// A disagreement the sanitizers cannot see: report it and end the run as a crash.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace quirevo::fuzz
