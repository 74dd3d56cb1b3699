/*
 * Calls the admin interface of a TestService and checks when it exists, which keys and values it
 * refuses, and how a scan reaches a user. Requests go through adminPost, which adds the key
 * header. AdminTest logs in the demo user before each test; the scan test then builds up state
 * request by request, so their order matters.
 */
#include <gtest/gtest.h>

#include "test_pdf.h"
#include "test_service.h"

namespace quirevo::backend::test {
namespace {

// Leaves the user token empty, so the key header alone has to open the interface.
httplib::Result adminPost(ApiClient& api, const std::string& path, const std::string& key, const std::string& body = {},
                          const std::string& type = "application/json") {
    return api.post(path, {}, body, type, {{"X-Admin-Key", key}});
}

TEST(AdminOff, WithoutAKeyTheInterfaceDoesNotExist) {
    TestService service({.admin = false});
    ApiClient api(service);
    EXPECT_EQ(adminPost(api, "/admin/codes?value=100", "")->status, 404);
    EXPECT_EQ(adminPost(api, "/admin/codes?value=100", kAdminKey)->status, 404);
    EXPECT_EQ(adminPost(api, "/admin/printers/44332/scan", kAdminKey, makePdf(1), "application/pdf")->status, 404);
}

class AdminTest : public testing::Test {
protected:
    // The members are built in this order: api needs the service, and the login needs api.
    TestService service;
    ApiClient api{service};
    std::string demo = api.login("demo", "demo1234");
};

TEST_F(AdminTest, WrongKeyIsRefused) {
    for (const std::string key : {"", "test-admin-ke", "test-admin-keyy", "TEST-ADMIN-KEY"}) {
        EXPECT_EQ(adminPost(api, "/admin/codes?value=100", key)->status, 401) << key;
    }
}

TEST_F(AdminTest, CodeValueMustBeSensible) {
    for (const char* value : {"0", "-1", "abc", "100001", ""}) {
        EXPECT_EQ(adminPost(api, std::string("/admin/codes?value=") + value, kAdminKey)->status, 400) << value;
    }
    // The body is a JSON string, so it is parsed first; otherwise the quotes would count towards
    // the 20 characters.
    const auto a = json::parse(adminPost(api, "/admin/codes?value=100", kAdminKey)->body).get<std::string>();
    const auto b = json::parse(adminPost(api, "/admin/codes?value=100", kAdminKey)->body).get<std::string>();
    EXPECT_EQ(a.size(), 20u);
    EXPECT_NE(a, b);
}

TEST_F(AdminTest, ScanLandsWithTheLockHolder) {
    const auto path = "/admin/printers/44332/scan";
    // Nobody holds the printer yet, hence 409. The queue request below, sent without a job id,
    // locks it for demo.
    EXPECT_EQ(adminPost(api, path, kAdminKey, makePdf(1), "application/pdf")->status, 409);
    EXPECT_EQ(adminPost(api, "/admin/printers/55555/scan", kAdminKey, makePdf(1), "application/pdf")->status, 404);
    ASSERT_EQ(api.post("/api/v1/printers/44332/queue", demo)->status, 202);
    // The content type claims a PDF, so the refusal must come from the body. The lock survives it,
    // as the next scan is accepted.
    EXPECT_EQ(adminPost(api, path, kAdminKey, "kein pdf", "application/pdf")->status, 415);

    const auto res = adminPost(api, path, kAdminKey, makePdf(2), "application/pdf");
    ASSERT_EQ(res->status, 201);
    const auto jobs = bodyJson(api.get("/api/v1/jobs", demo));
    // Four scans were sent and one job exists, so the refused ones left nothing behind.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], json::parse(res->body));
    EXPECT_EQ(jobs[0]["info"]["pagecount"], 2);
    EXPECT_NE(jobs[0]["info"]["filename"].get<std::string>().find("44332"), std::string::npos);

    // A copy made at the printer is printed there and shows in the printer's list.
    const auto id = jobs[0]["id"].get<int>();
    ASSERT_EQ(api.post("/api/v1/printers/44332/queue?id=" + std::to_string(id), demo)->status, 202);
    httplib::SSLClient admin("localhost", service.port());
    admin.set_ca_cert_path((service.dataDir() / "ca.pem").string());
    admin.enable_server_certificate_verification(true);
    const auto printed = bodyJson(admin.Get("/admin/printers/44332/printed", {{"X-Admin-Key", kAdminKey}}));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0]["id"], id);
    EXPECT_EQ(printed[0]["owner"], "demo");
    EXPECT_EQ(printed[0]["options"], jobs[0]["options"]);
    // The list is kept per printer: the print at 44332 must not show at 10001.
    EXPECT_TRUE(bodyJson(admin.Get("/admin/printers/10001/printed", {{"X-Admin-Key", kAdminKey}})).empty());
}

} // namespace
} // namespace quirevo::backend::test
