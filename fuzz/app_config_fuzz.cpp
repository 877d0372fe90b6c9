// The configuration file given with --app-config. Whatever it holds, the configuration loads
// without an exception, and a server address it keeps is one the HTTP client accepts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/app_config.h"
#include "platform/http_rules.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    vh::fuzz::MemoryFiles files;
    files.files["/config.json"] = std::string(vh::fuzz::asText(bytes, size));
    vh::AppConfigOptions options;
    options.configFile = "/config.json";
    const vh::AppConfig config = vh::loadAppConfig(vh::platform().resources(), files, options);
    for (const std::string* base : {&config.contentBaseUrl, &config.backendBaseUrl}) {
        if (!base->empty() && vh::httpAddressRefusal(*base)) {
            std::fprintf(stderr, "app config kept a refused address: %s\n", base->c_str());
            std::abort();
        }
    }
    return 0;
}
