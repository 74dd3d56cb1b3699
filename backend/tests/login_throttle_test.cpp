/*
 * Checks how the service slows down password guessing: failed logins are counted per account and
 * per client address, and five of them bring a lock that answers 429 with a Retry-After header.
 * Tests send logins through attempt, choosing a loopback source address to keep the two counts
 * apart, and move a fake clock instead of sleeping. A 401 therefore means that the secret was
 * checked and found wrong, while a 429 means that the lock answered first.
 */
#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_service.h"

namespace quirevo::backend::test {
namespace {

using namespace std::chrono_literals;

struct LoginAnswer {
    // Stays 0 when no answer came, which matches no status that the tests expect.
    int status = 0;
    std::string retryAfter;
};

class LoginThrottleTest : public testing::Test {
protected:
    // Builds a new client for each attempt, so every login has its own connection and can come
    // from its own address. It also shares no client state between threads, which the parallel
    // test relies on.
    LoginAnswer attempt(const std::string& login, const std::string& secret, const std::string& source = {}) {
        httplib::SSLClient client("localhost", service.port());
        client.set_ca_cert_path((service.dataDir() / "ca.pem").string());
        client.enable_server_certificate_verification(true);
        if (!source.empty()) {
            // Binds the client's end of the connection to this address, which is the one the
            // service sees.
            client.set_interface(source);
        }
        httplib::Headers headers{httplib::make_basic_authentication_header(login, secret)};
        const auto res = client.Post("/api/v1/user/tokens", headers, "", "");
        if (!res) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(res.error());
            return {};
        }
        return {res->status, res->get_header_value("Retry-After")};
    }

    void failTimes(int times, const std::string& login, const std::string& source = {}) {
        for (int i = 0; i < times; ++i) {
            // A failed ASSERT leaves only this helper, not the calling test, which goes on with
            // its next statement.
            ASSERT_EQ(attempt(login, "wrong", source).status, 401) << "attempt " << i + 1;
        }
    }

    // Declared before the service because the service's configuration takes its clock from here,
    // and destroyed after it.
    FakeServiceClock time;
    TestService service{{.configure = [this](ServiceConfig& config) { config.clock = time.clock(); }}};
};

TEST_F(LoginThrottleTest, FiveFailuresLockEvenTheRightPasswordForASecond) {
    failTimes(5, "demo");
    const auto locked = attempt("demo", "demo1234");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.retryAfter, "1");
    // One millisecond before the end the lock still holds; at exactly 1000 ms it is over.
    time.advance(999ms);
    EXPECT_EQ(attempt("demo", "demo1234").status, 429);
    time.advance(1ms);
    EXPECT_EQ(attempt("demo", "demo1234").status, 200);
}

TEST_F(LoginThrottleTest, EachFurtherFailureDoublesTheLockUpToItsCap) {
    failTimes(5, "demo");
    std::chrono::seconds lock = 1s;
    // The expected locks are 1, 2, 4 and so on up to 512 seconds in round 9. Round 10 would give
    // 1024, so from there on the cap of 900 seconds applies.
    for (int round = 0; round < 14; ++round) {
        const auto expected = std::min<std::chrono::seconds>(lock, 15min);
        // Attempts during a lock must neither count nor extend it. Each round makes two of them,
        // yet the lock only doubles through the checked failure at the round's end.
        EXPECT_EQ(attempt("demo", "wrong").retryAfter, std::to_string(expected.count())) << "round " << round;
        time.advance(expected - 1s);
        EXPECT_EQ(attempt("demo", "1234").status, 429) << "round " << round;
        time.advance(1s);
        ASSERT_EQ(attempt("demo", "wrong").status, 401) << "round " << round;
        lock *= 2;
    }
}

// Four failures, a success and four more failures: without the reset the account would stand at
// eight and the last login would be locked.
TEST_F(LoginThrottleTest, SuccessStartsTheAccountsCountAgain) {
    failTimes(4, "demo");
    EXPECT_EQ(attempt("demo", "1234").status, 200);
    // From another address, so that only the account's count matters.
    failTimes(4, "demo", "127.0.0.2");
    EXPECT_EQ(attempt("demo", "demo1234", "127.0.0.2").status, 200);
}

// Three and two failures make five for the account but stay below five for each address. The last
// attempts come from a third address without failures, so only the shared account count can lock
// them.
TEST_F(LoginThrottleTest, NameAndCardNumberShareTheAccountsCount) {
    failTimes(3, "demo");
    failTimes(2, "81234567", "127.0.0.2");
    EXPECT_EQ(attempt("demo", "demo1234", "127.0.0.3").status, 429);
    EXPECT_EQ(attempt("81234567", "1234", "127.0.0.3").status, 429);
}

TEST_F(LoginThrottleTest, OneAddressTryingManyAccountsIsLockedForAllOfThem) {
    for (const char* name : {"anna", "bert", "carl", "dora", "emil"}) {
        failTimes(1, name);
    }
    // This account has no failure of its own, so the lock comes from the address.
    EXPECT_EQ(attempt("demo", "demo1234").status, 429);
    // Other addresses are not concerned.
    EXPECT_EQ(attempt("demo", "demo1234", "127.0.0.2").status, 200);
}

TEST_F(LoginThrottleTest, UnknownAccountsAreAnsweredLikeKnownOnes) {
    failTimes(5, "nobody");
    // Asked from a fresh address, so the lock belongs to the name, although no such account
    // exists. Status and waiting time equal those of a real account.
    const auto locked = attempt("nobody", "x", "127.0.0.2");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.retryAfter, "1");
}

TEST_F(LoginThrottleTest, ALongQuietTimeForgetsOldFailures) {
    failTimes(4, "demo");
    time.advance(2h);
    failTimes(4, "demo");
    // Eight failures in a row would have locked the account; the two hours between them leave only
    // the last four.
    EXPECT_EQ(attempt("demo", "demo1234").status, 200);
}

// Four failures and then a success from one address: the success must not count, so a fifth
// failure is still checked and only that one locks the address.
TEST_F(LoginThrottleTest, ASuccessDoesNotCountAgainstTheAddress) {
    for (const char* name : {"anna", "bert", "carl", "dora"}) {
        failTimes(1, name, "127.0.0.4");
    }
    EXPECT_EQ(attempt("demo", "demo1234", "127.0.0.4").status, 200);
    EXPECT_EQ(attempt("emil", "wrong", "127.0.0.4").status, 401);
    EXPECT_EQ(attempt("demo", "demo1234", "127.0.0.4").status, 429);
}

struct ParallelGuessCase {
    const char* name;
    int guesses;
    // Plain function pointers, which lambdas without captures convert to; each maps the guess
    // number to a login or an address.
    std::string (*login)(int guess);
    std::string (*source)(int guess);
};

class ParallelGuessTest : public LoginThrottleTest, public testing::WithParamInterface<ParallelGuessCase> {};

// All guesses are under way before the first is answered. However they spread over addresses or
// over the name and card number of one account, only the five that the lock allows may reach the
// password check (401); the clock stands still, so no lock runs out meanwhile.
TEST_P(ParallelGuessTest, OnlyTheAttemptsBeforeTheLockAreChecked) {
    const int guesses = GetParam().guesses;
    // Sized before the threads start, so each one writes only its own element and no lock is
    // needed. The values are read after all joins.
    std::vector<int> statuses(guesses);
    // Counts exactly as many arrivals as there are threads; with fewer threads, all of them would
    // wait for ever.
    std::latch ready(guesses);
    std::vector<std::thread> threads;
    for (int i = 0; i < guesses; ++i) {
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            // PINs have four digits; the demo account's is 1234.
            statuses[i] = attempt(GetParam().login(i), std::to_string(5000 + i), GetParam().source(i)).status;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), 5);
    // Both counts together cover every guess, so no other status may occur: 64 guesses give 5 and
    // 59, 30 give 5 and 25.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), guesses - 5);
}

// In the first two rows each address sends eight guesses. In the second, even numbers use the card
// number and odd ones the name, so each address keeps to one spelling. In the third no name
// repeats, which leaves only the address count to lock.
INSTANTIATE_TEST_SUITE_P(
    Spreads, ParallelGuessTest,
    testing::Values(ParallelGuessCase{"OneAccountFromEightAddresses", 64, [](int) { return std::string("demo"); },
                                      [](int i) { return "127.0.0." + std::to_string(1 + i % 8); }},
                    ParallelGuessCase{"NameAndCardNumberFromEightAddresses", 64,
                                      [](int i) { return std::string(i % 2 ? "demo" : "81234567"); },
                                      [](int i) { return "127.0.0." + std::to_string(11 + i % 8); }},
                    // Within the address's share of connections (32).
                    ParallelGuessCase{"ManyNamesFromOneAddress", 30, [](int i) { return "guess" + std::to_string(i); },
                                      [](int) { return std::string("127.0.0.9"); }}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quirevo::backend::test
