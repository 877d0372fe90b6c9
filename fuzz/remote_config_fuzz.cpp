// The remote configuration as the content server sends it. It reads or throws a std::exception
// (the caller logs "can't parse config"); a record it reads has a whole interstitial time.
#include <exception>

#include "app/remote_content.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    try {
        const vh::RemoteConfig config = vh::RemoteConfig::parse(vh::fuzz::asText(bytes, size));
        (void)config;
    } catch (const std::exception&) {
        return 0;
    }
    return 0;
}
