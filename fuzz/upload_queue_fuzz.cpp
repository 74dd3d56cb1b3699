// The upload queue (GET /jobs/queue) as the upload unit reads it.
#include "fuzz_bytes.h"
#include "models/dispatcher_task.h"
#include "models/json_access.h"

using namespace quirevo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes that are not JSON and values of the wrong kind both surface as exceptions from this
    // block and count as refusals. Any other exception type ends the run.
    try {
        for (const DispatcherTask& task : parseDispatcherTasks(fuzz::bytesOf(data, size))) {
            (void)task.toString();
            (void)task.toMap().dump();
        }
    } catch (const nlohmann::json::exception&) {
    } catch (const JsonKindError&) {
    }
    return 0;
}
