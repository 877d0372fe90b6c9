// The analytics queue file as it is found in the data folder: an array whose entries are taken
// as messages when they have the five keys with their types. A message taken writes a body that
// is taken again as the same message, so the queue survives any number of starts unchanged.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/own_analytics.h"
#include "engine/scene.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using Message = vh::OwnAnalyticsImplementation::Message;
    const nlohmann::json doc = nlohmann::json::parse(vh::fuzz::asText(bytes, size), nullptr, false);
    if (!doc.is_array()) return 0;
    for (const nlohmann::json& entry : doc) {
        const std::optional<Message> m = Message::fromJson(entry);
        if (!m) continue;
        const std::string body = m->body();
        const std::optional<Message> again = Message::fromJson(nlohmann::json::parse(body, nullptr, false));
        if (!again || !(*again == *m)) {
            std::fprintf(stderr, "analytics message round trip failed: %s\n", body.c_str());
            std::abort();
        }
    }
    return 0;
}
