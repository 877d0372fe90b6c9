// The tap script given with --tap-script. It reads as steps or is refused with a reason naming a
// line; the steps it reads are never empty and their waits are finite and not negative.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "devtools/tap_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string why;
    const auto steps = vh::parseTapScript(vh::fuzz::asText(bytes, size), &why);
    if (!steps) {
        if (why.empty()) {
            std::fprintf(stderr, "tap script refused without a reason\n");
            std::abort();
        }
        return 0;
    }
    if (steps->empty()) std::abort();
    for (const vh::TapStep& step : *steps) {
        if (step.kind == vh::TapStep::Kind::Wait && !(std::isfinite(step.seconds) && step.seconds >= 0)) {
            std::fprintf(stderr, "tap script wait of %g s\n", step.seconds);
            std::abort();
        }
    }
    return 0;
}
