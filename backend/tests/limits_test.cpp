#include <gtest/gtest.h>

#include "crypto.h"
#include "raw_tls.h"
#include "test_service.h"

namespace quirevo::backend::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMaxBody = 4096;

class LimitsTest : public testing::Test {
protected:
    RawTlsConnection connect(const std::string& source = {}, std::chrono::seconds timeout = 5s) {
        return RawTlsConnection(service.port(), service.dataDir() / "ca.pem", timeout, source);
    }
    std::string request(const std::string& head, const std::string& body = {}) {
        return head + "\r\nHost: localhost\r\nX-Api-Key: " + token + "\r\n\r\n" + body;
    }

    FakeServiceClock time;
    AnswerCount answers;
    TestService service{{.configure = [this](ServiceConfig& config) {
        config.clock = time.clock();
        config.requestLog = answers.log();
        config.maxBodyBytes = kMaxBody;
        config.connections.perAddress = 3;
        config.connections.requestTime = 10s;
        config.connections.keepAlive = 60s;
    }}};
    ApiClient api{service};
    std::string token = api.login("demo", "demo1234");
};

struct UnframedCase {
    const char* name;
    const char* head;
    int status;
};

class UnframedRequestTest : public LimitsTest, public testing::WithParamInterface<UnframedCase> {};

// The connection's own timeout (5 s) is far below the time the service used to wait for a body.
TEST_P(UnframedRequestTest, HasAnEmptyBodyAndIsAnsweredAtOnce) {
    auto connection = connect();
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(request(GetParam().head)));
    const auto answer = connection.readAnswer();
    EXPECT_EQ(RawTlsConnection::status(answer), GetParam().status) << answer.value_or("no answer");
    // The connection stays usable for the next request.
    ASSERT_TRUE(connection.send(request("GET /api/v1/journal/credit HTTP/1.1")));
    EXPECT_EQ(RawTlsConnection::status(connection.readAnswer()), 200);
}

INSTANTIATE_TEST_SUITE_P(Methods, UnframedRequestTest,
                         testing::Values(UnframedCase{"Registration", "POST /api/v1/user HTTP/1.1", 400},
                                         UnframedCase{"Upload", "POST /api/v1/jobs/queue?filename=a.pdf HTTP/1.1", 415},
                                         UnframedCase{"NameChange", "PUT /api/v1/user/name HTTP/1.1", 400},
                                         UnframedCase{"OtherDevicesLogout", "DELETE /api/v1/user/tokens HTTP/1.1",
                                                      205}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LimitsTest, UnframedLoginIsAnsweredAtOnce) {
    auto connection = connect();
    ASSERT_TRUE(connection.send("POST /api/v1/user/tokens HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic " +
                                crypto::base64Encode("demo:demo1234") + "\r\n\r\n"));
    EXPECT_EQ(RawTlsConnection::status(connection.readAnswer()), 200);
}

TEST_F(LimitsTest, BodiesAboveTheLimitAre413) {
    const auto atLimit =
        api.post("/api/v1/jobs/queue?filename=a.pdf", token, std::string(kMaxBody, 'x'), "application/pdf");
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->status, 415) << "a body at the limit is read and judged by its content";
    const auto above =
        api.post("/api/v1/jobs/queue?filename=a.pdf", token, std::string(kMaxBody + 1, 'x'), "application/pdf");
    ASSERT_TRUE(above);
    EXPECT_EQ(above->status, 413);
    EXPECT_EQ(bodyJson(above).value("error", ""), "body too large");
}

// The HTTP library reads chunked bodies without any size limit, so they are refused unread.
TEST_F(LimitsTest, ChunkedBodiesAreRefusedUnread) {
    std::string chunks;
    for (int i = 0; i < 5; ++i) {
        chunks += "400\r\n" + std::string(1024, 'x') + "\r\n";
    }
    auto connection = connect();
    ASSERT_TRUE(connection.send("POST /api/v1/jobs/queue?filename=a.pdf HTTP/1.1\r\nHost: localhost\r\nX-Api-Key: " +
                                token + "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n"));
    EXPECT_EQ(RawTlsConnection::status(connection.readAnswer()), 411);
    EXPECT_TRUE(connection.closedByPeer()) << "the unread body must not be taken for the next request";
}

TEST_F(LimitsTest, HeadersAboveTheLimitAre431) {
    const std::string big(6000, 'a');
    auto connection = connect();
    ASSERT_TRUE(connection.send("GET /api/v1/user HTTP/1.1\r\nHost: localhost\r\nX-A: " + big + "\r\nX-B: " + big +
                                "\r\nX-C: " + big + "\r\nX-Api-Key: " + token + "\r\n\r\n"));
    EXPECT_EQ(RawTlsConnection::status(connection.readAnswer()), 431);
}

TEST_F(LimitsTest, OneAddressGetsOnlyItsShareOfConnections) {
    // The fixture's client keeps one connection open; two more fill the share of three.
    std::vector<std::unique_ptr<RawTlsConnection>> open;
    for (int i = 0; i < 2; ++i) {
        open.push_back(std::make_unique<RawTlsConnection>(service.port(), service.dataDir() / "ca.pem", 5s));
        ASSERT_TRUE(open.back()->connected()) << "connection " << i + 1;
    }
    EXPECT_FALSE(connect().connected());
    EXPECT_TRUE(connect("127.0.0.2").connected()) << "other addresses are not concerned";

    // A closed connection frees its place once its worker has noticed.
    open.pop_back();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool again = false;
    while (!again && std::chrono::steady_clock::now() < deadline) {
        again = connect().connected();
    }
    EXPECT_TRUE(again);
}

TEST_F(LimitsTest, HandshakesUnderWayCountAgainstTheAddressesShare) {
    // The fixture's client keeps one connection open; two handshakes that trickle in take the rest.
    std::vector<std::unique_ptr<PartialHandshake>> trickling;
    for (int i = 0; i < 2; ++i) {
        trickling.push_back(std::make_unique<PartialHandshake>(service.port()));
        ASSERT_TRUE(trickling.back()->sendMore(10));
    }
    ASSERT_TRUE(service.waitForConnections("127.0.0.1", 3));
    EXPECT_FALSE(connect().connected());
    EXPECT_TRUE(connect("127.0.0.2").connected());
}

// Each byte of a handshake must not buy time: the request time runs from the connection's start.
TEST_F(LimitsTest, AHandshakeThatTricklesIsCutOffAfterTheRequestTime) {
    PartialHandshake trickling(service.port(), "127.0.0.2");
    ASSERT_TRUE(trickling.sendMore(1));
    EXPECT_TRUE(service.waitForConnections("127.0.0.2", 1)) << "the handshake is not counted";
    for (int second = 1; second < 10; ++second) {
        time.advance(1s);
        ASSERT_TRUE(trickling.sendMore(1)) << "cut off after " << second << " s";
    }
    time.advance(1s);
    EXPECT_TRUE(trickling.closedByPeer());
}

TEST_F(LimitsTest, ASlowHeaderIsCutOffAfterTheRequestTime) {
    auto slow = connect({}, 10s);
    ASSERT_TRUE(slow.send("GET /api/v1/user HTTP/1.1\r\nHost: loc"));
    time.advance(10s);
    EXPECT_TRUE(slow.closedByPeer());
}

// Each connection holds a worker: a client must not wait for ever behind idle connections.
TEST(ConnectionWorkers, IdleConnectionsGiveTheirWorkersToWaitingClientsInTime) {
    FakeServiceClock time;
    AnswerCount answers;
    TestService service{{.configure = [&](ServiceConfig& config) {
        config.clock = time.clock();
        config.requestLog = answers.log();
        config.connections.threads = 2;
        config.connections.keepAlive = 60s;
        config.connections.requestTime = 10s;
    }}};
    const auto ca = service.dataDir() / "ca.pem";
    const std::string credit = "GET /api/v1/journal/credit HTTP/1.1\r\nHost: localhost\r\n\r\n";
    std::vector<std::unique_ptr<RawTlsConnection>> idle;
    for (int i = 0; i < 2; ++i) {
        idle.push_back(std::make_unique<RawTlsConnection>(service.port(), ca, 10s));
        ASSERT_TRUE(idle.back()->send(credit));
        ASSERT_EQ(RawTlsConnection::status(idle.back()->readAnswer()), 401);
    }
    ASSERT_TRUE(answers.waitFor(2));
    // Both workers wait on their idle connections; this client's handshake waits for a worker.
    std::optional<std::string> answer;
    std::thread waiting([&] {
        RawTlsConnection third(service.port(), ca, 20s);
        if (third.send(credit)) {
            answer = third.readAnswer();
        }
    });
    time.advance(70s);
    waiting.join();
    EXPECT_EQ(RawTlsConnection::status(answer), 401);
}

// More handshakes trickle in than the service has workers, from twelve addresses that each stay
// within their share; a client beside them must still be served at once. (Scaled down from 300
// handshakes against 256 workers, which README.md measures.)
TEST(TricklingHandshakes, DoNotKeepOtherClientsWaiting) {
    TestService service{{.configure = [](ServiceConfig& config) { config.connections.threads = 16; }}};
    std::vector<std::unique_ptr<PartialHandshake>> trickling;
    for (int i = 0; i < 48; ++i) {
        trickling.push_back(
            std::make_unique<PartialHandshake>(service.port(), "127.0.0." + std::to_string(2 + i % 12), 20s));
        ASSERT_TRUE(trickling.back()->sendMore(5)) << "connection " << i;
    }
    httplib::SSLClient client("localhost", service.port());
    client.set_ca_cert_path((service.dataDir() / "ca.pem").string());
    client.enable_server_certificate_verification(true);
    // Far below the ten seconds that a stalled handshake held a worker for.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    const auto start = std::chrono::steady_clock::now();
    const auto res = client.Get("/api/v1/journal/credit");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(res) << httplib::to_string(res.error()) << " after " << took.count() << " ms";
    EXPECT_EQ(res->status, 401);
    RecordProperty("answer_ms", static_cast<int>(took.count()));
}

TEST_F(LimitsTest, AnIdleConnectionIsCutOffAfterKeepAliveAndRequestTime) {
    auto idle = connect({}, 10s);
    ASSERT_TRUE(idle.send(request("GET /api/v1/journal/credit HTTP/1.1")));
    ASSERT_EQ(RawTlsConnection::status(idle.readAnswer()), 200);
    ASSERT_TRUE(answers.waitFor(2)); // the login's and this one
    time.advance(60s);
    // Still open: a request may follow.
    ASSERT_TRUE(idle.send(request("GET /api/v1/journal/credit HTTP/1.1")));
    ASSERT_EQ(RawTlsConnection::status(idle.readAnswer()), 200);
    ASSERT_TRUE(answers.waitFor(3));
    ASSERT_TRUE(idle.send("GET /api/v1/user HTTP/1.1\r\n"));
    time.advance(70s);
    EXPECT_TRUE(idle.closedByPeer());
}

} // namespace
} // namespace quirevo::backend::test
