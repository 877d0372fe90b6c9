// The save file as it is found on disk: read against the packed design data's configuration, then
// written and read again. A record that reads must write a text that reads back to the same record
// (compact and indented alike), and writing that record again gives the same text. Then the level
// is created from it as the map screen does, on the packed design data and the record's level map.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/design_data.h"
#include "data/records.h"
#include "data/static_database.h"
#include "fuzz_support.h"
#include "simulation/fixed_clock.h"
#include "simulation/level_session.h"
#include "simulation/save/player_save.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr, "save round trip failed: %s\nfirst:  %s\nsecond: %s\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

// Level creation and the first step; saves it raises go nowhere, so nothing touches the disk.
void createLevel(const std::shared_ptr<vh::PlayerSave>& save) {
    vh::ManualFixedClock clock;
    vh::LevelSession level(clock);
    level.logic().saveHandler = [](const std::shared_ptr<vh::PlayerSave>&) {};
    if (!level.start(save)) return;
    clock.advance(0.25);
    level.tick();
    level.stop();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    if (!vh::StaticDatabase::init().ok) {
        std::fprintf(stderr, "the packed design data does not load\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const vh::GConfig* config = vh::GGlobal::config;
    const std::shared_ptr<vh::PlayerSave> first =
        vh::PlayerSave::FromJson(vh::fuzz::asText(bytes, size), config);
    if (!first) return 0;

    const std::string written = first->ToJson();
    std::string why;
    const std::shared_ptr<vh::PlayerSave> second = vh::PlayerSave::FromJson(written, config, &why);
    if (!second) fail("the written record does not read", written, why);
    if (!(*second == *first)) fail("the second read differs from the first", written, second->ToJson());
    if (second->ToJson() != written)
        fail("writing the record again changes the text", written, second->ToJson());

    const std::string indented = first->ToJson(true);
    const std::shared_ptr<vh::PlayerSave> third = vh::PlayerSave::FromJson(indented, config, &why);
    if (!third) fail("the indented record does not read", indented, why);
    if (!(*third == *first)) fail("the indented record reads differently", written, third->ToJson());

    createLevel(first);
    return 0;
}
