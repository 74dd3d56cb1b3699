// Preloaded into a program by benchmarks/startup/run.sh: at the program's first request to map a
// window, appends the CPU time it has used so far (all threads, and the calling thread) to the
// file named by MAP_PROBE_OUT, in milliseconds. Unlike the time to the window, CPU time hardly
// depends on what else the machine is doing.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>

namespace {

// The layout of xcb_void_cookie_t, so that the probe needs no X headers.
struct VoidCookie {
    unsigned int sequence;
};

using MapWindow = VoidCookie (*)(void*, std::uint32_t);

double milliseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::atomic<bool> g_reported{false};

} // namespace

extern "C" VoidCookie xcb_map_window(void* connection, std::uint32_t window) {
    if (!g_reported.exchange(true)) {
        const double process = milliseconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread = milliseconds(CLOCK_THREAD_CPUTIME_ID);
        if (const char* path = std::getenv("MAP_PROBE_OUT")) {
            if (FILE* out = std::fopen(path, "a")) {
                std::fprintf(out, "%.1f %.1f\n", process, thread);
                std::fclose(out);
            }
        }
    }
    static const auto next = reinterpret_cast<MapWindow>(dlsym(RTLD_NEXT, "xcb_map_window"));
    return next(connection, window);
}
