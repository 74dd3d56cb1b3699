#include <regex>

#include <gtest/gtest.h>

#include "test_service.h"

namespace quirevo::backend::test {
namespace {

class JournalTest : public testing::Test {
protected:
    // The order of these three members matters: the client is built on the service, and the login
    // already sends a request through that client.
    TestService service;
    ApiClient api{service};
    std::string demo = api.login("demo", "demo1234");

    // Takes cents, so 1250 stands for 12.50 euros, and authenticates with the admin key header
    // instead of a user token. A failed call gives an empty string, which the caller's length
    // check of 20 then catches.
    std::string mintCode(std::int64_t cents) {
        const auto res = api.post("/admin/codes?value=" + std::to_string(cents), {}, "", "application/json",
                                  {{"X-Admin-Key", kAdminKey}});
        return res && res->status == 200 ? json::parse(res->body).get<std::string>() : std::string();
    }
};

TEST_F(JournalTest, JournalIsNewestFirstWithTypedFields) {
    const auto journal = bodyJson(api.get("/api/v1/journal", demo));
    ASSERT_EQ(journal.size(), 3u);
    const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    std::int64_t sum = 0;
    std::string previous;
    for (const auto& t : journal) {
        EXPECT_TRUE(t["value"].is_number_integer());
        EXPECT_TRUE(t["description"].is_string());
        EXPECT_TRUE(t["without_receipt"].is_boolean());
        EXPECT_TRUE(t["admin_id"].is_number_integer());
        const auto when = t["timestamp"].get<std::string>();
        EXPECT_TRUE(std::regex_match(when, stamp)) << when;
        if (!previous.empty()) {
            EXPECT_GE(previous, when);
        }
        previous = when;
        sum += t["value"].get<std::int64_t>();
    }
    const auto credit = bodyJson(api.get("/api/v1/journal/credit", demo));
    EXPECT_TRUE(credit.is_number_integer());
    EXPECT_EQ(credit, 2000);
    EXPECT_EQ(sum, 2000);
}

TEST_F(JournalTest, BookingsOfTheSameSecondAreNewestFirstToo) {
    // Clients take the head of the list as the latest bookings, whatever the timestamps' resolution.
    for (const int cents : {100, 200, 300}) {
        ASSERT_EQ(api.post("/api/v1/journal", demo, json(mintCode(cents)).dump())->status, 204);
    }
    const auto journal = bodyJson(api.get("/api/v1/journal", demo));
    ASSERT_EQ(journal.size(), 6u);
    std::vector<std::int64_t> values;
    for (const auto& t : journal) {
        values.push_back(t["value"].get<std::int64_t>());
    }
    EXPECT_EQ(values, (std::vector<std::int64_t>{300, 200, 100, -160, -340, 2500}));
}

TEST_F(JournalTest, TopUpCodeWorksOnce) {
    const auto code = mintCode(1250);
    ASSERT_EQ(code.size(), 20u);
    EXPECT_EQ(api.post("/api/v1/journal", demo, json(code).dump(), "application/json; charset=utf-8")->status, 204);
    EXPECT_EQ(api.credit(demo), 3250);
    const auto last = bodyJson(api.get("/api/v1/journal", demo)).front();
    EXPECT_EQ(last["value"], 1250);
    EXPECT_EQ(last["description"].get<std::string>().find(code), std::string::npos) << "the code must not show";

    const auto other = api.newUser("gustav");
    EXPECT_EQ(api.post("/api/v1/journal", other, json(code).dump())->status, 400);
    EXPECT_EQ(api.credit(other), 0);
}

struct BadCodeBody {
    const char* name;
    // A std::string, unlike the name, because the largest body is put together at run time.
    std::string body;
};

class BadCodeTest : public JournalTest, public testing::WithParamInterface<BadCodeBody> {};

TEST_P(BadCodeTest, IsRefusedWith400AndBooksNothing) {
    EXPECT_EQ(api.post("/api/v1/journal", demo, GetParam().body)->status, 400);
    EXPECT_EQ(api.credit(demo), 2000);
}

// The bodies fail at different stages: the first is a well-formed JSON string that matches no
// code, the one without quotes and the empty one are not JSON, number and object are JSON of the
// wrong type, and the last is a string of 100000 characters.
INSTANTIATE_TEST_SUITE_P(Bodies, BadCodeTest,
                         testing::Values(BadCodeBody{"UnknownCode", R"("AAAAAAAAAAAAAAAAAAAA")"},
                                         BadCodeBody{"CodeWithoutQuotes", "AAAAAAAAAAAAAAAAAAAA"},
                                         BadCodeBody{"Number", "12345"}, BadCodeBody{"Object", R"({"code":"A"})"},
                                         BadCodeBody{"Empty", ""},
                                         BadCodeBody{"Huge", "\"" + std::string(100000, 'A') + "\""}),
                         [](const auto& row) { return std::string(row.param.name); });

struct AmountCase {
    const char* name;
    const char* amount;
    int status;
};

class PaymentLinkTest : public JournalTest, public testing::WithParamInterface<AmountCase> {};

TEST_P(PaymentLinkTest, OneTo999Euros) {
    // The amount goes into the path as it stands, in whole euros. The empty one leaves
    // "/aufwerter/create/?user_id=1", which must also give 400 and not some other status.
    const auto res = api.post(std::string("/aufwerter/create/") + GetParam().amount + "?user_id=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, GetParam().status);
    if (res->status == 200) {
        const auto body = json::parse(res->body);
        EXPECT_TRUE(body["link"].is_string());
        EXPECT_TRUE(
            body["link"].get<std::string>().starts_with("https://localhost:" + std::to_string(service.port()) + "/"));
    }
}

INSTANTIATE_TEST_SUITE_P(Amounts, PaymentLinkTest,
                         testing::Values(AmountCase{"One", "1", 200}, AmountCase{"Max", "999", 200},
                                         AmountCase{"Zero", "0", 400}, AmountCase{"TooMuch", "1000", 400},
                                         AmountCase{"Negative", "-5", 400}, AmountCase{"Decimal", "5.50", 400},
                                         AmountCase{"Text", "zehn", 400}, AmountCase{"Missing", "", 400}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(JournalTest, PaymentLinkForAnUnknownUserIsRefused) {
    EXPECT_EQ(api.post("/aufwerter/create/10?user_id=4242")->status, 400);
    // Leaving out the user is refused just like naming one that does not exist.
    EXPECT_EQ(api.post("/aufwerter/create/10")->status, 400);
}

// Follows a payment page the way a browser does: open the link, press a button.
std::string pressButton(ApiClient& api, const std::string& link, const std::string& button) {
    // Drops scheme, host and port, since the client is already bound to the service. A link
    // without this path would make substr throw and so fail the test.
    const auto path = link.substr(link.find("/aufwerter/"));
    const auto page = api.get(path);
    EXPECT_EQ(page->status, 200);
    // The button text becomes part of the pattern unescaped, so callers pass plain paths without
    // regex characters. The group captures the whole action value, including whatever surrounds
    // that path.
    const std::regex form("action=\"([^\"]*" + button + "[^\"]*)\"");
    std::smatch match;
    if (!std::regex_search(page->body, match, form)) {
        // ASSERT macros need a function that returns void, so the failure is recorded by hand and
        // an empty target goes back.
        ADD_FAILURE() << "no " << button << " button in " << page->body;
        return {};
    }
    const auto res = api.post(match[1].str(), {}, "", "application/x-www-form-urlencoded");
    EXPECT_EQ(res->status, 200);
    // The target is returned so that a test can submit the same form again.
    return match[1].str();
}

TEST_F(JournalTest, PaymentPageBooksOnSuccessOnlyOnce) {
    const auto userId = bodyJson(api.get("/api/v1/user", demo))["id"].get<int>();
    const auto link = json::parse(api.post("/aufwerter/create/15?user_id=" + std::to_string(userId))->body)["link"]
                          .get<std::string>();
    const auto target = pressButton(api, link, "/aufwerter/success");
    EXPECT_NE(target.find("/aufwerter/success"), std::string::npos);
    EXPECT_EQ(api.credit(demo), 3500);
    EXPECT_EQ(bodyJson(api.get("/api/v1/journal", demo)).front()["value"], 1500);
    // Reloading the success page books nothing more.
    api.post(target, {}, "", "application/x-www-form-urlencoded");
    api.get(target);
    EXPECT_EQ(api.credit(demo), 3500);

    const auto cancelled =
        json::parse(api.post("/aufwerter/create/7?user_id=" + std::to_string(userId))->body)["link"].get<std::string>();
    const auto cancelTarget = pressButton(api, cancelled, "/aufwerter/cancel");
    EXPECT_NE(cancelTarget.find("/aufwerter/cancel"), std::string::npos);
    // A success after the cancel does not book either.
    api.post(std::regex_replace(cancelTarget, std::regex("cancel"), "success"), {}, "",
             "application/x-www-form-urlencoded");
    EXPECT_EQ(api.credit(demo), 3500);
}

TEST_F(JournalTest, GuidePageIsServed) {
    // The page has to answer directly with 200 under both spellings, with and without the final
    // slash.
    for (const char* path : {"/service/dadevavarad/quirevo-anleitung/", "/service/dadevavarad/quirevo-anleitung"}) {
        const auto res = api.get(path);
        ASSERT_EQ(res->status, 200) << path;
        EXPECT_TRUE(res->get_header_value("Content-Type").starts_with("text/html"));
        EXPECT_NE(res->body.find("Quirevo"), std::string::npos);
    }
}

} // namespace
} // namespace quirevo::backend::test
