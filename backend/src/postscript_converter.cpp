/*
 * Turns PostScript into PDF by spawning Ghostscript with its standard streams on /dev/null and
 * polling until it exits or is killed at the time limit.
 */
#include "postscript_converter.h"

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace quirevo::backend {

PostScriptConverter::PostScriptConverter(std::chrono::seconds timeLimit)
    : m_timeLimit(timeLimit) {}

bool PostScriptConverter::convert(const std::filesystem::path& input, const std::filesystem::path& output) const {
    // No shell: every argument is one argv entry, and -dSAFER keeps the program away from files.
    std::vector<std::string> args = {
        "gs", "-dSAFER",     "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pdfwrite", "-sOutputFile=" + output.string(),
        "-f", input.string()};
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn;
    // the list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The service blocks SIGINT/SIGTERM for its own signal thread; the child gets the default mask.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "gs", &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // A program that cannot be started may show up here or as exit status 127, which the last
    // check turns into false.
    if (rc != 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + m_timeLimit;
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child is still running, and the loop sleeps 20
        // ms before asking again.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (done < 0) {
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay behind as a zombie.
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal has no exit status, so WIFEXITED is tested first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(output);
}

} // namespace quirevo::backend
