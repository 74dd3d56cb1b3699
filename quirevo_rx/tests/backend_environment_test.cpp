#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <qcoro/qcorotask.h>

#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "case_name.h"
#include "common/clock.h"
#include "fake_clock.h"
#include "fault_proxy.h"
#include "models/client_type.h"
#include "run_task.h"
#include "test_https_server.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::TestCertificates;
using test::TestHttpsServer;

// The real environment against an HTTPS server that keeps the raw requests.
class BackendEnvironmentTest : public ::testing::Test {
protected:
    // Five seconds is ample for a local exchange, so a test that is about the timeout passes a
    // shorter one. The environments made here share the fixture's client and with it the
    // connections it keeps.
    BackendEnvironment makeEnvironment(std::chrono::milliseconds transferTimeout = 5s) {
        return BackendEnvironment(client, {server.host(), certificates.caFile(), transferTimeout});
    }

    // For tests that expect exactly one request. After a wrong count the caller still gets a
    // record, empty if nothing arrived, because front() on an empty container is undefined.
    TestHttpsServer::Received only() const {
        const auto all = server.received();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? TestHttpsServer::Received{} : all.front();
    }

    // The order matters: the server is built from the certificates, and the client, declared last,
    // is destroyed before the server it talks to.
    TestCertificates certificates;
    TestHttpsServer server{certificates};
    QNetworkAccessManager client;
};

TEST_F(BackendEnvironmentTest, SendsMethodPathQueryHeadersAndTextBodyAsGiven) {
    auto env = makeEnvironment();
    ApiRequest request(u"POST"_s, u"/jobs/queue"_s, env, QueryParameters{{u"filename"_s, u"Mein Brief.pdf"_s}});
    request.setHeader(u"Content-Type"_s, u"application/json"_s);
    // A POST goes on a connection of its own: the environment's choice wins.
    request.setHeader(u"Connection"_s, u"keep-alive"_s);
    request.setHeader(u"X-Api-Key"_s, u"dG9r"_s);
    request.setBody(u"{\"name\":\"Jörg\"}"_s);

    const ApiResponse response = test::runTask(env.send(request, ConnectionMode::Persistent));
    EXPECT_EQ(response.statusCode(), 200);
    EXPECT_EQ(response.bytes(), "ok");

    const auto r = only();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/v1/jobs/queue?filename=Mein%20Brief.pdf");
    EXPECT_EQ(r.headerCount("Connection"), 1u);
    EXPECT_EQ(r.header("Connection"), "close");
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.header("X-Api-Key"), "dG9r");
    EXPECT_EQ(r.body, "{\"name\":\"J\xc3\xb6rg\"}");
    EXPECT_NE(r.header("User-Agent").find(kUserAgentMarker.toString().toStdString()), std::string::npos);
}

TEST_F(BackendEnvironmentTest, ByteBodyKeepsItsContentTypeAndBytes) {
    auto env = makeEnvironment();
    ApiRequest request(u"PUT"_s, u"/jobs/7/options"_s, env);
    request.setHeader(u"Content-Type"_s, u"application/json"_s);
    // The length is spelled out because the body contains a zero byte: the JSON has 12 characters
    // and two raw bytes follow. Without it the array would stop at 12.
    const QByteArray body("{\"copies\":2}\x00\xff", 14);
    request.setBodyBytes(body);
    test::runTask(env.send(request, ConnectionMode::Persistent));
    const auto r = only();
    EXPECT_EQ(r.method, "PUT");
    // Unlike a text body, bytes say nothing about an encoding, so no charset is added.
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(QByteArray::fromStdString(r.body), body);
}

TEST_F(BackendEnvironmentTest, RequestWithoutQueryHasNoQuestionMark) {
    auto env = makeEnvironment();
    test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent));
    EXPECT_EQ(only().target, "/api/v1/jobs");
}

TEST_F(BackendEnvironmentTest, ReusesTheConnectionAcrossRequests) {
    auto env = makeEnvironment();
    for (int i = 0; i < 3; ++i) {
        test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent));
    }
    const auto all = server.received();
    ASSERT_EQ(all.size(), 3u);
    // The client's port identifies the TCP connection: equal ports mean that the request travelled
    // on the one already open.
    EXPECT_EQ(all[0].remotePort, all[1].remotePort);
    EXPECT_EQ(all[1].remotePort, all[2].remotePort);
}

TEST_F(BackendEnvironmentTest, OneOffConnectionIsNotKeptAlive) {
    auto env = makeEnvironment();
    test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs/queue"_s, env), ConnectionMode::OneOff));
    test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs/queue"_s, env), ConnectionMode::OneOff));
    const auto all = server.received();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].header("Connection"), "close");
    EXPECT_NE(all[0].remotePort, all[1].remotePort);
}

// A TLS handshake leaves its session in the context that its client shares with every connection
// to the host, for hours: the shared client, whose connection the polls keep, must not make one
// for each one-off exchange.
TEST_F(BackendEnvironmentTest, OneOffExchangesMakeNoHandshakeOnTheSharedClient) {
    auto env = makeEnvironment();
    // The signal fires after each completed TLS handshake of this client. Handshakes made by
    // another client for the one-off requests are not counted, which is the point of the test.
    int handshakes = 0;
    QObject::connect(&client, &QNetworkAccessManager::encrypted, &client, [&handshakes] { ++handshakes; });
    test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent));
    for (int i = 0; i < 3; ++i) {
        test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs/queue"_s, env), ConnectionMode::OneOff));
    }
    // A persistent request after the three one-off ones would need a second handshake if they had
    // closed or displaced the kept connection. In the server's list it is entry 4, the first
    // persistent one is entry 0, and 1 to 3 are the one-off ones.
    test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent));
    EXPECT_EQ(handshakes, 1);
    const auto all = server.received();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].remotePort, all[4].remotePort) << "the kept connection outlives the one-off exchanges";
    EXPECT_NE(all[1].remotePort, all[2].remotePort) << "each one-off exchange still has a connection of its own";
}

// Qt turns each of these statuses into an error of its own kind; every one is still an answer.
class BackendEnvironmentRefusal : public BackendEnvironmentTest, public ::testing::WithParamInterface<int> {};

// A refusal must keep its status and its body text, since callers read both; turning it into
// NetworkError would lose the server's reason.
TEST_P(BackendEnvironmentRefusal, IsAnAnswerNotAnError) {
    const int status = GetParam();
    server.route("POST", "/api/v1/journal", [status](const httplib::Request&, httplib::Response& r) {
        r.status = status;
        r.set_content("no such thing", "text/plain");
    });
    auto env = makeEnvironment();
    ApiRequest request(u"POST"_s, u"/journal"_s, env);
    request.setBodyBytes("\"code\"");
    const ApiResponse response = test::runTask(env.send(request, ConnectionMode::Persistent));
    EXPECT_EQ(response.statusCode(), status);
    EXPECT_EQ(response.text(), u"no such thing"_s);
}

INSTANTIATE_TEST_SUITE_P(Statuses, BackendEnvironmentRefusal,
                         ::testing::Values(400, 401, 403, 404, 409, 429, 500, 503));

struct RedirectCase {
    const char* name;
    // The number of redirects the server sends before it answers "arrived".
    int hops;
    bool followed;
};

class BackendEnvironmentRedirects : public BackendEnvironmentTest,
                                    public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(BackendEnvironmentRedirects, FollowsAtMostFive) {
    // Each hop redirects to the next lower number: "/hop/5" leads over 4, 3, 2 and 1 to 0, which
    // is five redirects and still allowed. "/hop/6" needs a sixth and must fail.
    server.route("GET", "/api/v1/hop/([0-9]+)", [](const httplib::Request& q, httplib::Response& r) {
        const int left = std::stoi(q.path.substr(q.path.rfind('/') + 1));
        if (left == 0) {
            r.set_content("arrived", "text/plain");
        } else {
            r.set_redirect("/api/v1/hop/" + std::to_string(left - 1), 302);
        }
    });
    auto env = makeEnvironment();
    const ApiRequest request(u"GET"_s, u"/hop/%1"_s.arg(GetParam().hops), env);
    if (GetParam().followed) {
        const ApiResponse response = test::runTask(env.send(request, ConnectionMode::Persistent));
        EXPECT_EQ(response.statusCode(), 200);
        EXPECT_EQ(response.bytes(), "arrived");
    } else {
        EXPECT_THROW(test::runTask(env.send(request, ConnectionMode::Persistent)), NetworkError);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BackendEnvironmentRedirects,
                         ::testing::Values(RedirectCase{"One", 1, true}, RedirectCase{"Five", 5, true},
                                           RedirectCase{"Six", 6, false}),
                         test::CaseName());

TEST_F(BackendEnvironmentTest, CertificateFromAnUnknownCaIsRefused) {
    const TestCertificates strangers; // a CA the client was never told about
    // Clients of their own make sure that neither attempt can travel on a connection that was
    // already accepted under the right CA.
    QNetworkAccessManager otherClient;
    BackendEnvironment withOtherCa(otherClient, {server.host(), strangers.caFile(), 5s});
    EXPECT_THROW(
        test::runTask(withOtherCa.send(ApiRequest(u"GET"_s, u"/jobs"_s, withOtherCa), ConnectionMode::Persistent)),
        NetworkError);
    QNetworkAccessManager thirdClient;
    // An empty CA file leaves the system's list, which doesn't contain the CA created for this
    // test.
    BackendEnvironment systemCasOnly(thirdClient, {server.host(), QString(), 5s});
    EXPECT_THROW(
        test::runTask(systemCasOnly.send(ApiRequest(u"GET"_s, u"/jobs"_s, systemCasOnly), ConnectionMode::Persistent)),
        NetworkError);
    // The refusal happens during the handshake, so no request, and no header with it, has reached
    // the server.
    EXPECT_TRUE(server.received().empty());
}

TEST_F(BackendEnvironmentTest, UnusableCaFileIsReportedAtOnce) {
    // The constructor throws, so a wrong path is noticed at start and not at the first request.
    EXPECT_THROW(BackendEnvironment(client, {server.host(), u"/nonexistent/ca.pem"_s, 5s}), std::runtime_error);
}

TEST_F(BackendEnvironmentTest, ServerThatNeverAnswersEndsInAnError) {
    server.route("GET", "/api/v1/slow", [](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(1500ms);
        r.set_content("late", "text/plain");
    });
    // The server needs 1500 ms to answer and the client gives up after 300 ms, so the late answer
    // can't make the test pass.
    auto env = makeEnvironment(300ms);
    EXPECT_THROW(test::runTask(env.send(ApiRequest(u"GET"_s, u"/slow"_s, env), ConnectionMode::Persistent)),
                 NetworkError);
}

TEST_F(BackendEnvironmentTest, TheExchangeLimitCountsOnTheGivenClock) {
    server.route("GET", "/api/v1/slow", [](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(1500ms);
        r.set_content("late", "text/plain");
    });
    test::FakeClock clock;
    // The transfer timeout of 5 s is longer than the server's 1.5 s, so it can't be what ends the
    // exchange; the 10 minutes pass on the fake clock alone.
    auto env = BackendEnvironment(client, {.host = server.host(),
                                           .caFile = certificates.caFile(),
                                           .transferTimeout = 5s,
                                           .exchangeLimit = 10min,
                                           .clock = &clock});
    auto task = test::startTask(env.send(ApiRequest(u"GET"_s, u"/slow"_s, env), ConnectionMode::Persistent));
    // The clock may be moved only once the limit is registered on it. Advancing earlier would let
    // the limit start from the later time, and the steps below would no longer add up to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCalls() > 0; }, 2000));
    // One millisecond short of the limit the exchange must still run; the 100 ms of real time give
    // a premature end the chance to show.
    clock.advance(10min - 1ms);
    EXPECT_FALSE(task.waitDone(100ms));
    clock.advance(1ms);
    ASSERT_TRUE(task.waitDone(1s)) << "ends on the clock, long before the answer";
    EXPECT_THROW(task.rethrow(), NetworkError);
}

// A document on a slow line may take longer to go out than the whole exchange may last: the
// limit counts from the last piece sent, and the sender hears how far it is.
TEST_F(BackendEnvironmentTest, ADocumentStillGoingOutOutlastsTheExchangeLimitAndReportsItsProgress) {
    server.route("POST", "/api/v1/jobs/queue", [](const httplib::Request&, httplib::Response& r) {
        r.status = 202;
        r.set_content("\"uid\"", "application/json");
    });
    // The first half over a second in steps of 125 ms, the rest at full speed. The sockets on
    // both ends buffer far less than the second half, so the sender goes on sending throughout.
    server.readBodiesSlowly(1024 * 1024, 128 * 1024, 125ms);
    auto env = BackendEnvironment(
        client,
        {.host = server.host(), .caFile = certificates.caFile(), .transferTimeout = 5s, .exchangeLimit = 800ms});
    const QByteArray document(2 * 1024 * 1024, 'x');
    ApiRequest request(u"POST"_s, u"/jobs/queue"_s, env);
    request.setBodyBytes(document);
    QList<std::pair<qint64, qint64>> reports;
    // The list is captured by reference, which works because runTask returns only after the
    // exchange is over.
    request.setUploadProgress([&reports](qint64 sent, qint64 total) { reports.append({sent, total}); });
    QElapsedTimer took;
    took.start();
    const ApiResponse response = test::runTask(env.send(request, ConnectionMode::Persistent));
    EXPECT_EQ(response.statusCode(), 202);
    // The slow half alone takes a second. A limit counted from the start of the exchange would
    // have thrown after 800 ms.
    EXPECT_GE(took.elapsed(), 1000) << "the exchange outlasted its limit";
    ASSERT_FALSE(reports.isEmpty());
    // The last report has to say that all 2097152 bytes are out, or a progress display would stop
    // short of its end.
    EXPECT_EQ(reports.last(), std::make_pair(document.size(), document.size()));
    // Pairs compare by the bytes sent first; two equal reports in a row are allowed.
    EXPECT_TRUE(std::is_sorted(reports.cbegin(), reports.cend())) << "progress only grows";
    EXPECT_EQ(server.received().front().body.size(), std::size_t(document.size()));
}

TEST_F(BackendEnvironmentTest, ConnectionDroppedMidBodyIsAnError) {
    server.route("GET", "/api/v1/jobs/1/pdf", [](const httplib::Request&, httplib::Response& r) {
        // The response announces 100000 bytes but ends after 1000. The status has already arrived
        // by then, so the error shows that a shortened document isn't handed over as a complete
        // one.
        r.set_content_provider(100000, "application/pdf", [](size_t, size_t, httplib::DataSink& sink) {
            const std::string part(1000, 'x');
            sink.write(part.data(), part.size());
            return false; // abort: the client sees the connection end early
        });
    });
    auto env = makeEnvironment();
    EXPECT_THROW(test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs/1/pdf"_s, env), ConnectionMode::Persistent)),
                 NetworkError);
}

// The service did the work and its answer was lost: Qt would send the request again on a new
// connection by itself. What creates or charges goes out once; what only reads may be sent again.
struct LostAnswer {
    const char* name;
    const char* method;
    test::FaultProxy::Ending ending;
    ConnectionMode mode;
    QByteArray body;
    bool atMostOnce;
};

class BackendEnvironmentLostAnswer : public BackendEnvironmentTest, public ::testing::WithParamInterface<LostAnswer> {};

TEST_P(BackendEnvironmentLostAnswer, CreatingRequestsGoOutOnce) {
    const LostAnswer& c = GetParam();
    test::FaultProxy proxy(server.port());
    bool lost = false;
    server.route(c.method, "/api/v1/jobs/queue", [&proxy, &lost, &c](const httplib::Request&, httplib::Response& r) {
        if (!std::exchange(lost, true)) {
            proxy.loseNextAnswer(c.ending);
        }
        r.status = 202;
    });
    auto env =
        BackendEnvironment(client, {.host = proxy.host(), .caFile = certificates.caFile(), .transferTimeout = 5s});
    // A kept-alive connection first, so that the lost answer comes on a connection Qt trusts.
    test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent));
    ApiRequest request(QString::fromLatin1(c.method), u"/jobs/queue"_s, env);
    if (!c.body.isEmpty()) {
        request.setBodyBytes(c.body);
    }
    auto task = test::startTask(env.send(request, c.mode));
    ASSERT_TRUE(task.waitDone(5s));
    const auto all = server.received();
    const auto sent =
        std::count_if(all.begin(), all.end(), [](const auto& r) { return r.target == "/api/v1/jobs/queue"; });
    if (c.atMostOnce) {
        EXPECT_THROW(task.rethrow(), NetworkError);
        EXPECT_EQ(sent, 1);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().body.size(), std::size_t(c.body.size()));
    } else {
        EXPECT_EQ(sent, 2) << "sent again and answered";
    }
}

using Ending = test::FaultProxy::Ending;
const QByteArray kDocument = QByteArray(256 * 1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, BackendEnvironmentLostAnswer,
    ::testing::Values(LostAnswer{"UploadReset", "POST", Ending::Reset, ConnectionMode::OneOff, kDocument, true},
                      LostAnswer{"UploadClosed", "POST", Ending::Close, ConnectionMode::OneOff, kDocument, true},
                      LostAnswer{"PrintOnTheKeptConnection", "POST", Ending::Reset, ConnectionMode::Persistent,
                                 "{\"copies\":1}", true},
                      LostAnswer{"PostWithoutBody", "POST", Ending::Reset, ConnectionMode::Persistent, {}, true},
                      LostAnswer{"Patch", "PATCH", Ending::Reset, ConnectionMode::Persistent, "{}", true},
                      LostAnswer{"ReadMayBeSentAgain", "GET", Ending::Reset, ConnectionMode::Persistent, {}, false}),
    test::CaseName());

// Connections accepted and never answered: once the service answers again, so does the next
// request, on a connection of its own instead of one that hangs.
TEST_F(BackendEnvironmentTest, AfterConnectionsThatNeverAnsweredTheNextRequestGoesThrough) {
    test::FaultProxy proxy(server.port());
    auto env =
        BackendEnvironment(client, {.host = proxy.host(), .caFile = certificates.caFile(), .transferTimeout = 300ms});
    test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent));
    proxy.dropAll();
    proxy.setFault(test::FaultProxy::Fault::Stall);
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent)),
                     NetworkError);
    }
    proxy.setFault(test::FaultProxy::Fault::None);
    const int before = proxy.connections();
    auto task = test::startTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent));
    ASSERT_TRUE(task.waitDone(2s)) << "still waiting on a connection that hangs";
    EXPECT_EQ(task.result().statusCode(), 200);
    EXPECT_GT(proxy.connections(), before);
}

// What kept the answer away, so that the screens can say it instead of blaming a slow line.
struct Unreachable {
    const char* name;
    std::optional<test::ServerIdentity> server; // none: `host` as it is
    QString host;
    Unreached why;
};

class BackendEnvironmentUnreached : public ::testing::TestWithParam<Unreachable> {};

TEST_P(BackendEnvironmentUnreached, SaysWhy) {
    const Unreachable& c = GetParam();
    const TestCertificates certificates;
    std::optional<TestHttpsServer> server;
    QString host = c.host;
    if (c.server) {
        host = server.emplace(certificates, *c.server).host();
    } else if (host.isEmpty()) {
        QTcpServer probe; // a port that nobody listens on
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        host = u"127.0.0.1:%1"_s.arg(probe.serverPort());
    }
    QNetworkAccessManager client;
    BackendEnvironment env(client, {host, certificates.caFile(), 5s});
    try {
        test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent));
        ADD_FAILURE() << "no error";
    } catch (const NetworkError& e) {
        EXPECT_EQ(e.why(), c.why) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackendEnvironmentUnreached,
    ::testing::Values(Unreachable{"NothingListens", std::nullopt, {}, Unreached::Refused},
                      Unreachable{"NoSuchHost", std::nullopt, u"quirevo-test.invalid"_s, Unreached::UnknownHost},
                      Unreachable{"SelfSigned", test::ServerIdentity::SelfSigned, {}, Unreached::Certificate},
                      Unreachable{"ClockBehind", test::ServerIdentity::NotYetValid, {}, Unreached::ClockBehind}),
    test::CaseName());

TEST(BackendEnvironmentOffline, RefusedConnectionIsAnError) {
    // The system picks a free port for the probe. Closing it again leaves a port where a
    // connection is refused at once, so the test doesn't wait for a timeout.
    QTcpServer probe; // find a port that nobody listens on
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QNetworkAccessManager client;
    BackendEnvironment env(client, {u"127.0.0.1:%1"_s.arg(port), QString(), 5s});
    EXPECT_THROW(test::runTask(env.send(ApiRequest(u"GET"_s, u"/jobs"_s, env), ConnectionMode::Persistent)),
                 NetworkError);
}

// Login and logout over the wire: the bytes the server decodes are the bytes the user typed.
struct WireLogin {
    const char* name;
    QString username;
    QString password;
};

class BackendEnvironmentLogin : public BackendEnvironmentTest, public ::testing::WithParamInterface<WireLogin> {};

TEST_P(BackendEnvironmentLogin, BasicCredentialsArriveAsUtf8AndLogoutCarriesTheKey) {
    server.route("POST", "/api/v1/user/tokens", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("\"dG9rZW4=\"", "application/json");
    });
    // Status 205 comes without a body, so the logout has to succeed on the status alone.
    server.route("POST", "/api/v1/user/logout", [](const httplib::Request&, httplib::Response& r) { r.status = 205; });
    auto env = makeEnvironment();
    auto bloc = makeUnit<AuthBloc>(env, Clock::system());
    QObject context;
    int states = 0;
    bloc->listen(&context, [&](const AuthState::Ptr&) { ++states; });
    // The logout is requested without waiting for the login. Its request must still go out second
    // and carry the key that the login's answer brings, so the unit has to work through the two in
    // order.
    bloc->onLogin(GetParam().username, GetParam().password, false);
    bloc->onLogout();
    // Waiting for the third state makes sure that both exchanges are over before the server's list
    // is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states == 3; }, 5000));
    EXPECT_TRUE(bloc->state()->isUnauthorized);

    const auto all = server.received();
    ASSERT_EQ(all.size(), 2u);
    const std::string authorization = all[0].header("Authorization");
    ASSERT_EQ(authorization.rfind("Basic ", 0), 0u);
    // The first 6 characters are "Basic ". For user "a" and password "b" the rest is "YTpi", which
    // decodes to "a:b".
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(authorization.substr(6)));
    EXPECT_EQ(decoded, GetParam().username.toUtf8() + ':' + GetParam().password.toUtf8());
    // Before the login there is no token, so its request must not carry the key header at all, not
    // even an empty one.
    EXPECT_EQ(all[0].headerCount("X-Api-Key"), 0u);
    EXPECT_EQ(all[0].header("Accept"), "application/json");
    EXPECT_EQ(all[1].target, "/api/v1/user/logout");
    EXPECT_EQ(all[1].header("X-Api-Key"), "dG9rZW4=");
}

// The umlauts tell UTF-8 from Latin-1: "Größe1ä" has 7 characters but 10 bytes in UTF-8, so a
// wrong encoding changes what the server decodes.
INSTANTIATE_TEST_SUITE_P(Cases, BackendEnvironmentLogin,
                         ::testing::Values(WireLogin{"OneLetterEach", u"a"_s, u"b"_s},
                                           WireLogin{"Umlauts", u"Jürgen"_s, u"Größe1ä"_s}),
                         test::CaseName());

} // namespace
} // namespace quirevo
