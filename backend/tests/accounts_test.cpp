/*
 * Checks registration, login, tokens and account settings over HTTP: a client sends requests to a
 * service built for the test, and the tests compare status codes and JSON bodies. Tables drive the
 * registration, login and missing-key checks, one test per row. The others log in, carry the
 * returned token through several requests and often depend on their order, since a later request
 * shows what an earlier one changed or left alone.
 */
#include <gtest/gtest.h>

#include "crypto.h"
#include "test_service.h"

namespace quirevo::backend::test {
namespace {

// GoogleTest builds a new fixture for each test and each table row. That is why several rows can
// register "anna", and why token counts start from nothing.
class AccountsTest : public testing::Test {
protected:
    // Declared before the client, which is built from it and must be destroyed first.
    TestService service;
    ApiClient api{service};
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The body is raw text rather than a JSON value, so that broken JSON can be sent as well.
struct RegistrationCase {
    const char* name;
    std::string body;
    int status;
};

// Adds only the parameter interface, because the fixture already derives from testing::Test.
class RegistrationTest : public AccountsTest, public testing::WithParamInterface<RegistrationCase> {};

TEST_P(RegistrationTest, AnswersWithTheContractStatus) {
    const auto res = api.post("/api/v1/user", {}, GetParam().body, "application/json; charset=utf-8");
    // Without a response the result holds nothing to read, so the test must stop here.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, GetParam().status) << res->body;
}

// The rows separate four answers: 204 for a created account, 470 for a name in use, 471 for a
// value that breaks a rule, and 400 for a body of the wrong shape. "DEMO" collides with the
// existing "demo", so names compare without regard to case. The all-digit name is refused as it
// could be taken for a card number, which login accepts in place of a name. Umlauts are refused in
// a name but accepted in a password.
INSTANTIATE_TEST_SUITE_P(
    Bodies, RegistrationTest,
    testing::Values(RegistrationCase{"Valid", R"({"name":"anna","password":"geheim123","email":"a@b.de"})", 204},
                    RegistrationCase{"WithoutEmail", R"({"name":"anna","password":"geheim123"})", 204},
                    RegistrationCase{"UmlautPassword", R"({"name":"anna","password":"Müller-ß-123"})", 204},
                    RegistrationCase{"NameTaken", R"({"name":"demo","password":"geheim123"})", 470},
                    RegistrationCase{"NameTakenOtherCase", R"({"name":"DEMO","password":"geheim123"})", 470},
                    RegistrationCase{"NameWithBlank", R"({"name":"an na","password":"geheim123"})", 471},
                    RegistrationCase{"NameWithColon", R"({"name":"an:na","password":"geheim123"})", 471},
                    RegistrationCase{"NameWithSlash", R"({"name":"../anna","password":"geheim123"})", 471},
                    RegistrationCase{"NameWithUmlaut", R"({"name":"jürgen","password":"geheim123"})", 471},
                    RegistrationCase{"NameAllDigits", R"({"name":"81234567","password":"geheim123"})", 471},
                    RegistrationCase{"Name33Characters",
                                     R"({"name":"abcdefghijabcdefghijabcdefghijabc","password":"geheim123"})", 471},
                    RegistrationCase{"Password33Characters",
                                     R"({"name":"anna","password":"abcdefghijabcdefghijabcdefghijabc"})", 471},
                    RegistrationCase{"EmptyPassword", R"({"name":"anna","password":""})", 471},
                    RegistrationCase{"NameAsNumber", R"({"name":17,"password":"geheim123"})", 400},
                    RegistrationCase{"EmailAsNumber", R"({"name":"anna","password":"geheim123","email":5})", 400},
                    RegistrationCase{"MissingPassword", R"({"name":"anna"})", 400},
                    RegistrationCase{"ArrayBody", R"(["anna","geheim123"])", 400},
                    RegistrationCase{"BrokenJson", R"({"name":"anna",)", 400}, RegistrationCase{"EmptyBody", "", 400}),
    [](const auto& row) { return std::string(row.param.name); });

// login holds a name or a card number, secret a password or a PIN; the service has to tell which
// it was given.
struct LoginCase {
    const char* name;
    const char* login;
    const char* secret;
    bool accepted;
};

class LoginTest : public AccountsTest, public testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, AcceptsNameOrCardWithPasswordOrPin) {
    const std::string token = api.login(GetParam().login, GetParam().secret);
    // The client returns an empty token for a refused login, so only its emptiness is compared.
    EXPECT_EQ(!token.empty(), GetParam().accepted);
}

// The first four rows pair each kind of login with each kind of secret. The refused ones stay
// close to a valid pair: "demo12345" is one character too long, "1235" is off in its last digit.
INSTANTIATE_TEST_SUITE_P(Credentials, LoginTest,
                         testing::Values(LoginCase{"NameAndPassword", "demo", "demo1234", true},
                                         LoginCase{"NameAndPin", "demo", "1234", true},
                                         LoginCase{"CardAndPassword", "81234567", "demo1234", true},
                                         LoginCase{"CardAndPin", "81234567", "1234", true},
                                         LoginCase{"WrongPassword", "demo", "demo12345", false},
                                         LoginCase{"WrongPin", "demo", "1235", false},
                                         LoginCase{"UnknownName", "nobody", "demo1234", false},
                                         LoginCase{"UnknownCard", "11111111", "1234", false},
                                         LoginCase{"EmptyPassword", "demo", "", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Timing must not tell which names exist: an unknown name costs the password hashing of a known one.
TEST_F(AccountsTest, UnknownLoginsCostThePasswordWorkOfKnownOnes) {
    // Counts key derivations instead of measuring time, so the load on the machine cannot sway the
    // result. The counter keeps running, hence the difference.
    const auto derivations = [&](const std::string& login, const std::string& secret) {
        const auto before = crypto::passwordDerivations();
        // A login that succeeded would measure a different case.
        EXPECT_TRUE(api.login(login, secret).empty());
        return crypto::passwordDerivations() - before;
    };
    const auto known = derivations("demo", "wrong-pw");
    // Pins the number itself; otherwise the comparisons below would also hold if no login did any
    // hashing.
    EXPECT_EQ(known, 1u);
    EXPECT_EQ(derivations("nobody", "wrong-pw"), known);
    // Covers the card number and PIN form, which must not answer with less work either.
    EXPECT_EQ(derivations("11111111", "1234"), known) << "unknown card number";
}

TEST_F(AccountsTest, TokenIsABase64JsonStringThatOpensTheAccount) {
    // Sends the header by hand instead of using login(), because the raw response body is what is
    // being checked.
    const auto res = api.post("/api/v1/user/tokens", {}, "", "",
                              {{"Authorization", "Basic " + crypto::base64Encode("demo:demo1234")}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // The body is a JSON string with its quotes, so it has to be parsed before it can serve as a
    // token.
    const auto token = json::parse(res->body);
    ASSERT_TRUE(token.is_string());
    const auto decoded = crypto::base64Decode(token.get<std::string>());
    ASSERT_TRUE(decoded.has_value());
    // 16 bytes are 128 bits, enough that a random token cannot be guessed.
    EXPECT_GE(decoded->size(), 16u);

    const auto user = bodyJson(api.get("/api/v1/user", token.get<std::string>()));
    EXPECT_EQ(user["name"], "demo");
    // Card and PIN must arrive as JSON numbers; the same digits in quotes would fail the
    // comparison.
    EXPECT_EQ(user["card"], 81234567);
    EXPECT_EQ(user["pin"], 1234);
    EXPECT_EQ(user["credit"], 2000);
    EXPECT_TRUE(user["email"].is_string());
    EXPECT_TRUE(user["id"].is_number_integer());
    // The login above is the first in this new service, so exactly one token exists.
    EXPECT_EQ(user["tokens"], 1);
    EXPECT_TRUE(user["token_id"].is_number_integer());
}

TEST_F(AccountsTest, MalformedBasicAuthorizationIsRefused) {
    // Each header fails at a different step: no credentials at all, text that is not base64, valid
    // base64 without the colon between name and password, and another scheme. All must end in 401
    // rather than in a parsing error.
    const std::vector<std::string> headers = {"Basic", "Basic !!!", "Basic " + crypto::base64Encode("demo"),
                                              "Bearer abc"};
    for (const auto& header : headers) {
        const auto res = api.post("/api/v1/user/tokens", {}, "", "", {{"Authorization", header}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401) << header;
    }
}

// One endpoint that needs a key. The path may carry a query, so that a request is refused for its
// key and not for a missing parameter.
struct KeyCase {
    const char* name;
    const char* method;
    const char* path;
};

class ApiKeyTest : public AccountsTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ApiKeyTest, MissingOrUnknownKeyIs401) {
    const auto& c = GetParam();
    // An empty key and one that no login has issued.
    for (const std::string token : {"", "dW5rbm93bg=="}) {
        // A method other than GET, DELETE or PUT is sent as POST, so a misspelt one in the table
        // would test the wrong request.
        httplib::Result res = std::string(c.method) == "GET"      ? api.get(c.path, token)
                              : std::string(c.method) == "DELETE" ? api.del(c.path, token)
                              : std::string(c.method) == "PUT"    ? api.put(c.path, token, "{}")
                                                                  : api.post(c.path, token, "");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401) << c.method << " " << c.path << " with key '" << token << "'";
    }
}

// Bodies are empty or "{}", and ids such as job 1 need not exist, so 401 comes back only if the
// key is checked before the body is parsed or anything is looked up. A new route that needs a key
// belongs in this table.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, ApiKeyTest,
    testing::Values(
        KeyCase{"Logout", "POST", "/api/v1/user/logout"}, KeyCase{"User", "GET", "/api/v1/user"},
        KeyCase{"Name", "PUT", "/api/v1/user/name"}, KeyCase{"Email", "PUT", "/api/v1/user/email?email=a@b.c"},
        KeyCase{"Password", "PUT", "/api/v1/user/password"}, KeyCase{"GetOptions", "GET", "/api/v1/user/options"},
        KeyCase{"PutOptions", "PUT", "/api/v1/user/options"}, KeyCase{"Tokens", "GET", "/api/v1/user/tokens"},
        KeyCase{"DeleteTokens", "DELETE", "/api/v1/user/tokens"},
        KeyCase{"DeleteToken", "DELETE", "/api/v1/user/tokens/1"}, KeyCase{"Jobs", "GET", "/api/v1/jobs"},
        KeyCase{"DeleteJobs", "DELETE", "/api/v1/jobs"}, KeyCase{"DeleteJob", "DELETE", "/api/v1/jobs/1"},
        KeyCase{"JobOptions", "PUT", "/api/v1/jobs/1/options"},
        KeyCase{"CopyJob", "POST", "/api/v1/jobs/1?image=false"},
        KeyCase{"Print", "POST", "/api/v1/printers/44332/queue?id=1"},
        KeyCase{"Lock", "POST", "/api/v1/printers/44332/queue"},
        KeyCase{"Release", "DELETE", "/api/v1/printers/44332/queue"}, KeyCase{"Pdf", "GET", "/api/v1/jobs/1/pdf"},
        KeyCase{"Preview", "GET", "/api/v1/jobs/1/preview/0"}, KeyCase{"Queue", "GET", "/api/v1/jobs/queue"},
        KeyCase{"Upload", "POST", "/api/v1/jobs/queue"}, KeyCase{"Journal", "GET", "/api/v1/journal"},
        KeyCase{"Credit", "GET", "/api/v1/journal/credit"}, KeyCase{"TopUpCode", "POST", "/api/v1/journal"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AccountsTest, LogoutEndsOnlyThatToken) {
    const auto first = api.login("demo", "demo1234");
    // Logging in with the PIN gives a token of its own; the first one stays valid beside it.
    const auto second = api.login("demo", "1234");
    const auto res = api.post("/api/v1/user/logout", first);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 205);
    EXPECT_EQ(api.get("/api/v1/user", first)->status, 401);
    // Shows that the logout removed one token and not the user's whole set.
    EXPECT_EQ(api.get("/api/v1/user", second)->status, 200);
}

TEST_F(AccountsTest, TokenListShowsEachLoginAsItCameIn) {
    // Parentheses, a semicolon and quotes must come back unchanged, which shows that the header is
    // stored as sent and escaped properly in the JSON.
    const std::string agent = "Mozilla/5.0 (X11; Linux) QuirevoClient/0.1 \"quoted\"";
    const auto mine = api.login("demo", "demo1234", agent);
    // The token is not needed; the login is made only so that the list has a second entry.
    api.login("demo", "demo1234", "curl/8.0");
    const auto tokens = bodyJson(api.get("/api/v1/user/tokens", mine));
    ASSERT_EQ(tokens.size(), 2u);
    // Relies on the list being in login order, oldest first.
    EXPECT_EQ(tokens[0]["user_agent"], agent);
    EXPECT_EQ(tokens[1]["user_agent"], "curl/8.0");
    for (const auto& t : tokens) {
        EXPECT_TRUE(t["id"].is_number_integer());
        EXPECT_EQ(t["ip"], "127.0.0.1");
        EXPECT_TRUE(t["location"].is_string());
        EXPECT_TRUE(t["created"].is_number_integer());
        EXPECT_GE(t["updated"].get<std::int64_t>(), t["created"].get<std::int64_t>());
        // The tolerance of 60 also fixes the unit as seconds: a value in milliseconds would be
        // about a thousand times too large.
        EXPECT_NEAR(t["created"].get<double>(), static_cast<double>(std::time(nullptr)), 60.0);
    }
    const auto user = bodyJson(api.get("/api/v1/user", mine));
    // token_id names the token that made the request, here the first login, which lets a client
    // find itself in the list.
    EXPECT_EQ(user["token_id"], tokens[0]["id"]);
    EXPECT_EQ(user["tokens"], 2);
}

TEST_F(AccountsTest, DeletingTokensLogsOutOtherDevices) {
    const auto mine = api.login("demo", "demo1234");
    const auto other = api.login("demo", "demo1234");
    const auto third = api.login("demo", "demo1234");
    const auto stranger = api.newUser("stranger");
    const auto tokens = bodyJson(api.get("/api/v1/user/tokens", mine));
    // The second entry belongs to the second login, since the list keeps login order.
    const auto otherId = tokens[1]["id"].get<std::int64_t>();

    // A token of another user gets the same 404 as one that does not exist, so the answer does not
    // reveal that the id is in use. The next request shows that it was not deleted.
    EXPECT_EQ(api.del("/api/v1/user/tokens/" + std::to_string(otherId), stranger)->status, 404);
    EXPECT_EQ(api.del("/api/v1/user/tokens/" + std::to_string(otherId), mine)->status, 205);
    EXPECT_EQ(api.get("/api/v1/user", other)->status, 401);
    // The same request again: the token is gone, so the id is now unknown.
    EXPECT_EQ(api.del("/api/v1/user/tokens/" + std::to_string(otherId), mine)->status, 404);
    // The number does not fit into 64 bits. It must count as an unknown id and not wrap round to
    // another one or cause a server error.
    EXPECT_EQ(api.del("/api/v1/user/tokens/99999999999999999999999", mine)->status, 404);

    // Without an id the request ends the user's other logins but spares the one that asks. The
    // stranger's token stays valid too, so the deletion keeps to one user.
    EXPECT_EQ(api.del("/api/v1/user/tokens", mine)->status, 205);
    EXPECT_EQ(api.get("/api/v1/user", third)->status, 401);
    EXPECT_EQ(api.get("/api/v1/user", mine)->status, 200);
    EXPECT_EQ(api.get("/api/v1/user", stranger)->status, 200);
    EXPECT_EQ(bodyJson(api.get("/api/v1/user/tokens", mine)).size(), 1u);
}

TEST_F(AccountsTest, PasswordChangeNeedsTheOldPassword) {
    // newUser() registers the account and returns a token for it, so the login below is a second,
    // separate one.
    const auto token = api.newUser("paula", "altes-pw");
    const auto otherDevice = api.login("paula", "altes-pw");
    const auto change = [&](const std::string& oldPw, const std::string& newPw) {
        // Both passwords sit inside a "password" object; the request two lines after this helper
        // sends them without it and gets 400.
        return api.put("/api/v1/user/password", token, json{{"password", {{"old", oldPw}, {"new", newPw}}}}.dump())
            ->status;
    };
    // The refused attempts come first on purpose: the last change still names "altes-pw" as the
    // old password, so it succeeds only if none of them altered anything.
    EXPECT_EQ(change("falsch", "neues-pw"), 403);
    EXPECT_EQ(api.put("/api/v1/user/password", token, R"({"old":"altes-pw","new":"x"})")->status, 400);
    EXPECT_EQ(change("altes-pw", std::string(33, 'x')), 471);
    EXPECT_EQ(change("altes-pw", "neues-pw"), 204);
    EXPECT_TRUE(api.login("paula", "altes-pw").empty());
    EXPECT_FALSE(api.login("paula", "neues-pw").empty());
    // The token that made the change stays valid, while the login on the other device is ended.
    EXPECT_EQ(api.get("/api/v1/user", token)->status, 200);
    EXPECT_EQ(api.get("/api/v1/user", otherDevice)->status, 401);
}

TEST_F(AccountsTest, NameAndEmailChanges) {
    const auto token = api.newUser("bernd");
    api.newUser("clara");
    // The body is a bare JSON string, so its quotes are part of what is sent. An object in its
    // place, as two lines further down, is 400.
    EXPECT_EQ(api.put("/api/v1/user/name", token, R"("clara")")->status, 470);
    EXPECT_EQ(api.put("/api/v1/user/name", token, R"("mit leerzeichen")")->status, 471);
    EXPECT_EQ(api.put("/api/v1/user/name", token, R"({"name":"x"})")->status, 400);
    EXPECT_EQ(api.put("/api/v1/user/name", token, R"("bernd2")")->status, 205);
    // The address is percent-encoded because a bare plus sign in a query is read as a space;
    // "b%2Bx%40" must come back as "b+x@".
    EXPECT_EQ(api.put("/api/v1/user/email?email=b%2Bx%40example.org", token, "")->status, 205);
    // Without the parameter the request is refused, and the stored address read back below is
    // still the one set before.
    EXPECT_EQ(api.put("/api/v1/user/email", token, "")->status, 400);
    const auto user = bodyJson(api.get("/api/v1/user", token));
    EXPECT_EQ(user["name"], "bernd2");
    EXPECT_EQ(user["email"], "b+x@example.org");
    // The new name works for login with the unchanged password that newUser() sets by default.
    EXPECT_FALSE(api.login("bernd2", "secret-pw").empty());
}

TEST_F(AccountsTest, DefaultOptionsKeepTheirTypesAndRefuseWrongOnes) {
    const auto token = api.newUser("dora");
    const auto fresh = bodyJson(api.get("/api/v1/user/options", token));
    // Compares the whole object, so an option that is added, missing or of another type fails:
    // false and 0 are different JSON values.
    EXPECT_EQ(fresh, json::parse(R"({"color":false,"duplex":0,"copies":1,"collate":false,"a3":false,"range":"",)"
                                 R"("nup":1,"nuppageorder":0,"keep":false,"bypass":false,"displayname":""})"));
    // Sends three of the options only.
    EXPECT_EQ(api.put("/api/v1/user/options", token, R"({"color":true,"copies":3,"duplex":1})")->status, 205);
    // A number in quotes is refused rather than converted.
    EXPECT_EQ(api.put("/api/v1/user/options", token, R"({"copies":"3"})")->status, 400);
    EXPECT_EQ(api.put("/api/v1/user/options", token, "not json")->status, 400);
    // Read after the two refused requests, so it also shows that they left the stored options
    // untouched.
    const auto stored = bodyJson(api.get("/api/v1/user/options", token));
    EXPECT_EQ(stored["color"], true);
    EXPECT_EQ(stored["copies"], 3);
    EXPECT_EQ(stored["duplex"], 1);
}

} // namespace
} // namespace quirevo::backend::test
