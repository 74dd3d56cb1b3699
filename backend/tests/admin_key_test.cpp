/*
 * Starts the real backend program with its admin key given on the command line, in a file or in
 * the environment, and checks which keys it accepts and which starts it refuses. The fixture makes
 * a temporary folder, the test body fills in file paths, and BackendProcess spawns the program
 * there and waits until it prints its port or ends. Accepted cases then send requests to that
 * port, refused ones look at the exit code and standard error. The folder must outlive the
 * process, which holds because the process is a local of the test body.
 */
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_service.h"

extern char** environ;

namespace quirevo::backend::test {
namespace {

constexpr const char* kKeyVariable = "QUIREVO_BACKEND_ADMIN_KEY";

// The backend is expected beside the running test binary, so the working directory does not
// matter. Reading /proc ties this to Linux.
std::filesystem::path program() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quirevo_backend";
}

// A file that cannot be opened gives an empty string, not an error. Reading to the end instead of
// by size matters for files in /proc, which report a size of 0.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The service's own program in a fresh data folder, stopped with SIGTERM at the end.
class BackendProcess {
public:
    BackendProcess(const std::filesystem::path& dir, std::vector<std::string> options,
                   std::optional<std::string> keyVariable)
        : m_dir(dir) {
        std::vector<std::string> args = {program().string(),      "--port", "0", "--data-dir",
                                         (dir / "data").string(), "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<std::string> env;
        // The test's own environment is passed on without the key variable, so a value set in the
        // developer's shell cannot decide a case. The "=" keeps variables whose names merely begin
        // the same way.
        for (char** entry = environ; *entry; ++entry) {
            if (!std::string(*entry).starts_with(std::string(kKeyVariable) + "=")) {
                env.emplace_back(*entry);
            }
        }
        // An empty string still sets the variable, to nothing; nullopt leaves it out. The None and
        // EmptyEnvironment cases differ in just this.
        if (keyVariable) {
            env.push_back(std::string(kKeyVariable) + "=" + *keyVariable);
        }
        int out[2];
        // O_CLOEXEC keeps both ends from staying open in the child. The copy made as descriptor 1
        // does not inherit the flag and survives the exec.
        if (pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // A file takes standard error, so the child cannot block on a full pipe that nobody
        // drains, and errors() can still read the text after the child has ended.
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const auto argv = pointers(args);
        const auto envp = pointers(env);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent's write end has to go before reading starts: a pipe reports its end only when
        // no write end is open, so readPort would otherwise not notice a child that died.
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start " + args[0]);
        }
        readPort(out[0]);
        close(out[0]);
    }

    ~BackendProcess() {
        // An exit code means that readPort has already reaped the child. Its process id may have
        // been given to another process since, so it must not be signalled again.
        if (m_pid > 0 && !m_exitCode) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // 0 when the program did not start listening.
    int port() const { return m_port; }
    // Has a value only when the output ended before the port line came; -1 stands for an end by a
    // signal.
    std::optional<int> exitCode() const { return m_exitCode; }
    std::string errors() const { return readFile(m_dir / "stderr.log"); }
    // The kernel separates the arguments with NUL bytes. std::string keeps them, so a search
    // covers the whole command line.
    std::string commandLine() const { return readFile("/proc/" + std::to_string(m_pid) + "/cmdline"); }
    std::filesystem::path caFile() const { return m_dir / "data" / "ca.pem"; }

private:
    // Builds the null-terminated array that posix_spawn expects. The pointers borrow the strings'
    // buffers, so the vector must stay alive and unchanged until the spawn has returned.
    static std::vector<char*> pointers(std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (auto& s : strings) {
            out.push_back(s.data());
        }
        out.push_back(nullptr);
        return out;
    }

    // Sets m_port when the port line is complete, or m_exitCode when the output ends first. If the
    // 30 seconds pass or poll fails, neither is set and the destructor stops the child.
    void readPort(int fd) {
        const std::string prefix = "listening on https://127.0.0.1:";
        std::string output;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // The newline is required because a read can end inside the number: "43" now and
            // "817\n" later must give 43817, not 43.
            if (const auto at = output.find(prefix);
                at != std::string::npos && output.find('\n', at) != std::string::npos) {
                m_port = std::atoi(output.c_str() + at + prefix.size());
                return;
            }
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, 1000) < 0 && errno != EINTR) {
                break;
            }
            std::array<char, 256> buffer{};
            // After a timeout or an interrupted poll revents is 0, and a read would block. A
            // hang-up sets it too, so the read then returns 0 and leads to the branch for the end
            // of output.
            const ssize_t got = wait.revents ? read(fd, buffer.data(), buffer.size()) : 0;
            if (got > 0) {
                output.append(buffer.data(), static_cast<std::size_t>(got));
            } else if (wait.revents) {
                int status = 0; // end of output: the program ended
                waitpid(m_pid, &status, 0);
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return;
            }
        }
    }

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
    std::optional<int> m_exitCode;
};

class AdminKeySource : public testing::Test {
protected:
    AdminKeySource() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quirevo-admin-key-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        dir = pattern;
    }
    ~AdminKeySource() override {
        std::error_code ec;
        // The overload with an error code reports failures without throwing, as a destructor
        // should.
        std::filesystem::remove_all(dir, ec);
    }
    // Writes the content unchanged, so each case decides whether a newline follows the key. The
    // temporary stream closes at the end of its statement, so the file is complete before the
    // backend starts.
    std::string keyFile(const std::string& content) {
        const auto path = dir / "admin-key";
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    // Tries to mint a code worth 100 and returns the HTTP status, or 0 when no answer came.
    static int mintCode(const BackendProcess& backend, const std::string& key) {
        ApiClient api(backend.port(), backend.caFile());
        const auto res = api.post("/admin/codes?value=100", {}, "", "application/json", {{"X-Admin-Key", key}});
        return res ? res->status : 0;
    }

    std::filesystem::path dir;
};

// One row for either suite. The refused suite does not read key, so it stays empty there.
struct KeyCase {
    const char* name;
    // "FILE" stands for a file that holds `fileContent`.
    std::vector<std::string> options;
    std::string fileContent;
    std::optional<std::string> variable;
    // Empty: the admin interface is off.
    std::string key;
};

class AcceptedKeyTest : public AdminKeySource, public testing::WithParamInterface<KeyCase> {};

TEST_P(AcceptedKeyTest, OpensTheAdminInterfaceWithThatKeyAlone) {
    auto options = GetParam().options;
    for (auto& option : options) {
        if (option == "FILE") {
            option = keyFile(GetParam().fileContent);
        }
    }
    const BackendProcess backend(dir, options, GetParam().variable);
    // Stops the test here, since requests to port 0 would say nothing about keys.
    ASSERT_NE(backend.port(), 0) << backend.errors();
    if (GetParam().key.empty()) {
        EXPECT_EQ(mintCode(backend, "anything"), 404);
        return;
    }
    EXPECT_EQ(mintCode(backend, GetParam().key), 200);
    EXPECT_EQ(mintCode(backend, GetParam().key + "x"), 401);
    // std::find compares whole arguments, so "--admin-key-file" does not count as "--admin-key".
    // The file cases show only a path in the process list.
    const bool onCommandLine = std::find(options.begin(), options.end(), "--admin-key") != options.end();
    EXPECT_EQ(backend.commandLine().find(GetParam().key) != std::string::npos, onCommandLine)
        << "the process list shows the key only when it was given there";
}

// The two file rows differ only in the final newline and expect the same key, so one newline at
// the end is not part of it. FileBeforeEnvironment sets two different keys, so the accepted one
// tells which source wins.
INSTANTIATE_TEST_SUITE_P(
    Sources, AcceptedKeyTest,
    testing::Values(
        KeyCase{"None", {}, "", std::nullopt, ""},
        KeyCase{"CommandLine", {"--admin-key", "key-on-the-command-line"}, "", std::nullopt, "key-on-the-command-line"},
        KeyCase{"File", {"--admin-key-file", "FILE"}, "key-from-a-file\n", std::nullopt, "key-from-a-file"},
        KeyCase{"FileWithoutNewline", {"--admin-key-file", "FILE"}, "key-from-a-file", std::nullopt, "key-from-a-file"},
        KeyCase{"Environment", {}, "", "key-from-the-environment", "key-from-the-environment"},
        KeyCase{"FileBeforeEnvironment",
                {"--admin-key-file", "FILE"},
                "key-from-a-file\n",
                "key-from-the-environment",
                "key-from-a-file"}),
    [](const auto& row) { return std::string(row.param.name); });

class RefusedKeyTest : public AdminKeySource, public testing::WithParamInterface<KeyCase> {};

// The start has to end by itself: a program still running after the wait has no exit code and
// fails the comparison with 2.
TEST_P(RefusedKeyTest, StopsTheStartWithAUsageError) {
    auto options = GetParam().options;
    for (auto& option : options) {
        if (option == "FILE") {
            option = keyFile(GetParam().fileContent);
        } else if (option == "MISSING") {
            option = (dir / "no-such-file").string();
        }
    }
    const BackendProcess backend(dir, options, GetParam().variable);
    EXPECT_EQ(backend.port(), 0);
    EXPECT_EQ(backend.exitCode(), 2) << backend.errors();
    // The two text checks belong together. A complaint about an unknown argument could quote
    // --admin-key-file and so contain "admin" as well, without the option being understood.
    EXPECT_NE(backend.errors().find("admin"), std::string::npos) << backend.errors();
    EXPECT_EQ(backend.errors().find("unknown argument"), std::string::npos) << backend.errors();
}

// BothOptions gives the same key twice, so it is the combination that is refused, not a mismatch.
// A variable that is set but empty stops the start, while an unset one only leaves the admin
// interface off.
INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedKeyTest,
    testing::Values(
        KeyCase{"EmptyFile", {"--admin-key-file", "FILE"}, "", std::nullopt, ""},
        KeyCase{"FileWithANewlineOnly", {"--admin-key-file", "FILE"}, "\n", std::nullopt, ""},
        KeyCase{"FileWithTwoLines", {"--admin-key-file", "FILE"}, "one\ntwo\n", std::nullopt, ""},
        KeyCase{"MissingFile", {"--admin-key-file", "MISSING"}, "", std::nullopt, ""},
        KeyCase{"BothOptions", {"--admin-key", "a-key", "--admin-key-file", "FILE"}, "a-key\n", std::nullopt, ""},
        KeyCase{"EmptyEnvironment", {}, "", "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quirevo::backend::test
