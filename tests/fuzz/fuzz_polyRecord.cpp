// libFuzzer target: the polygon file's record reader on arbitrary bytes, with
// the properties every input must keep (recordProperties.h). Any failure of
// them aborts, and the sanitizers stop at any undefined behaviour.
#include "recordProperties.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string violation = recordfuzz::recordPropertyViolation(data, size);
    if (!violation.empty()) {
        std::fprintf(stderr, "record property violated: %s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
