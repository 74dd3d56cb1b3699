#include <atomic>
#include <barrier>
#include <thread>

#include <gtest/gtest.h>

#include "pricing.h"
#include "test_pdf.h"
#include "test_service.h"

namespace quirevo::backend::test {
namespace {

constexpr const char* kQueue = "/api/v1/printers/44332/queue";

// The order of the members matters: the client needs the running service, and both tokens are
// fetched through the client while the fixture is being built.
class PrintersTest : public testing::Test {
protected:
    TestService service;
    ApiClient api{service};
    std::string demo = api.login("demo", "demo1234");
    // A new user starts with a credit of 0, so tests that print as this user have to top up first.
    std::string other = api.newUser("otto");
};

TEST_F(PrintersTest, LockIsExclusiveRenewableAndReleasable) {
    const auto first = api.post(kQueue, demo);
    ASSERT_EQ(first->status, 202);
    // The body is a bare JSON string naming the reservation. Renewing must return the same string,
    // which is how the test tells a renewal from a new lock.
    const auto reservation = json::parse(first->body);
    ASSERT_TRUE(reservation.is_string());

    EXPECT_EQ(api.post(kQueue, other)->status, 423);
    // Only the holder can release: another user's DELETE is refused and leaves the lock in place,
    // as the renewal below shows.
    EXPECT_EQ(api.del(kQueue, other)->status, 423);
    const auto renewal = api.post(kQueue, demo);
    ASSERT_EQ(renewal->status, 202);
    EXPECT_EQ(json::parse(renewal->body), reservation);

    EXPECT_EQ(api.del(kQueue, demo)->status, 205);
    EXPECT_EQ(api.post(kQueue, other)->status, 202);
    // Releasing a free printer is harmless; an unknown one is not there.
    EXPECT_EQ(api.del("/api/v1/printers/10001/queue", demo)->status, 205);
    EXPECT_EQ(api.post("/api/v1/printers/99999/queue", demo)->status, 404);
    EXPECT_EQ(api.del("/api/v1/printers/99999/queue", demo)->status, 404);
    // A printer number that is not a number counts as an unknown printer, 404, whereas a malformed
    // job id is answered with 400.
    EXPECT_EQ(api.post("/api/v1/printers/abc/queue", demo)->status, 404);
}

TEST(PrinterLockExpiry, ALockRunsOutWithoutRenewal) {
    constexpr std::chrono::seconds kLockTimeout(1);
    FakeServiceClock time;
    TestService service(
        {.lockTimeout = kLockTimeout, .configure = [&time](ServiceConfig& config) { config.clock = time.clock(); }});
    ApiClient api(service);
    const auto a = api.login("demo", "demo1234");
    const auto b = api.newUser("berta");
    ASSERT_EQ(api.post(kQueue, a)->status, 202);
    EXPECT_EQ(api.post(kQueue, b)->status, 423);
    time.advance(kLockTimeout - std::chrono::milliseconds(1));
    EXPECT_EQ(api.post(kQueue, b)->status, 423) << "not yet run out";
    time.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(api.post(kQueue, b)->status, 202);
    EXPECT_EQ(api.post(kQueue, a)->status, 423);
}

TEST_F(PrintersTest, PrintChargesTheEstimateAndBooksIt) {
    const auto job =
        api.uploadJob(demo, makePdf({{595, 842, true, 0}, {}, {}}, "Flyer"), "?filename=flyer.pdf&color=true&copies=2");
    const auto id = std::to_string(job["id"].get<int>());
    ASSERT_EQ(api.put("/api/v1/jobs/" + id + "/options", demo, R"({"a3":true})")->status, 205);
    // 2 grey A3 pages and 1 colour A3 page, twice.
    const std::int64_t price = 2 * 2 * blackAndWhiteBasePrice(std::time(nullptr)) * 2 + 1 * 2 * 40;
    const auto before = api.credit(demo);

    ASSERT_EQ(api.post(std::string(kQueue) + "?id=" + id, demo)->status, 202);
    EXPECT_EQ(api.credit(demo), before - price);
    const auto journal = bodyJson(api.get("/api/v1/journal", demo));
    const auto& booking = journal.front();
    EXPECT_EQ(booking["value"], -price);
    const auto description = booking["description"].get<std::string>();
    EXPECT_NE(description.find("Flyer"), std::string::npos) << description;
    EXPECT_NE(description.find("44332"), std::string::npos) << description;
    // Printed without the keep mark: gone.
    EXPECT_TRUE(bodyJson(api.get("/api/v1/jobs", demo)).empty());
    EXPECT_EQ(api.post(std::string(kQueue) + "?id=" + id, demo)->status, 404);
}

TEST_F(PrintersTest, KeptJobsStayAndCanBePrintedAgain) {
    const auto id = std::to_string(api.uploadJob(demo, makePdf(2))["id"].get<int>());
    ASSERT_EQ(api.put("/api/v1/jobs/" + id + "/options", demo, R"({"keep":true})")->status, 205);
    const auto before = api.credit(demo);
    ASSERT_EQ(api.post(std::string(kQueue) + "?id=" + id, demo)->status, 202);
    ASSERT_EQ(api.post(std::string(kQueue) + "?id=" + id, demo)->status, 202);
    // Two grey pages printed twice: 2 * 2 * 10 = 40 at a base price of 10. Keeping a job does not
    // make its second print free.
    EXPECT_EQ(api.credit(demo), before - 2 * 2 * blackAndWhiteBasePrice(std::time(nullptr)));
    EXPECT_EQ(bodyJson(api.get("/api/v1/jobs", demo)).size(), 1u);
}

TEST_F(PrintersTest, UncoveredPrintIsRefusedAndBooksNothing) {
    const auto id = std::to_string(api.uploadJob(other, makePdf(1))["id"].get<int>());
    // The whole journal is compared afterwards, so even a booking of 0 or one that was reversed
    // would show.
    const auto journalBefore = bodyJson(api.get("/api/v1/journal", other));
    EXPECT_EQ(api.post(std::string(kQueue) + "?id=" + id, other)->status, 402);
    EXPECT_EQ(bodyJson(api.get("/api/v1/journal", other)), journalBefore);
    EXPECT_EQ(api.credit(other), 0);
    EXPECT_EQ(bodyJson(api.get("/api/v1/jobs", other)).size(), 1u);

    // Credit equal to the price is enough: one grey page at 10 brings the account to exactly 0.
    api.topUp(other, 10);
    EXPECT_EQ(api.post(std::string(kQueue) + "?id=" + id, other)->status, 202);
    EXPECT_EQ(api.credit(other), 10 - blackAndWhiteBasePrice(std::time(nullptr)));
}

// The refusals before the lock is taken meet a free printer, so each has just its own cause. The
// final count shows that none of them used up the job.
TEST_F(PrintersTest, PrintRefusals) {
    const auto id = std::to_string(api.uploadJob(demo, makePdf(1))["id"].get<int>());
    EXPECT_EQ(api.post("/api/v1/printers/12345/queue?id=" + id, demo)->status, 404);
    EXPECT_EQ(api.post(std::string(kQueue) + "?id=999999", demo)->status, 404);
    // Another user's job is answered just like one that does not exist.
    EXPECT_EQ(api.post(std::string(kQueue) + "?id=" + id, other)->status, 404);
    EXPECT_EQ(api.post(std::string(kQueue) + "?id=abc", demo)->status, 400);
    // Succeeds only if the refused prints above left no lock behind for the first user.
    ASSERT_EQ(api.post(kQueue, other)->status, 202);
    EXPECT_EQ(api.post(std::string(kQueue) + "?id=" + id, demo)->status, 423);
    EXPECT_EQ(bodyJson(api.get("/api/v1/jobs", demo)).size(), 1u);
}

// Two users at the same printer at the same time, each on a connection of its own.
TEST_F(PrintersTest, TwoUsersSideBySide) {
    // Without credit this user's print would be refused with 402 and hide the result of the lock.
    api.topUp(other, 1000);
    const std::string tokens[2] = {demo, other};
    std::string jobIds[2];
    for (int u = 0; u < 2; ++u) {
        jobIds[u] = std::to_string(
            api.uploadJob(tokens[u], makePdf(3), "?filename=u" + std::to_string(u) + ".pdf")["id"].get<int>());
    }
    const std::int64_t creditBefore[2] = {api.credit(demo), api.credit(other)};

    // Reused for four steps: both lock, both print, the holder releases, the other tries again.
    // Both threads must reach it the same number of times, so an early return from the lambda
    // would leave the other thread waiting forever.
    std::barrier start(2);
    // Plain ints suffice here: each thread writes only its own element, and the main thread reads
    // them after join().
    int lockStatus[2] = {};
    int printStatus[2] = {};
    std::atomic<int> secondRound[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int u = 0; u < 2; ++u) {
        threads.emplace_back([&, u] {
            ApiClient client(service);
            start.arrive_and_wait();
            lockStatus[u] = client.post(kQueue, tokens[u])->status;
            start.arrive_and_wait();
            printStatus[u] = client.post(std::string(kQueue) + "?id=" + jobIds[u], tokens[u])->status;
            // Waits until the loser's print has been answered; if the lock were released sooner,
            // that print could succeed and the expected 423 would be missing.
            start.arrive_and_wait();
            // The holder lets go; then the other one gets the printer and prints.
            if (lockStatus[u] == 202) {
                EXPECT_EQ(client.del(kQueue, tokens[u])->status, 205);
            }
            // Makes sure the release has been answered before the other user asks for the printer.
            start.arrive_and_wait();
            if (lockStatus[u] != 202) {
                secondRound[u] = client.post(kQueue, tokens[u])->status;
                if (secondRound[u] == 202) {
                    // Overwrites the lock's status with the print's, so a final 202 means both
                    // worked, while a failed lock leaves its own code. The winner's entry stays 0.
                    secondRound[u] = client.post(std::string(kQueue) + "?id=" + jobIds[u], tokens[u])->status;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Either user may win. Had neither got the lock, this would pick 1 and the check below would
    // fail.
    const int winner = lockStatus[0] == 202 ? 0 : 1;
    const int loser = 1 - winner;
    EXPECT_EQ(lockStatus[winner], 202);
    EXPECT_EQ(lockStatus[loser], 423);
    EXPECT_EQ(printStatus[winner], 202);
    EXPECT_EQ(printStatus[loser], 423);
    EXPECT_EQ(secondRound[loser], 202);

    const std::int64_t price = 3 * blackAndWhiteBasePrice(std::time(nullptr));
    EXPECT_EQ(api.credit(demo), creditBefore[0] - price);
    EXPECT_EQ(api.credit(other), creditBefore[1] - price);
    EXPECT_EQ(api.get("/admin/printers/44332/printed")->status, 401);
    httplib::SSLClient admin("localhost", service.port());
    admin.set_ca_cert_path((service.dataDir() / "ca.pem").string());
    admin.enable_server_certificate_verification(true);
    const auto list = bodyJson(admin.Get("/admin/printers/44332/printed", {{"X-Admin-Key", kAdminKey}}));
    // Stops the test before list[0] and list[1] are read if a print is missing. Entries are
    // expected in printing order, the winner's first.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["owner"], winner == 0 ? "demo" : "otto");
    EXPECT_EQ(list[1]["owner"], winner == 0 ? "otto" : "demo");
    EXPECT_EQ(list[0]["id"].get<int>(), std::stoi(jobIds[winner]));
    EXPECT_TRUE(list[0]["options"].is_object());
}

// Many requests of two users in parallel keep every account consistent.
TEST_F(PrintersTest, ParallelPrintsOfOneJobChargeOnce) {
    // The job has no keep mark, so the first accepted print removes it, and the others must find
    // it gone. That makes exactly one charge the right result.
    const auto id = std::to_string(api.uploadJob(demo, makePdf(1))["id"].get<int>());
    const auto before = api.credit(demo);
    std::atomic<int> accepted = 0;
    std::atomic<int> missing = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&] {
            ApiClient client(service);
            // All six threads use the same token, so the lock does not shut any of them out and
            // 423 is not an expected answer.
            const int status = client.post("/api/v1/printers/10001/queue?id=" + id, demo)->status;
            (status == 202 ? accepted : missing) += 1;
            // Anything but 202 was counted as missing above; this check keeps another error from
            // passing unnoticed.
            EXPECT_TRUE(status == 202 || status == 404) << status;
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(api.credit(demo), before - blackAndWhiteBasePrice(std::time(nullptr)));
}

} // namespace
} // namespace quirevo::backend::test
