#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "test_pdf.h"
#include "test_service.h"

namespace quirevo::backend::test {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two services on one port would split the connections between their data folders.
TEST(Restart, ASecondServiceOnAPortInUseIsRefused) {
    TestService first;
    const auto otherDir = std::filesystem::temp_directory_path() / ("quirevo-second-" + std::to_string(first.port()));
    std::filesystem::create_directories(otherDir);
    ServiceConfig config;
    config.dataDir = otherDir;
    config.requestLog = {};
    {
        Service second(config);
        EXPECT_THROW(second.bind(first.port()), std::runtime_error);
    }
    std::filesystem::remove_all(otherDir);
}

TEST(Restart, EverythingSurvivesARestartOnTheSameDataDirectory) {
    std::filesystem::path dir;
    std::string token;
    json jobs;
    json journal;
    json user;
    std::string ca;
    std::string pendingUid;
    {
        TestService first({.processingDelay = std::chrono::milliseconds(50)});
        ApiClient api(first);
        token = api.newUser("rita");
        api.topUp(token, 700);
        api.uploadJob(token, makePdf(2), "?filename=bleibt.pdf");
        // uploadJob returns the newest job, so the options below go to the three-page one. They
        // are set before the snapshots, so comparing jobs[1] after the restart covers them too.
        const auto id = std::to_string(api.uploadJob(token, makePdf(3))["id"].get<int>());
        ASSERT_EQ(api.put("/api/v1/jobs/" + id + "/options", token, R"({"keep":true,"range":"2-3"})")->status, 205);
        ASSERT_EQ(api.put("/api/v1/user/options", token, R"({"color":true})")->status, 205);
        jobs = bodyJson(api.get("/api/v1/jobs", token));
        journal = bodyJson(api.get("/api/v1/journal", token));
        user = bodyJson(api.get("/api/v1/user", token));
        ca = readFile(first.dataDir() / "ca.pem");
        dir = first.release();
    }
    {
        // An upload still in the queue when the service stops is finished after the restart.
        TestService second({.processingDelay = std::chrono::milliseconds(1500)}, dir);
        ApiClient api(second);
        pendingUid = api.upload(token, makePdf(1), "?filename=wartet.pdf");
        ASSERT_FALSE(pendingUid.empty());
        // A TestService deletes even a directory it was handed, so without this call the third
        // service would start on nothing.
        second.release();
    }
    TestService third({.processingDelay = std::chrono::milliseconds(0)}, dir);
    ApiClient api(third);
    EXPECT_EQ(readFile(dir / "ca.pem"), ca);
    EXPECT_EQ(bodyJson(api.get("/api/v1/user", token)), user);
    EXPECT_EQ(bodyJson(api.get("/api/v1/journal", token)), journal);
    EXPECT_EQ(bodyJson(api.get("/api/v1/user/options", token))["color"], true);
    // Two jobs come from the first service; the third is the upload left by the second, which is
    // listed only once it has been processed.
    const auto after = api.waitForJobs(token, 3);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], jobs[0]);
    EXPECT_EQ(after[1], jobs[1]);
    EXPECT_EQ(after[2]["info"]["filename"], "wartet.pdf");
    EXPECT_GT(after[2]["id"].get<int>(), after[1]["id"].get<int>());
    EXPECT_EQ(api.get("/api/v1/jobs/" + std::to_string(after[0]["id"].get<int>()) + "/pdf", token)->body, makePdf(2));
    // The demo seed does not come back twice.
    EXPECT_EQ(api.post("/api/v1/user", {}, R"({"name":"rita","password":"x"})")->status, 470);
    EXPECT_FALSE(api.login("demo", "demo1234").empty());
    third.stop();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace quirevo::backend::test
