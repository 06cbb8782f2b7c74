// libFuzzer entry for the inbound path; scripts/fuzz.sh builds and runs it.
#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/abi/serialization/fuzz/InboundCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The frame checks log each refusal, and protobuf each text that is not UTF-8: both would only slow
    // the run down. Findings are crashes and sanitizer reports, not log lines.
    setenv("SENVARA_LOG_LEVEL", "5", 1);
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The transport hands on no frame at all for zero bytes.
    if (size > 0) {
        Qelt::Testing::convertReceivedFrame(data, size);
    }
    return 0;
}
