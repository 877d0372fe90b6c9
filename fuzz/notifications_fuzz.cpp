// The notifications file as it is found in the data folder. Whatever it holds, the centre starts
// with the entries it could read, and the file it writes reads back to the same entries.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/notification_center.h"

namespace {

bool same(const vh::LocalNotification& a, const vh::LocalNotification& b) {
    return a.channel == b.channel && a.title == b.title && a.text == b.text && a.fireTime == b.fireTime &&
           a.largeIcon == b.largeIcon && a.intentData == b.intentData;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = "/data/notifications.json";
    vh::fuzz::MemoryFiles files;
    files.files[path] = std::string(vh::fuzz::asText(bytes, size));
    vh::DesktopNotificationCenter first(path, files);
    // A schedule writes the whole list.
    first.schedule({.channel = "c", .title = "t", .text = "x", .fireTime = 1, .intentData = "d"});
    vh::DesktopNotificationCenter second(path, files);
    bool equal = first.pending().size() == second.pending().size();
    for (size_t i = 0; equal && i < first.pending().size(); ++i)
        equal = same(first.pending()[i], second.pending()[i]);
    if (!equal) {
        std::fprintf(stderr, "notifications round trip failed: %zu entries, then %zu\n%s\n",
                     first.pending().size(), second.pending().size(), files.files[path].c_str());
        std::abort();
    }
    return 0;
}
