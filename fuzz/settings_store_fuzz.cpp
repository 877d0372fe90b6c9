// The settings file as it is found in the data folder. Whatever it holds, the store starts (empty
// when the file is not a settings object), its save writes a file, and that file read and saved
// again gives the same text: nothing is lost or changed between two starts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/settings_store.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = "/data/settings.json";
    vh::fuzz::MemoryFiles files;
    files.files[path] = std::string(vh::fuzz::asText(bytes, size));
    vh::SettingsStore first(path, files);
    if (!first.refusal().empty() || !first.Save()) {
        std::fprintf(stderr, "settings: a readable file was refused or not saved\n");
        std::abort();
    }
    const std::string written = files.files[path];
    vh::SettingsStore second(path, files);
    if (!second.Save() || files.files[path] != written) {
        std::fprintf(stderr, "settings round trip failed:\nfirst:  %s\nsecond: %s\n", written.c_str(),
                     files.files[path].c_str());
        std::abort();
    }
    return 0;
}
