// The account (GET /user) and its default job options (GET /user/options) as the user unit reads them.
#include "fuzz_bytes.h"
#include "models/json_access.h"
#include "models/json_fields.h"
#include "models/user.h"

using namespace quirevo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = fuzz::bytesOf(data, size);
    nlohmann::json decoded;
    try {
        decoded = json::parse(body);
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    try {
        User user = User::fromMap(decoded);
        (void)user.toString();
        (void)user.toMap().dump();
    } catch (const JsonShapeError&) {
    }
    // A separate block, so that a body refused as a user is still tried as options.
    try {
        const JobOptions options = JobOptions::fromMap(decoded);
        (void)options.toString();
        (void)options.pageOrder();
        // Options must come back equal after writing and reading. Output that is not valid JSON is
        // found too, because the parser's exception is not caught by this block.
        if (JobOptions::fromMap(nlohmann::json::parse(options.toJsonBytes().toStdString())) != options) {
            fuzz::fail("job options change on their way through JSON");
        }
    } catch (const JsonKindError&) {
    }
    return 0;
}
