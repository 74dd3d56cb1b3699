#include <fstream>

#include <gtest/gtest.h>

#include "raw_tls.h"
#include "test_pdf.h"
#include "test_service.h"

namespace quirevo::backend::test {
namespace {

using namespace std::chrono_literals;

// Every path that takes a parameter; "{}" marks where the hostile text goes.
constexpr const char* kPaths[] = {
    "GET /api/v1/jobs/{}/pdf",          "GET /api/v1/jobs/{}/preview/0",
    "GET /api/v1/jobs/JOB/preview/{}",  "PUT /api/v1/jobs/{}/options",
    "POST /api/v1/jobs/{}?image=false", "DELETE /api/v1/jobs/{}",
    "POST /api/v1/printers/{}/queue",   "DELETE /api/v1/printers/{}/queue",
    "DELETE /api/v1/user/tokens/{}",    "POST /aufwerter/create/{}?user_id=1",
    "POST /admin/printers/{}/scan",     "GET /admin/printers/{}/printed",
    "GET /service/dadevavarad/{}",
};

// Ways to climb out of the documents folder, plain and encoded.
constexpr const char* kEscapes[] = {
    "../../../outside-marker",
    "JOB/../../../../outside-marker",
    "..%2f..%2f..%2foutside-marker",
    "%2e%2e%2f%2e%2e%2f%2e%2e%2foutside-marker",
    "%2E%2E/%2E%2E/%2E%2E/outside-marker",
    "%252e%252e%252f%252e%252e%252foutside-marker",
    "..%252f..%252f..%252foutside-marker",
    "..%5c..%5c..%5coutside-marker",
    "..\\..\\..\\outside-marker",
    "%2Ftmp%2Foutside-marker",
    "/OUTSIDE",
    "%2e%2e",
    "..",
    ".",
    "JOB%00",
    "JOB%00.pdf",
    "JOB%2500",
    "..%00/outside-marker",
    "..%c0%af..%c0%afoutside-marker",
    "quirevo-backend.sqlite",
    "..%2fquirevo-backend.sqlite",
    "..%2fca-key.pem",
    "..%2f..%2fca-key.pem",
    "%2e%2e%2fserver-key.pem",
};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

class PathParameterTest : public testing::Test {
protected:
    void SetUp() override {
        // A marker beside the data folder and one beside the documents: neither may ever be answered.
        outside = service.dataDir().parent_path() / "outside-marker";
        std::ofstream(outside) << kMarker;
        std::ofstream(service.dataDir() / "outside-marker") << kMarker;
        job = std::to_string(api.uploadJob(token, makePdf(2)).value("id", 0));
        ASSERT_NE(job, "0");
    }
    void TearDown() override { std::filesystem::remove(outside); }

    static constexpr const char* kMarker = "MARKER-5f1c0b7e-outside-the-data-folder";
    TestService service;
    ApiClient api{service};
    std::string token = api.newUser("mallory");
    std::string job;
    std::filesystem::path outside;
};

TEST_F(PathParameterTest, NoParameterReadsAFileOutsideTheDocuments) {
    std::unique_ptr<RawTlsConnection> connection;
    for (const std::string pattern : kPaths) {
        for (const std::string escape : kEscapes) {
            const std::string target =
                replaced(replaced(replaced(pattern, "{}", escape), "JOB", job), "OUTSIDE", outside.string().substr(1));
            const auto blank = target.find(' ');
            const std::string method = target.substr(0, blank);
            const std::string request = target + " HTTP/1.1\r\nHost: localhost\r\nX-Api-Key: " + token +
                                        "\r\nX-Admin-Key: " + kAdminKey + "\r\nContent-Length: 0\r\n\r\n";
            if (!connection || !connection->send(request)) {
                connection = std::make_unique<RawTlsConnection>(service.port(), service.dataDir() / "ca.pem", 10s);
                ASSERT_TRUE(connection->send(request)) << target;
            }
            const auto answer = connection->readAnswer();
            // A refused request may end the connection; the next one opens a new connection.
            if (!answer) {
                connection.reset();
                continue;
            }
            const int status = RawTlsConnection::status(answer);
            EXPECT_TRUE(status == 400 || status == 404) << target << " answered " << status;
            EXPECT_EQ(answer->find(kMarker), std::string::npos) << target;
            EXPECT_EQ(answer->find("PRIVATE KEY"), std::string::npos) << target;
            EXPECT_EQ(answer->find("SQLite format"), std::string::npos) << target;
            if (answer->find("Connection: close") != std::string::npos) {
                connection.reset();
            }
        }
    }
    // The job itself is still there and whole: nothing above deleted or changed it.
    // A client of its own: the first one's connection ran out its keep-alive during the loop.
    ApiClient afterwards(service);
    const auto pdf = afterwards.get("/api/v1/jobs/" + job + "/pdf", token);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->status, 200);
    EXPECT_TRUE(std::filesystem::exists(outside));
}

} // namespace
} // namespace quirevo::backend::test
