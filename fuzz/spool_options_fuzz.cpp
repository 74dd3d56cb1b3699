// The options file beside a spooled document, written by whatever program printed into the folder.
#include "fuzz_bytes.h"
#include "intake/spool_options.h"

using namespace quirevo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)SpoolOptions::parse(fuzz::bytesOf(data, size));
    return 0;
}
