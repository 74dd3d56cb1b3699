// Every call of every unit against a print service that misbehaves in one way at a time: each
// must end in a defined state within its time limit, and no secret may reach the log.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "auth/auth_bloc.h"
#include "backend_environment.h"
#include "case_name.h"
#include "fake_clock.h"
#include "hostile_service.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "log_capture.h"
#include "pages/credit/payment_link.h"
#include "pdf_download/pdf_bloc.h"
#include "preview/preview_bloc.h"
#include "print_queue/print_queue_bloc.h"
#include "run_task.h"
#include "test_https_server.h"
#include "tokens/tokens_bloc.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"

namespace quirevo {
namespace {

using test::HostileService;
using test::PrintTo;
using test::ServerIdentity;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Secrets that must never reach a log line.
const QString kToken = u"hostile-key-7f3a9c21"_s;
const QString kPassword = u"pw-geheim-5521"_s;
// TopUpCode hands this to the unit inside double quotes. The log check looks for the bare text, so
// it finds the code with or without them.
const QString kTopUpCode = u"QK7RZ2M9XW4TB8JD"_s;

// The limits the environment gets: short, so that a stalling server costs little time.
constexpr auto kStallLimit = 300ms;
// Used for behaviours that are meant to end by themselves. It is long on purpose: a call that
// waits for its time limit here would still pass as a failure, but the run would visibly slow
// down.
constexpr auto kPatientLimit = 10s;
// Handed to both backends as the largest answer they accept. The oversized bodies below are sized
// against it: the streamed gigabyte is 1024 times this, the chunked body 8 times and the inflated
// bomb 64 times.
constexpr qint64 kMaxAnswer = 1024 * 1024;
constexpr qint64 kGigabyte = qint64(1) << 30;
// Eight times kMaxAnswer, so the client has to refuse it, yet well under the 64 MiB of sent bytes
// that the test allows a service.
constexpr qint64 kLargeChunked = qint64(8) << 20;

// ---------------------------------------------------------------------------------------------
// The service as it should be: the answer every request gets unless it is the one being spoiled.

struct Answer {
    int status = 200;
    std::string body;
    // Routes that give only a status and a body are labelled as JSON. The PDF, the preview and the
    // 404 name their own type.
    std::string contentType = "application/json";
};

// Routes are tried from top to bottom and the first match wins, so a specific route has to stand
// above the general DELETE and PUT answer near the end. A new call needs its route here, or it
// gets the 404 and the Faithful case reports it.
Answer goodAnswer(const HostileService::Request& r) {
    const std::string path = r.path();
    // regex_match wants the pattern to cover the whole path, so "/api/v1/user" does not swallow
    // "/api/v1/user/tokens". The method is compared as well, because several paths serve two or
    // three methods with different answers.
    const auto is = [&](const char* method, const char* pattern) {
        return r.method == method && std::regex_match(path, std::regex(pattern));
    };
    // The token is sent as a JSON text, hence the added quotes. It is the same token the other
    // units are started with, so one search of the log covers both.
    if (is("POST", "/api/v1/user/tokens")) {
        return {200, '"' + kToken.toStdString() + '"'};
    }
    if (is("POST", "/api/v1/user")) {
        return {204, ""};
    }
    if (is("POST", "/api/v1/user/logout")) {
        return {205, ""};
    }
    if (is("GET", "/api/v1/user")) {
        return {200, R"({"name":"demo","email":"demo@example.org","id":1,"card":81234567,"pin":1234,)"
                     R"("credit":2000,"tokens":2,"token_id":5})"};
    }
    if (is("GET", "/api/v1/user/options")) {
        return {200, R"({"color":true,"duplex":1,"copies":2,"collate":false,"a3":false,"range":"",)"
                     R"("nup":1,"nuppageorder":0,"keep":false,"bypass":false,"displayname":""})"};
    }
    // Has to come before the general PUT answer, which would give 205. The 204 here is what the
    // noContent flag of ChangePassword stands for.
    if (is("PUT", "/api/v1/user/password")) {
        return {204, ""};
    }
    if (is("GET", "/api/v1/user/tokens")) {
        return {200, R"([{"id":1,"user_agent":"curl/7.88.1","ip":"10.0.0.1","location":"Berlin",)"
                     R"("created":0,"updated":90}])"};
    }
    if (is("GET", "/api/v1/jobs")) {
        return {200, R"([{"id":1,"timestamp":10,"info":{"pagecount":2},"options":{"keep":false,"copies":1}}])"};
    }
    if (is("GET", "/api/v1/jobs/queue")) {
        return {200, R"([{"filename":"a.pdf","uid":"u-1"}])"};
    }
    // The body is a JSON text holding the id of the upload. The Upload call counts as successful
    // only if its state carries an id afterwards.
    if (is("POST", "/api/v1/jobs/queue")) {
        return {202, R"("u-2")"};
    }
    if (is("GET", "/api/v1/jobs/[0-9]+/pdf")) {
        return {200, "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n", "application/pdf"};
    }
    // The bytes need not form a picture that can be drawn: the Previews call is expected to
    // succeed with them in the Faithful case, where only the transfer matters.
    if (is("GET", "/api/v1/jobs/[0-9]+/preview/[0-9]+")) {
        return {200, "\xff\xd8\xff\xe0 not much of a picture \xff\xd9", "image/jpeg"};
    }
    // The digits in the pattern keep this apart from "/api/v1/jobs/queue", which is also a POST.
    if (is("POST", "/api/v1/jobs/[0-9]+")) {
        return {202, ""};
    }
    if (is("POST", "/api/v1/printers/[^/]+/queue")) {
        // Printing a job carries its id; locking the printer does not and gets the reservation.
        return r.target.find("id=") != std::string::npos ? Answer{202, ""} : Answer{202, R"("r-1")"};
    }
    if (is("GET", "/api/v1/journal")) {
        return {200, R"([{"value":-50,"description":"Druck","without_receipt":false,"admin_id":0,)"
                     R"("timestamp":"2026-12-01 10:00:00"}])"};
    }
    // A bare number is a complete JSON document. It is the one good answer whose top level is a
    // number, and the spoiling helpers below treat it differently from objects, arrays and texts.
    if (is("GET", "/api/v1/journal/credit")) {
        return {200, "1950"};
    }
    if (is("POST", "/api/v1/journal")) {
        return {204, ""};
    }
    if (is("POST", "/aufwerter/create/[0-9]+")) {
        return {200, R"({"link":"https://pay.example.org/p/1"})"};
    }
    // Answers the deletions and the changes of name, email and options. It must stay below the PUT
    // route for the password.
    if (r.method == "DELETE" || r.method == "PUT") {
        return {205, ""};
    }
    return {404, "no such route", "text/plain"};
}

std::string contentTypeLine(const Answer& a) {
    return "Content-Type: " + a.contentType + "\r\n";
}

// Also serves directly as the behaviour of the certificate cases, where the answer is right and
// just the identity of the server is not. A 204 or 205 has no content, so it gets no Content-Type
// line either.
void answerWell(HostileService::Exchange& x, const Answer& a) {
    x.answer(a.status, a.body, a.status == 204 || a.status == 205 ? "" : contentTypeLine(a), "Fine");
}

// ---------------------------------------------------------------------------------------------
// Spoiled bodies.

std::uint32_t crc32Of(const std::string& data) {
    // The CRC-32 that a gzip trailer carries, worked out bit by bit without a table. That is eight
    // steps per byte, about 537 million for the 64 MiB of the bomb, which is one reason why the
    // bomb is built once and kept.
    std::uint32_t crc = 0xffffffffu;
    for (const unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The bracket on the right is a mask: with the lowest bit set, 0 - 1 wraps to all ones
            // and the polynomial is applied; with it clear, the mask is 0 and only the shift
            // remains. Both halves read the old crc, as the assignment comes last.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    // The final inversion belongs to the checksum. For empty data the start value is inverted
    // unchanged, which gives 0.
    return ~crc;
}

// A gzip member around the deflate data of Qt's zlib stream (length prefix, zlib header and
// Adler-32 trailer taken off).
std::string gzip(const std::string& data) {
    const QByteArray z = qCompress(QByteArray::fromStdString(data), 9);
    // The header contains zero bytes, so its length of 10 has to be given. Without it the string
    // would end at the first of them.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // Qt puts 4 bytes of length before the stream and zlib 2 bytes of header, so the deflate data
    // starts at 6. Another 4 bytes of checksum end it, which makes 10 to take off: of 30 bytes,
    // the 20 from index 6 to 25 remain.
    out += z.mid(6, z.size() - 10).toStdString();
    // Gzip stores its trailer with the lowest byte first, whatever the byte order of the machine.
    const auto little = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out += char((v >> (8 * i)) & 0xff);
        }
    };
    // The order is fixed by the format: first the checksum of the plain data, then its size modulo
    // 2^32.
    little(crc32Of(data));
    little(std::uint32_t(data.size()));
    return out;
}

// 64 MiB of zeros in some tens of kilobytes.
const std::string& gzipBomb() {
    // Built on first use and then shared by all calls of the GzipBomb case. On the wire it is far
    // smaller than kMaxAnswer, so a limit on received bytes would let it through; the client must
    // refuse the encoding or count what it inflates.
    static const std::string bomb = gzip(std::string(std::size_t(64) << 20, '\0'));
    return bomb;
}

using Json = nlohmann::ordered_json;

Json parsed(const std::string& body) {
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // is neither object, array nor string. Empty bodies and the PDF take that path, and the
    // helpers below must cope with it.
    return Json::parse(body, nullptr, false);
}

// The same document with the kind of every value swapped (nested ones included).
Json swappedKinds(const Json& j, bool topLevel = true) {
    // The outermost object or array keeps its kind, so that a reader gets past its first check and
    // meets the wrong kinds further in. For example {"name":"demo","id":1} becomes
    // {"name":17,"id":"1.000000"}.
    switch (j.type()) {
    case Json::value_t::object: {
        // Nested containers are swapped for an empty one of the other kind and their contents are
        // dropped, so the recursion goes no deeper than the fields of the outer level.
        if (!topLevel) {
            return Json::array();
        }
        Json out = Json::object();
        for (const auto& [key, value] : j.items()) {
            out[key] = swappedKinds(value, false);
        }
        return out;
    }
    case Json::value_t::array: {
        if (!topLevel) {
            return Json::object();
        }
        Json out = Json::array();
        for (const auto& element : j) {
            // Elements stay objects and only their fields are swapped:
            // [{"id":1,"info":{"pagecount":2}}] becomes [{"id":"1.000000","info":[]}]. An element
            // that was not an object ends up as an empty one.
            Json swapped = Json::object();
            if (element.is_object()) {
                for (const auto& [key, value] : element.items()) {
                    swapped[key] = swappedKinds(value, false);
                }
            }
            out.push_back(swapped);
        }
        return out;
    }
    case Json::value_t::string:
        return 17;
    case Json::value_t::boolean:
        return "true";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // The number comes out as text with six decimals: 1950 becomes "1950.000000". This also
        // holds for a number at the top level, such as the credit.
        return std::to_string(j.get<double>());
    // Reached by null and by the discarded value of a body that is not JSON. In both cases the
    // service then sends the document null.
    default:
        return nullptr;
    }
}

// The same document with `leaf` in place of every value that is not an object or an array.
Json everyLeaf(const Json& j, const Json& leaf) {
    // Works at any depth and keeps keys, order and the length of arrays, so the shape stays right
    // and only the values surprise. Empty containers stay empty.
    if (j.is_object()) {
        Json out = Json::object();
        for (const auto& [key, value] : j.items()) {
            out[key] = everyLeaf(value, leaf);
        }
        return out;
    }
    if (j.is_array()) {
        Json out = Json::array();
        for (const auto& element : j) {
            out.push_back(everyLeaf(element, leaf));
        }
        return out;
    }
    // A scalar at the top level is replaced as well, and so is a body that could not be parsed.
    // The credit 1950 with the leaf "12" becomes the document "12", and an empty body becomes the
    // same.
    return leaf;
}

// A whole body whose kind the call never expects.
std::string wrongTopLevel(const std::string& good) {
    const Json j = parsed(good);
    if (j.is_array()) {
        return R"({"jobs":[]})";
    }
    // An object or a text is wrapped in an array, so the expected value is present but one level
    // too deep. A reader that digs it out would show up as a success that is not allowed.
    if (j.is_object()) {
        return "[" + good + "]";
    }
    if (j.is_string()) {
        return "[" + good + "]";
    }
    // Left for numbers and for bodies that are not JSON. For the credit this is the right digits
    // as a text, which a typed reader still has to refuse.
    return R"("1950")";
}

// Every key of each object twice, the second time with a value of the wrong kind.
std::string duplicateKeys(const std::string& good) {
    const Json j = parsed(good);
    // The text is put together by hand because a Json object cannot hold a key twice. {"id":1}
    // gives {"id":1,"id":"1.000000"}: the right value comes first, so the outcome depends on which
    // of the two the parser keeps.
    const auto objectText = [](const Json& o) {
        std::string text = "{";
        for (const auto& [key, value] : o.items()) {
            text += Json(key).dump() + ":" + value.dump() + "," + Json(key).dump() + ":" +
                    swappedKinds(value, false).dump() + ",";
        }
        // Removes the comma after the last pair. An empty object has written just the opening
        // brace, which must stay.
        if (text.size() > 1) {
            text.pop_back();
        }
        return text + "}";
    };
    if (j.is_object()) {
        return objectText(j);
    }
    if (j.is_array()) {
        std::string text = "[";
        for (const auto& element : j) {
            text += (element.is_object() ? objectText(element) : element.dump()) + ",";
        }
        if (text.size() > 1) {
            text.pop_back();
        }
        return text + "]";
    }
    // Scalars and bodies that are not JSON have no keys and are sent unchanged. Those calls may
    // well succeed, so the case asks only for a defined end.
    return good;
}

// Every text of the body with bytes that are not UTF-8.
std::string invalidUtf8(const std::string& good) {
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < good.size(); ++i) {
        out += good[i];
        // A quote opens or closes a text unless a backslash stands before it. The test for index 0
        // comes first, since i - 1 would wrap around there.
        if (good[i] == '"' && (i == 0 || good[i - 1] != '\\')) {
            inString = !inString;
            if (inString) {
                // The bytes go in right behind the opening quote, so keys are spoiled as well as
                // values, while the quotes around them stay balanced.
                out += "\xff\xfe\xc3\x28";
            }
        }
    }
    // A body without any text, such as a number or an empty one, gets one stray byte at its end
    // instead.
    return good.find('"') == std::string::npos ? good + "\xff" : out;
}

// A depth of 3 gives [[[]]]. The 100000 used below make 200000 bytes, under kMaxAnswer, so the
// size limit cannot step in and the JSON reader itself has to handle the depth.
std::string deeplyNested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// ---------------------------------------------------------------------------------------------
// Behaviours of the service.

// What a call may end in under a behaviour.
enum class Expect {
    Success,        // the service behaves: every call succeeds (shows that the table can tell)
    Failure,        // no call may succeed
    FailureIfBody,  // only the body is spoiled: no call may succeed whose answer has one
    FailureIfTyped, // calls that read a JSON document of a known shape may not succeed
    FailureIfJson,  // calls that read any JSON may not succeed
    Defined,        // anything, as long as it ends and is not busy
};

// How a call reads the body of its answer.
enum class Reads { Nothing, Bytes, TypedJson, AnyJson };

// One row of the table and one test case. The function in act receives the exchange together with
// the good answer to that very request, so that a behaviour can spoil just one aspect and leave
// the rest right.
struct Behaviour {
    const char* name;
    Expect expect;
    std::function<void(HostileService::Exchange&, const Answer&)> act;
    ServerIdentity identity = ServerIdentity::Valid;
    bool stalls = false; // only a time limit ends it
};

using Exchange = HostileService::Exchange;

// Keeps the good status and changes the body alone. Headers that are passed in replace the
// Content-Type line instead of adding to it, so a caller that wants both has to repeat
// contentTypeLine().
void withBody(Exchange& x, const Answer& good, const std::string& body, const std::string& headers = {}) {
    x.answer(good.status, body, headers.empty() ? contentTypeLine(good) : headers);
}

// The length is the caller's claim and is not checked against what follows. That lets a behaviour
// announce more than it sends, or send the body slowly or in part.
std::string headOf(const Answer& good, std::size_t contentLength) {
    return "HTTP/1.1 " + std::to_string(good.status) + " Fine\r\n" + contentTypeLine(good) +
           "Connection: close\r\nContent-Length: " + std::to_string(contentLength) + "\r\n\r\n";
}

// Streams `total` bytes (or until the client goes away).
void stream(Exchange& x, qint64 total) {
    const std::string block(64 * 1024, 'x');
    // Counts in whole blocks of 64 KiB; the gigabyte is exactly 16384 of them. A send that reports
    // failure means the client has gone, and stopping there is what keeps the gigabyte from being
    // sent in full.
    for (qint64 sent = 0; sent < total; sent += qint64(block.size())) {
        if (!x.send(block)) {
            return;
        }
    }
}

// The other host of the redirect case; set up by the fixture.
int g_otherPort = 0;

const std::vector<Behaviour>& behaviours() {
    static const std::vector<Behaviour> all = {
        {"Faithful", Expect::Success, [](Exchange& x, const Answer& good) { answerWell(x, good); }},

        // Certificates the client must refuse.
        {.name = "CertificateForAnotherName",
         .expect = Expect::Failure,
         .act = answerWell,
         .identity = ServerIdentity::OtherName},
        {.name = "ExpiredCertificate",
         .expect = Expect::Failure,
         .act = answerWell,
         .identity = ServerIdentity::Expired},
        {.name = "SelfSignedCertificate",
         .expect = Expect::Failure,
         .act = answerWell,
         .identity = ServerIdentity::SelfSigned},

        // The connection breaks.
        {"ClosedBeforeAnswer", Expect::Failure, [](Exchange&, const Answer&) {}},
        {"ResetBeforeAnswer", Expect::Failure, [](Exchange& x, const Answer&) { x.reset(); }},
        {"ResetInHeaders", Expect::Failure,
         [](Exchange& x, const Answer&) {
             x.send("HTTP/1.1 200 OK\r\nContent-Ty");
             x.reset();
         }},
        {"ResetInBody", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) {
             const std::string body = good.body + std::string(4096, ' ');
             x.send(headOf(good, body.size()) + body.substr(0, body.size() / 2));
             x.reset();
         }},
        {"ClosedInHeaders", Expect::Failure, [](Exchange& x, const Answer&) { x.send("HTTP/1.1 200 OK\r\n"); }},
        {"BodyShorterThanItsLength", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) { x.send(headOf(good, good.body.size() + 1000) + good.body); }},
        {"ChunkedBodyWithoutItsEnd", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) {
             std::ostringstream chunk;
             chunk << std::hex << good.body.size() + 1;
             x.send("HTTP/1.1 " + std::to_string(good.status) + " Fine\r\n" + contentTypeLine(good) +
                    "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunk.str() + "\r\n" + good.body +
                    " \r\n");
         }},
        {"NotHttpAtAll", Expect::Failure, [](Exchange& x, const Answer&) { x.send("SSH-2.0-OpenSSH_9.2\r\n"); }},
        {"GarbledStatusLine", Expect::Failure,
         [](Exchange& x, const Answer& good) { x.send("HTTP/1.1 2x0 What\r\nContent-Length: 2\r\n\r\n" + good.body); }},

        // Slow and silent.
        {.name = "OneBytePerSecond",
         .expect = Expect::Failure,
         .act = [](Exchange& x, const Answer& good) { x.trickle(headOf(good, good.body.size()) + good.body, 1s); },
         .stalls = true},
        {.name = "BodyOneBytePerSecond",
         .expect = Expect::FailureIfBody,
         .act =
             [](Exchange& x, const Answer& good) {
                 const std::string body = good.body + std::string(64, ' ');
                 x.send(headOf(good, body.size()));
                 x.trickle(body, 1s);
             },
         .stalls = true},
        {.name = "NeverAnswers",
         .expect = Expect::Failure,
         .act = [](Exchange& x, const Answer&) { x.pause(30s); },
         .stalls = true},

        // Too much.
        {"GigabyteBody", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) {
             if (x.send(headOf(good, kGigabyte))) {
                 stream(x, kGigabyte);
             }
         }},
        // Qt's HTTP thread reads a chunked body to its end before an abort reaches it, so this one
        // stays below what the table lets a service send; see the Content-Length gigabyte above.
        {"LargeChunkedBody", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) {
             if (!x.send("HTTP/1.1 " + std::to_string(good.status) + " Fine\r\n" + contentTypeLine(good) +
                         "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n")) {
                 return;
             }
             const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
             for (qint64 sent = 0; sent < kLargeChunked; sent += 0x10000) {
                 if (!x.send(chunk)) {
                     return;
                 }
             }
             x.send("0\r\n\r\n");
         }},
        {"GzipBomb", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) {
             withBody(x, good, gzipBomb(), contentTypeLine(good) + "Content-Encoding: gzip\r\n");
         }},
        {"HeaderFlood", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             std::string head = "HTTP/1.1 " + std::to_string(good.status) + " Fine\r\n";
             for (int i = 0; i < 20000; ++i) {
                 head += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
             }
             x.send(head + contentTypeLine(good) + "Connection: close\r\nContent-Length: " +
                    std::to_string(good.body.size()) + "\r\n\r\n" + good.body);
         }},

        // Compression that does not work.
        {"GzipThatDoesNotInflate", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) {
             withBody(x, good, "\x1f\x8b\x08\x00 this is not deflate data at all",
                      contentTypeLine(good) + "Content-Encoding: gzip\r\n");
         }},
        {"GzipCutShort", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) {
             const std::string whole = gzip(good.body + std::string(2000, ' '));
             withBody(x, good, whole.substr(0, whole.size() / 2), contentTypeLine(good) + "Content-Encoding: gzip\r\n");
         }},
        {"GzipUnasked", Expect::FailureIfBody,
         [](Exchange& x, const Answer& good) {
             withBody(x, good, gzip(good.body), contentTypeLine(good) + "Content-Encoding: gzip\r\n");
         }},

        // Redirects.
        {"RedirectLoop", Expect::Failure,
         [](Exchange& x, const Answer&) { x.answer(302, "", "Location: " + x.request().target + "\r\n", "Found"); }},
        {"RedirectToAnotherHost", Expect::Failure,
         [](Exchange& x, const Answer&) {
             x.answer(307, "",
                      "Location: https://127.0.0.1:" + std::to_string(g_otherPort) + x.request().target + "\r\n",
                      "Temporary Redirect");
         }},
        {"RedirectToPlainHttp", Expect::Failure,
         [](Exchange& x, const Answer&) {
             x.answer(307, "",
                      "Location: http://localhost:" + std::to_string(g_otherPort) + x.request().target + "\r\n",
                      "Temporary Redirect");
         }},
        {"MovedWithoutLocation", Expect::Failure,
         [](Exchange& x, const Answer&) { x.answer(301, "", "", "Moved Permanently"); }},

        // Statuses outside the contract.
        {"Teapot", Expect::Failure,
         [](Exchange& x, const Answer&) {
             x.answer(418, "short and stout", "Content-Type: text/plain\r\n", "I'm a teapot");
         }},
        {"Status599", Expect::Failure,
         [](Exchange& x, const Answer&) { x.answer(599, "{}", "Content-Type: application/json\r\n", "Odd"); }},
        {"Status999", Expect::Failure, [](Exchange& x, const Answer&) { x.answer(999, "", "", "Beyond"); }},
        {"ProxyAuthenticationRequired", Expect::Failure,
         [](Exchange& x, const Answer&) {
             x.answer(407, "", "Proxy-Authenticate: Basic realm=\"proxy\"\r\n", "Proxy Authentication Required");
         }},
        {"ContinueAndNothingMore", Expect::Failure,
         [](Exchange& x, const Answer&) { x.send("HTTP/1.1 100 Continue\r\n\r\n"); }},
        {"ContinueThenTheAnswer", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             x.send("HTTP/1.1 100 Continue\r\n\r\n");
             answerWell(x, good);
         }},
        {"HtmlErrorPageWith200", Expect::Defined,
         [](Exchange& x, const Answer&) {
             x.answer(200, "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>",
                      "Content-Type: text/html\r\n", "OK");
         }},
        {"HtmlErrorPageWithTheRightStatus", Expect::FailureIfJson,
         [](Exchange& x, const Answer& good) {
             withBody(x, good, "<html><body>Service Unavailable</body></html>", "Content-Type: text/html\r\n");
         }},
        {"EmptyBody", Expect::FailureIfJson, [](Exchange& x, const Answer& good) { withBody(x, good, ""); }},

        // JSON of the wrong kind.
        {"NullForTheBody", Expect::FailureIfTyped, [](Exchange& x, const Answer& good) { withBody(x, good, "null"); }},
        {"WrongKindForTheBody", Expect::FailureIfTyped,
         [](Exchange& x, const Answer& good) { withBody(x, good, wrongTopLevel(good.body)); }},
        {"BooleanForTheBody", Expect::FailureIfTyped,
         [](Exchange& x, const Answer& good) { withBody(x, good, "true"); }},
        {"WrongKindsInside", Expect::Defined,
         [](Exchange& x, const Answer& good) { withBody(x, good, swappedKinds(parsed(good.body)).dump()); }},
        {"NullEverywhereInside", Expect::Defined,
         [](Exchange& x, const Answer& good) { withBody(x, good, everyLeaf(parsed(good.body), nullptr).dump()); }},
        {"TextForEveryValue", Expect::Defined,
         [](Exchange& x, const Answer& good) { withBody(x, good, everyLeaf(parsed(good.body), "12").dump()); }},
        {"HugeNumbers", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             withBody(x, good, everyLeaf(parsed(good.body), Json::parse("1e308")).dump());
         }},
        {"NumbersBeyondInt64", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             std::string body = everyLeaf(parsed(good.body), 0).dump();
             std::string out;
             for (const char c : body) {
                 out += c == '0' ? std::string("123456789012345678901234567890") : std::string(1, c);
             }
             withBody(x, good, out);
         }},
        {"NegativeNumbers", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             withBody(x, good, everyLeaf(parsed(good.body), -2147483649LL).dump());
         }},
        {"DeeplyNested", Expect::FailureIfTyped,
         [](Exchange& x, const Answer& good) { withBody(x, good, deeplyNested(100000)); }},
        {"DeeplyNestedObjects", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             std::string body;
             for (int i = 0; i < 50000; ++i) {
                 body += R"({"a":)";
             }
             withBody(x, good, body + "1" + std::string(50000, '}'));
         }},
        {"DuplicateKeys", Expect::Defined,
         [](Exchange& x, const Answer& good) { withBody(x, good, duplicateKeys(good.body)); }},
        {"InvalidUtf8", Expect::Defined,
         [](Exchange& x, const Answer& good) { withBody(x, good, invalidUtf8(good.body)); }},
        {"LoneSurrogateEscape", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             std::string body = good.body;
             if (const auto quote = body.find('"'); quote != std::string::npos) {
                 body.insert(quote + 1, "\\ud800");
             }
             withBody(x, good, body);
         }},
        {"ByteOrderMark", Expect::Defined,
         [](Exchange& x, const Answer& good) { withBody(x, good, "\xef\xbb\xbf" + good.body); }},
        {"TrailingGarbage", Expect::FailureIfJson,
         [](Exchange& x, const Answer& good) { withBody(x, good, good.body + " ]]} trailing"); }},
        {"NulBytes", Expect::FailureIfJson,
         [](Exchange& x, const Answer& good) { withBody(x, good, std::string("\0\0", 2) + good.body); }},
        {"JunkAfterANulByte", Expect::FailureIfJson,
         [](Exchange& x, const Answer& good) { withBody(x, good, good.body + std::string("\0junk", 5)); }},
        {"ContentTypeThatLies", Expect::Defined,
         [](Exchange& x, const Answer& good) { withBody(x, good, good.body, "Content-Type: image/gif\r\n"); }},
        {"ConflictingLengths", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             x.send("HTTP/1.1 " + std::to_string(good.status) + " Fine\r\n" + contentTypeLine(good) +
                    "Connection: close\r\nContent-Length: " + std::to_string(good.body.size()) +
                    "\r\nContent-Length: 3\r\n\r\n" + good.body);
         }},
        {"NegativeLength", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             x.send("HTTP/1.1 " + std::to_string(good.status) + " Fine\r\n" + contentTypeLine(good) +
                    "Connection: close\r\nContent-Length: -5\r\n\r\n" + good.body);
         }},
        {"ReflectsTheKey", Expect::Defined,
         [](Exchange& x, const Answer& good) {
             // As a service that echoes the request in its error does.
             const std::string key = x.request().header("X-Api-Key");
             withBody(x, good, Json{{"error", "bad key " + key}}.dump());
         }},
        {"ReflectsTheKeyInARefusal", Expect::Failure,
         [](Exchange& x, const Answer&) {
             const std::string key = x.request().header("X-Api-Key") + x.request().header("Authorization");
             x.answer(400, Json("bad key " + key).dump(), "Content-Type: application/json\r\n", "Bad Request");
         }},
    };
    return all;
}

// ---------------------------------------------------------------------------------------------
// The calls of the units.

// One call in flight: the unit (or coroutine) that makes it and what it has shown since.
class Drive {
public:
    virtual ~Drive() = default;
    // True when nothing is in flight. The test polls this twice: before act(), to let the setup
    // finish, and afterwards, to find out when the call ended.
    virtual bool idle() const = 0;
    virtual bool busy() const = 0;
    // Whether the call showed success; nullopt when nothing shows it (a copy nobody waits for).
    virtual std::optional<bool> succeeded() const = 0;
    virtual QString stateText() const = 0;
    // Starts the call and returns without waiting. The test runs it once per drive, after all of
    // them have become idle.
    virtual void act() = 0;
};

// The plain type that state() returns, without const or reference, so that states can be stored
// and passed to the success check.
template <typename U>
using StateOf = std::remove_cvref_t<decltype(std::declval<U&>().state())>;

// Records every state the unit reports and judges the call by those that came after act(). The
// last state alone would not do, as a result may already have been followed by another state.
template <typename U>
class UnitDrive final : public Drive {
public:
    using Success = std::function<bool(const StateOf<U>&)>;

    UnitDrive(UnitPtr<U> unit, std::function<void(U&)> act, Success success)
        : m_unit(std::move(unit))
        , m_act(std::move(act))
        , m_success(std::move(success)) {
        // Listening starts after drive() has begun the setup, so states of the setup may be in the
        // list too. m_mark separates them from those of the call.
        m_unit->listen(&m_context, [this](const StateOf<U>& s) { m_states.push_back(s); });
    }

    bool idle() const override { return m_unit->isIdle(); }
    bool busy() const override { return m_unit->state()->isBusy; }
    std::optional<bool> succeeded() const override {
        if (!m_success) {
            return std::nullopt;
        }
        // With 3 states left by the setup and 2 by the call, only indexes 3 and 4 count. Otherwise
        // the result of onStart() would pass for the success of, say, ChangeUsername, which uses
        // the same check. No new state at all means no success.
        return std::any_of(m_states.begin() + std::ptrdiff_t(m_mark), m_states.end(), m_success);
    }
    QString stateText() const override { return m_unit->state()->toString(); }
    void act() override {
        // Set before the call, because a unit may report its first state while m_act is still
        // running.
        m_mark = m_states.size();
        m_act(*m_unit);
    }

private:
    QObject m_context;
    UnitPtr<U> m_unit;
    std::function<void(U&)> m_act;
    Success m_success;
    std::vector<StateOf<U>> m_states;
    std::size_t m_mark = 0;
};

// A unit made and set up (its own requests answered well), and the call to try on it.
template <typename U>
std::unique_ptr<Drive> drive(UnitPtr<U> unit, std::function<void(U&)> setup, std::function<void(U&)> act,
                             typename UnitDrive<U>::Success success) {
    // Only starts the setup; its requests finish later, while the test waits for all drives to
    // become idle. Calls that are themselves the start of a unit, such as User or JobList, pass no
    // setup and hand the start in as act.
    if (setup) {
        setup(*unit);
    }
    return std::make_unique<UnitDrive<U>>(std::move(unit), std::move(act), std::move(success));
}

// The payment link is a coroutine of the credit screen, not a unit.
class PaymentLinkDrive final : public Drive {
public:
    explicit PaymentLinkDrive(Backend& web)
        : m_web(web) {}
    // Without a task the drive counts as idle, so it does not hold up the wait that comes before
    // act().
    bool idle() const override { return !m_task || m_task->done(); }
    bool busy() const override { return false; }
    std::optional<bool> succeeded() const override {
        // result() rethrows what ended the coroutine, and a refused request arrives here that way.
        // It counts as no success, just like an empty link or a task that is still running.
        try {
            return m_task && m_task->done() && !m_task->result().isEmpty();
        } catch (...) {
            return false;
        }
    }
    QString stateText() const override { return u"payment link"_s; }
    // The first number appears in the requested path, so it has to agree with the pattern of the
    // PaymentLink row.
    void act() override { m_task.emplace(getPaymentLink(m_web, 5, 1)); }

private:
    Backend& m_web;
    std::optional<test::StartedTask<QString>> m_task;
};

// Just references, valid as long as the Trial that owns the objects. The struct itself is a local
// of the Trial constructor, so a drive may keep what it refers to but not the struct.
struct Services {
    Backend& api;
    Backend& web;
    Clock& clock;
};

struct UnitCall {
    const char* name;
    const char* method;
    const char* path; // pattern of the request that misbehaves; the others are answered well
    Reads reads;
    int requests; // how many the call makes at most, for its time limit
    // Called anew for each test case, so no unit state carries over from one behaviour to the
    // next.
    std::function<std::unique_ptr<Drive>(Services&)> make;
    bool noContent = false; // success is 204, which carries no body whatever the service sends
    bool staysBusy = false; // the unit shows busy until its next event, by design
};

template <typename S>
bool isResult(const S& s) {
    return s->isResult;
}

// Two pages, matching the two preview requests that the Previews row allows for.
Job twoPageJob() {
    return Job::fromMap(nlohmann::json::parse(R"({"id":1,"timestamp":10,"info":{"pagecount":2}})"));
}

const std::vector<UnitCall>& unitCalls() {
    const auto start = [](auto& unit) { unit.onStart(kToken); };
    static const std::vector<UnitCall> all = {
        {.name = "Login",
         .method = "POST",
         .path = "/api/v1/user/tokens",
         .reads = Reads::TypedJson,
         .requests = 1,
         .make =
             [](Services& s) {
                 return drive<AuthBloc>(
                     makeUnit<AuthBloc>(s.api, s.clock), {},
                     [](AuthBloc& u) { u.onLogin(u"demo"_s, kPassword, false); },
                     [](const AuthState::Ptr& st) { return st->isAuthorized; });
             }},
        {.name = "Register",
         .method = "POST",
         .path = "/api/v1/user",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [](Services& s) {
                 return drive<AuthBloc>(
                     makeUnit<AuthBloc>(s.api, s.clock), {},
                     [](AuthBloc& u) { u.onRegister(u"neu"_s, kPassword, u"neu@example.org"_s); },
                     [](const AuthState::Ptr& st) { return st->isRegistered; });
             },
         .noContent = true},
        {.name = "Logout",
         .method = "POST",
         .path = "/api/v1/user/logout",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [](Services& s) {
                 return drive<AuthBloc>(
                     makeUnit<AuthBloc>(s.api, s.clock), [](AuthBloc& u) { u.onTokenLogin(kToken); },
                     [](AuthBloc& u) { u.onLogout(); }, [](const AuthState::Ptr& st) { return st->isUnauthorized; });
             }},
        {.name = "User",
         .method = "GET",
         .path = "/api/v1/user",
         .reads = Reads::TypedJson,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<UserBloc>(makeUnit<UserBloc>(s.api), {}, start, isResult<UserState::Ptr>);
             }},
        {.name = "ChangeUsername",
         .method = "PUT",
         .path = "/api/v1/user/name",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<UserBloc>(
                     makeUnit<UserBloc>(s.api), start, [](UserBloc& u) { u.onChangeUsername(u"Neuer Name"_s); },
                     isResult<UserState::Ptr>);
             }},
        {.name = "ChangeEmail",
         .method = "PUT",
         .path = "/api/v1/user/email",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<UserBloc>(
                     makeUnit<UserBloc>(s.api), start, [](UserBloc& u) { u.onChangeEmail(u"neu@example.org"_s); },
                     isResult<UserState::Ptr>);
             }},
        {.name = "ChangePassword",
         .method = "PUT",
         .path = "/api/v1/user/password",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<UserBloc>(
                     makeUnit<UserBloc>(s.api), start,
                     [](UserBloc& u) { u.onChangePassword(kPassword, kPassword + u"-neu"_s); },
                     isResult<UserState::Ptr>);
             },
         .noContent = true},
        {.name = "DefaultOptions",
         .method = "GET",
         .path = "/api/v1/user/options",
         .reads = Reads::TypedJson,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<UserBloc>(
                     makeUnit<UserBloc>(s.api), start, [](UserBloc& u) { u.onGetOptions(); }, isResult<UserState::Ptr>);
             }},
        {.name = "ChangeDefaultOptions",
         .method = "PUT",
         .path = "/api/v1/user/options",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<UserBloc>(
                     makeUnit<UserBloc>(s.api), start, [](UserBloc& u) { u.onChangeOptions(JobOptions::fresh()); },
                     isResult<UserState::Ptr>);
             }},
        {.name = "LoginTokens",
         .method = "GET",
         .path = "/api/v1/user/tokens",
         .reads = Reads::TypedJson,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<TokensBloc>(
                     makeUnit<TokensBloc>(s.api), start, [](TokensBloc& u) { u.onGetTokens(); },
                     isResult<TokensState::Ptr>);
             }},
        {.name = "DeleteLoginToken",
         .method = "DELETE",
         .path = "/api/v1/user/tokens/1",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<TokensBloc>(
                     makeUnit<TokensBloc>(s.api),
                     [start](TokensBloc& u) {
                         start(u);
                         u.onGetTokens();
                     },
                     [](TokensBloc& u) { u.onDeleteToken(1); }, isResult<TokensState::Ptr>);
             }},
        {.name = "DeleteAllLoginTokens",
         .method = "DELETE",
         .path = "/api/v1/user/tokens",
         .reads = Reads::Nothing,
         .requests = 2,
         .make =
             [start](Services& s) {
                 return drive<TokensBloc>(
                     makeUnit<TokensBloc>(s.api), start, [](TokensBloc& u) { u.onDeleteTokens(); },
                     isResult<TokensState::Ptr>);
             }},
        {.name = "JobList",
         .method = "GET",
         .path = "/api/v1/jobs",
         .reads = Reads::TypedJson,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<JoblistBloc>(makeUnit<JoblistBloc>(s.api), {}, start, isResult<JoblistState::Ptr>);
             }},
        {.name = "JobOptions",
         .method = "PUT",
         .path = "/api/v1/jobs/1/options",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<JoblistBloc>(
                     makeUnit<JoblistBloc>(s.api), start,
                     [](JoblistBloc& u) { u.onUpdateOptionsById(1, JobOptions::fresh()); },
                     isResult<JoblistState::Ptr>);
             }},
        {.name = "PrintJob",
         .method = "POST",
         .path = "/api/v1/printers/44332/queue",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<JoblistBloc>(
                     makeUnit<JoblistBloc>(s.api), start, [](JoblistBloc& u) { u.onPrintById(u"44332"_s, 1); },
                     isResult<JoblistState::Ptr>);
             }},
        {.name = "CopyJob",
         .method = "POST",
         .path = "/api/v1/jobs/1",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<JoblistBloc>(makeUnit<JoblistBloc>(s.api), start,
                                           [](JoblistBloc& u) { u.onCopyById(1, false); }, {});
             },
         .staysBusy = true},
        {.name = "DeleteJob",
         .method = "DELETE",
         .path = "/api/v1/jobs/1",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<JoblistBloc>(
                     makeUnit<JoblistBloc>(s.api), start, [](JoblistBloc& u) { u.onDeleteById(1); },
                     isResult<JoblistState::Ptr>);
             }},
        {.name = "DeleteAllJobs",
         .method = "DELETE",
         .path = "/api/v1/jobs",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<JoblistBloc>(
                     makeUnit<JoblistBloc>(s.api), start, [](JoblistBloc& u) { u.onDeleteAll(); },
                     isResult<JoblistState::Ptr>);
             }},
        {.name = "Journal",
         .method = "GET",
         .path = "/api/v1/journal",
         .reads = Reads::TypedJson,
         .requests = 2,
         .make =
             [start](Services& s) {
                 return drive<JournalBloc>(makeUnit<JournalBloc>(s.api), {}, start, isResult<JournalState::Ptr>);
             }},
        {.name = "Credit",
         .method = "GET",
         .path = "/api/v1/journal/credit",
         .reads = Reads::TypedJson,
         .requests = 2,
         .make =
             [start](Services& s) {
                 return drive<JournalBloc>(makeUnit<JournalBloc>(s.api), {}, start, isResult<JournalState::Ptr>);
             }},
        {.name = "TopUpCode",
         .method = "POST",
         .path = "/api/v1/journal",
         .reads = Reads::Nothing,
         .requests = 3,
         .make =
             [start](Services& s) {
                 return drive<JournalBloc>(
                     makeUnit<JournalBloc>(s.api), start,
                     [](JournalBloc& u) { u.onAddTransaction(u'"' + kTopUpCode + u'"'); }, isResult<JournalState::Ptr>);
             },
         .noContent = true},
        {.name = "UploadQueue",
         .method = "GET",
         .path = "/api/v1/jobs/queue",
         .reads = Reads::TypedJson,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<UploadBloc>(makeUnit<UploadBloc>(s.api), {}, start, isResult<UploadState::Ptr>);
             }},
        {.name = "Upload",
         .method = "POST",
         .path = "/api/v1/jobs/queue",
         .reads = Reads::TypedJson,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<UploadBloc>(
                     makeUnit<UploadBloc>(s.api), start,
                     [](UploadBloc& u) { u.onUpload(QByteArray("%PDF-1.4\n%%EOF\n"), u"brief.pdf"_s, {}); },
                     [](const UploadState::Ptr& st) { return st->isResult && st->uploadId.has_value(); });
             }},
        {.name = "LockPrinter",
         .method = "POST",
         .path = "/api/v1/printers/44332/queue",
         .reads = Reads::AnyJson,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<PrintQueueBloc>(
                     makeUnit<PrintQueueBloc>(s.api),
                     [start](PrintQueueBloc& u) {
                         start(u);
                         u.onSetDeviceId(u"44332"_s);
                     },
                     [](PrintQueueBloc& u) { u.onLockDevice(); },
                     [](const PrintQueueState::Ptr& st) { return st->isLocked; });
             }},
        {.name = "ReleasePrinter",
         .method = "DELETE",
         .path = "/api/v1/printers/44332/queue",
         .reads = Reads::Nothing,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<PrintQueueBloc>(
                     makeUnit<PrintQueueBloc>(s.api),
                     [start](PrintQueueBloc& u) {
                         start(u);
                         u.onSetDeviceId(u"44332"_s);
                     },
                     [](PrintQueueBloc& u) { u.onDelete(); }, isResult<PrintQueueState::Ptr>);
             }},
        {.name = "Previews",
         .method = "GET",
         .path = "/api/v1/jobs/1/preview/[0-9]+",
         .reads = Reads::Bytes,
         .requests = 2,
         .make =
             [start](Services& s) {
                 return drive<PreviewBloc>(
                     makeUnit<PreviewBloc>(s.api, s.clock), start, [](PreviewBloc& u) { u.onGetPreview(twoPageJob()); },
                     isResult<PreviewState::Ptr>);
             }},
        {.name = "Pdf",
         .method = "GET",
         .path = "/api/v1/jobs/1/pdf",
         .reads = Reads::Bytes,
         .requests = 1,
         .make =
             [start](Services& s) {
                 return drive<PdfBloc>(
                     makeUnit<PdfBloc>(s.api), start, [](PdfBloc& u) { u.onGetPdf(1); }, isResult<PdfState::Ptr>);
             }},
        {.name = "PaymentLink",
         .method = "POST",
         .path = "/aufwerter/create/5",
         .reads = Reads::TypedJson,
         .requests = 1,
         .make = [](Services& s) { return std::make_unique<PaymentLinkDrive>(s.web); }},
    };
    return all;
}

// False means that no claim is made, not that the call has to succeed. With EmptyBody, for
// instance, Login and LockPrinter must fail, while Logout may go either way.
bool mustFail(Expect expect, const UnitCall& call) {
    const Reads reads = call.reads;
    switch (expect) {
    case Expect::Failure:
        return true;
    case Expect::FailureIfBody:
        // Judged by the call and not by its good answer: the behaviours put a body on a 202 or 205
        // that normally has none, so Logout must fail here too. A 204 ends at its headers, so
        // Register and ChangePassword may still succeed.
        return !call.noContent;
    case Expect::FailureIfTyped:
        return reads == Reads::TypedJson;
    case Expect::FailureIfJson:
        return reads == Reads::TypedJson || reads == Reads::AnyJson;
    case Expect::Success:
    case Expect::Defined:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

// One service for each call, so that all calls of a behaviour run at once and a stalling
// behaviour costs its time limit once, not once per call.
class HostileServiceTest : public ::testing::TestWithParam<Behaviour> {
protected:
    // Runs once for all behaviours. Service i belongs to row i of unitCalls(), and the test relies
    // on that order when it pairs them; each test then gives the same services a new behaviour.
    static void SetUpTestSuite() {
        certificates = std::make_unique<test::TestCertificates>();
        for (std::size_t i = 0; i < unitCalls().size(); ++i) {
            services.push_back(std::make_unique<HostileService>(*certificates));
        }
        otherHost = std::make_unique<test::TestHttpsServer>(*certificates);
        // Has to be set before the first test runs, as the redirect behaviours read it when they
        // answer.
        g_otherPort = otherHost->port();
    }
    static void TearDownTestSuite() {
        // Servers go first and the certificates they were built from last, the reverse of the
        // setup.
        otherHost.reset();
        services.clear();
        certificates.reset();
    }

    static std::unique_ptr<test::TestCertificates> certificates;
    static std::vector<std::unique_ptr<HostileService>> services;
    static std::unique_ptr<test::TestHttpsServer> otherHost;
};

std::unique_ptr<test::TestCertificates> HostileServiceTest::certificates;
std::vector<std::unique_ptr<HostileService>> HostileServiceTest::services;
std::unique_ptr<test::TestHttpsServer> HostileServiceTest::otherHost;

// A call against its own service, with a client of its own: no connection or certificate
// carries over from another call.
struct Trial {
    // The order of the members matters, as they are destroyed from the bottom up: the drive goes
    // before the backends and the clock it uses, and the backends before the network client they
    // were given.
    const UnitCall& call;
    HostileService& service;
    QNetworkAccessManager client;
    std::unique_ptr<BackendEnvironment> api;
    std::unique_ptr<BackendEnvironment> web;
    test::FakeClock clock;
    std::unique_ptr<Drive> drive;
    // Elapsed time at which the call was first seen idle, counted from the common start. Empty
    // while it is still running.
    std::optional<qint64> endedAfterMs;

    Trial(const UnitCall& c, HostileService& s, std::chrono::milliseconds limit, const QString& caFile)
        : call(c)
        , service(s) {
        BackendEnvironment::Options options{.host = s.host(),
                                            .caFile = caFile,
                                            .transferTimeout = limit,
                                            .exchangeLimit = limit,
                                            .maxAnswerBytes = kMaxAnswer};
        api = std::make_unique<BackendEnvironment>(client, options);
        // The payment request has a path outside the "/api/v1" that the other calls share, so it
        // gets a backend that differs in this one option.
        options.basePath = u""_s;
        web = std::make_unique<BackendEnvironment>(client, options);
        Services services{*api, *web, clock};
        drive = call.make(services);
    }
};

TEST_P(HostileServiceTest, EveryCallEndsInADefinedStateWithinItsLimitAndLeaksNoSecret) {
    const Behaviour& behaviour = GetParam();
    const auto limit = behaviour.stalls ? kStallLimit : kPatientLimit;
    // The other server lives through the whole suite and keeps its list of requests, so the check
    // at the end starts from this position.
    const std::size_t otherHostBefore = otherHost->received().size();
    // Capturing starts before any unit exists, so that lines written during the setup are searched
    // as well.
    test::LogCapture log;

    std::vector<std::unique_ptr<Trial>> trials;
    for (std::size_t i = 0; i < unitCalls().size(); ++i) {
        const UnitCall& call = unitCalls()[i];
        const std::regex target(call.path);
        // Installed before the Trial is made, because its constructor already sends the first
        // requests. The regex is copied, as the handler outlives this round of the loop; the
        // behaviour and the row are held by reference and outlive the test.
        services[i]->misbehave(behaviour.identity, [&behaviour, &call, target](Exchange& x) {
            const Answer good = goodAnswer(x.request());
            // Everything but the call under test is answered well, so that a failure can be put
            // down to this one request.
            if (x.request().method == call.method && std::regex_match(x.request().path(), target)) {
                behaviour.act(x, good);
            } else {
                answerWell(x, good);
            }
        });
        trials.push_back(std::make_unique<Trial>(call, *services[i], limit, certificates->caFile()));
    }
    // Setting up may itself meet the misbehaviour (a certificate is the same for every request).
    const auto allIdle = [&] {
        return std::all_of(trials.begin(), trials.end(), [](const auto& t) { return t->drive->idle(); });
    };
    // The wait runs the event loop, without which no request would move. If it fails the test
    // stops here, as the states of a half finished setup would be mistaken for those of the call.
    ASSERT_TRUE(QTest::qWaitFor(allIdle, 30000));

    QElapsedTimer elapsed;
    elapsed.start();
    // All calls start before any is waited for, which is what lets the stalls overlap.
    for (const auto& t : trials) {
        t->drive->act();
    }
    // Every request ends within the limit; the rest is slack for a loaded machine.
    constexpr auto kSlack = 5s;
    // The longest row makes 3 requests, so the shared wait is 3 * 300 ms + 5 s = 5.9 s for a
    // stalling behaviour and 3 * 10 s + 5 s = 35 s for the others. It ends as soon as all calls
    // are idle.
    const auto longest = std::max_element(unitCalls().begin(), unitCalls().end(), [](const auto& a, const auto& b) {
                             return a.requests < b.requests;
                         })->requests;
    // Whether all ended in time is checked per call below.
    [[maybe_unused]] const bool allEnded = QTest::qWaitFor(
        [&] {
            bool all = true;
            // The loop goes through all trials on every poll, even once one is found running;
            // leaving early would give the later ones a time that is too late. A time once noted
            // is not overwritten.
            for (const auto& t : trials) {
                if (!t->endedAfterMs && t->drive->idle()) {
                    t->endedAfterMs = elapsed.elapsed();
                }
                all = all && t->endedAfterMs.has_value();
            }
            return all;
        },
        int((longest * limit + kSlack) / 1ms));

    for (const auto& t : trials) {
        SCOPED_TRACE(t->call.name);
        Drive& drive = *t->drive;
        ASSERT_TRUE(t->endedAfterMs.has_value()) << "still running: " << drive.stateText().toStdString();
        // Stricter than the shared wait, because it uses the row's own number of requests: a
        // stalling call with one request has 5.3 s, not 5.9 s.
        EXPECT_LE(std::chrono::milliseconds(*t->endedAfterMs), t->call.requests * limit + kSlack);
        if (!t->call.staysBusy) {
            EXPECT_FALSE(drive.busy()) << drive.stateText().toStdString();
        }

        const std::optional<bool> succeeded = drive.succeeded();
        if (behaviour.expect == Expect::Success) {
            // Compared with false and not tested for true, so that a call which shows no outcome
            // passes. The check for failure below is written the same way round.
            EXPECT_NE(succeeded, std::optional(false)) << drive.stateText().toStdString();
        } else if (mustFail(behaviour.expect, t->call)) {
            EXPECT_NE(succeeded, std::optional(true)) << drive.stateText().toStdString();
        }
        // A body the client stopped reading: the service could send little more than the cap.
        EXPECT_LT(t->service.bytesSent(), quint64(64) << 20);
    }
    for (const QString& line : log.lines()) {
        for (const QString& secret : {kToken, kPassword, kTopUpCode}) {
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
    }
    // The key never travels to another host.
    const auto atOtherHost = otherHost->received();
    // Reaching the other server is not an error by itself here, as long as the request came
    // without the key.
    for (std::size_t i = otherHostBefore; i < atOtherHost.size(); ++i) {
        EXPECT_EQ(atOtherHost[i].headerCount("X-Api-Key"), 0u) << atOtherHost[i].target;
    }
    // The units that were let go end before their clients do.
    for (auto& t : trials) {
        t->drive.reset();
    }
    // Letting go of a unit may leave work in the event loop. processEvents() alone can leave
    // deferred deletions waiting, so they are sent explicitly, while the clients and backends in
    // the trials still exist.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes one test per behaviour, named by CaseName. A new row in behaviours() becomes a test of its
// own, and a new row in unitCalls() joins every test and gets its own service, without changes
// here.
INSTANTIATE_TEST_SUITE_P(Behaviours, HostileServiceTest, ::testing::ValuesIn(behaviours()), test::CaseName());

} // namespace
} // namespace quirevo
