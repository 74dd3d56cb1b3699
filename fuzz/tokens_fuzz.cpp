// The account's login tokens (GET /user/tokens) as the tokens unit reads them.
#include "common/json_text.h"
#include "fuzz_bytes.h"
#include "models/json_fields.h"
#include "models/token.h"

using namespace quirevo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = fuzz::bytesOf(data, size);
    // The body is parsed twice because nlohmann::json sorts members by key while ordered_json
    // keeps them in the order of the body. The two exception types below count as ordinary
    // refusals; any other one escapes and ends the run as a crash.
    try {
        const nlohmann::json decoded = json::parse(body);
        (void)jsonText(nlohmann::ordered_json::parse(body.cbegin(), body.cend())); // the finest log line
        for (const nlohmann::json& element : json::array(decoded)) {
            const Token token = Token::fromMap(element);
            (void)token.toString();
            (void)token.toMap().dump();
        }
    } catch (const nlohmann::json::exception&) {
    } catch (const JsonShapeError&) {
    }
    return 0;
}
