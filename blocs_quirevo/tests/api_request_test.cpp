/*
 * Checks how a request is put together before it is sent: the encoded URL, stored headers, body
 * with charset, and text form. The requests are built directly, and FakeBackend only supplies host
 * and base path, so nothing goes out. Two short tests at the end pin the texts of ApiException and
 * ClientType, which logs and error states show.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "exceptions/api_exception.h"
#include "fake_backend.h"
#include "models/backend.h"
#include "models/client_type.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;
using test::FakeBackend;

struct UrlCase {
    const char* name;
    QString path;
    // Absent and empty are separate cases, yet both must give a URL without a question mark.
    std::optional<QueryParameters> query;
    QByteArray expectedUrl;
};

class ApiRequestUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ApiRequestUrl, IsBuiltOnceWithAnEncodedQuery) {
    const FakeBackend backend;
    const UrlCase& c = GetParam();
    const ApiRequest request(u"GET"_s, c.path, backend, c.query);
    // toEncoded keeps the percent escapes, while QUrl::toString would show %20 as a blank and hide
    // a wrong encoding.
    EXPECT_EQ(request.url().toEncoded(), c.expectedUrl);
}

// In a&b=c+d#e?.pdf the characters &, =, + and # become %26, %3D, %2B and %23, so they cannot end
// the value or the query. The question mark may stay, as it is legal inside a query, and the bare
// & separates the next parameter. An ü is the two UTF-8 bytes C3 BC and therefore becomes %C3%BC.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApiRequestUrl,
    ::testing::Values(
        UrlCase{"NoQueryNoQuestionMark", u"/jobs"_s, std::nullopt, "https://backend.test/api/v1/jobs"},
        UrlCase{"EmptyQueryNoQuestionMark", u"/jobs"_s, QueryParameters{}, "https://backend.test/api/v1/jobs"},
        UrlCase{"PathParameter", u"/jobs/42/preview/3"_s, std::nullopt,
                "https://backend.test/api/v1/jobs/42/preview/3"},
        UrlCase{"BlanksInAFileName", u"/jobs/queue"_s, QueryParameters{{u"filename"_s, u"my new file.pdf"_s}},
                "https://backend.test/api/v1/jobs/queue?filename=my%20new%20file.pdf"},
        UrlCase{"ReservedCharactersStayInsideTheValue", u"/jobs/queue"_s,
                QueryParameters{{u"filename"_s, u"a&b=c+d#e?.pdf"_s}, {u"a3"_s, u"true"_s}},
                "https://backend.test/api/v1/jobs/queue?filename=a%26b%3Dc%2Bd%23e%3F.pdf&a3=true"},
        UrlCase{"UmlautsAsUtf8", u"/user/email"_s, QueryParameters{{u"email"_s, u"jürgen@büro.de"_s}},
                "https://backend.test/api/v1/user/email?email=j%C3%BCrgen%40b%C3%BCro.de"}),
    test::CaseName());

// Headers and body carry the key, credentials and passwords, so the text form must omit them. The
// query is shown unencoded, with its blank as typed.
TEST(ApiRequest, TextFormShowsNeitherHeadersNorBody) {
    const FakeBackend backend;
    ApiRequest request(u"POST"_s, u"/jobs/queue"_s, backend, QueryParameters{{u"filename"_s, u"a b.pdf"_s}});
    request.setHeader(u"X-Api-Key"_s, u"c2PcofB6RUVzr9Nn"_s);
    request.setHeader(u"Authorization"_s, u"Basic dTpw"_s);
    request.setBody(u"{\"password\":\"hunter2\"}"_s);
    EXPECT_EQ(request.toString(), u"{method: POST, path: /jobs/queue, query: {filename: a b.pdf}, "
                                  "backend: {host: backend.test, basePath: /api/v1}}"_s);
    // Without a query the text says null, not an empty map.
    const ApiRequest plain(u"GET"_s, u"/jobs"_s, backend);
    EXPECT_EQ(plain.toString(),
              u"{method: GET, path: /jobs, query: null, backend: {host: backend.test, basePath: /api/v1}}"_s);
}

TEST(ApiRequest, TextBodyGainsCharsetWhileByteBodyKeepsItsContentType) {
    const FakeBackend backend;
    ApiRequest text(u"PUT"_s, u"/user/name"_s, backend);
    text.setHeader(u"Content-Type"_s, u"application/json"_s);
    text.setBody(u"\"Jörg\""_s);
    // The charset appears in headersForSending, the list that goes out, once a text body has been
    // set.
    EXPECT_EQ(text.headersForSending(), (HeaderList{{u"Content-Type"_s, u"application/json; charset=utf-8"_s}}));
    // The ö takes two bytes in UTF-8. The hex escape ends before the r because that is not a hex
    // digit; a letter from a to f there would be read as part of it.
    EXPECT_EQ(text.body(), QByteArray("\"J\xc3\xb6rg\""));

    ApiRequest bytes(u"PUT"_s, u"/user/options"_s, backend);
    bytes.setHeader(u"Content-Type"_s, u"application/json"_s);
    bytes.setBodyBytes("{}");
    EXPECT_EQ(bytes.headersForSending(), (HeaderList{{u"Content-Type"_s, u"application/json"_s}}));

    // A text body without a Content-Type falls back to text/plain, again with the charset.
    ApiRequest bare(u"POST"_s, u"/journal"_s, backend);
    bare.setBody(u"x"_s);
    EXPECT_EQ(bare.headersForSending(), (HeaderList{{u"Content-Type"_s, u"text/plain; charset=utf-8"_s}}));
}

TEST(ApiRequest, HeaderNamesAreCaseInsensitive) {
    const FakeBackend backend;
    ApiRequest request(u"GET"_s, u"/jobs"_s, backend);
    request.setHeader(u"Accept"_s, u"text/plain"_s);
    // The second call replaces the value but keeps the first spelling of the name, so one header
    // remains.
    request.setHeader(u"accept"_s, u"application/json"_s);
    EXPECT_EQ(request.headers(), (HeaderList{{u"Accept"_s, u"application/json"_s}}));
    EXPECT_EQ(request.header(u"ACCEPT"_s), u"application/json"_s);
    EXPECT_FALSE(request.header(u"X-Api-Key"_s).has_value());
}

// The status follows the message in brackets, and a missing message is written as null. Status 0
// appears where no HTTP answer was received, as with a timeout.
TEST(ApiException, TextFormIsMessageAndStatus) {
    EXPECT_EQ(ApiException(404, u"status code other than 200 received"_s).toString(),
              u"status code other than 200 received (404)"_s);
    EXPECT_EQ(ApiException(470, std::nullopt).toString(), u"null (470)"_s);
    EXPECT_STREQ(ApiException(0, u"_logout: connection timed out"_s).what(), "_logout: connection timed out (0)");
}

// The text includes the enumeration's name before the value, so native alone would not match.
TEST(ClientType, TextFormNamesTheEnumeration) {
    EXPECT_EQ(clientTypeText(ClientType::native), u"ClientType.native"_s);
    EXPECT_EQ(clientTypeText(ClientType::curl), u"ClientType.curl"_s);
    EXPECT_EQ(clientTypeText(ClientType::unknown), u"ClientType.unknown"_s);
}

} // namespace
} // namespace quirevo
