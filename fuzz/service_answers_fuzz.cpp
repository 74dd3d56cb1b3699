// The service's small answers: the login token and the uploaded job's uid (JSON texts), and the
// printer queue's reservation and tasks.
#include "fuzz_bytes.h"
#include "models/json_access.h"
#include "models/json_fields.h"
#include "models/print_queue_task.h"

using namespace quirevo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body = fuzz::bytesOf(data, size);
    try {
        const auto answer = json::parse(body);
        if (answer.is_string()) {
            (void)QString::fromStdString(answer.get<std::string>());
        }
        if (answer.is_array()) {
            for (const nlohmann::json& element : answer) {
                (void)PrintQueueTask::fromMap(element).toString();
            }
        }
    } catch (const nlohmann::json::exception&) {
    } catch (const JsonKindError&) {
    }
    return 0;
}
