// The design document as it arrives from a download: loaded through the static database's whole
// pipeline (load, derive, link), published, then read the way the game reads it at a level start.
#include <memory>

#include "data/building_catalogue.h"
#include "data/level_data.h"
#include "data/loader.h"
#include "data/static_database.h"
#include "fuzz_support.h"

namespace {

std::shared_ptr<const vh::BuildingsDB> catalogue;

void readPublished(const vh::DesignData& d) {
    for (int visLevel : {0, 1, 7, 1000}) {
        vh::GGlobal::getWagonsCount(visLevel);
        vh::NewBuildingData::visualLevel2Index(visLevel);
    }
    for (const vh::GBuilding* b : d.table<vh::GBuilding>().items) {
        vh::GBuilding::get(b->id);
        if (b->assetsNew) b->assetsNew->getPrefab(3);
    }
    // The packed level maps against rows the document defines: a level start with hostile data.
    for (const vh::GLevel* level : d.table<vh::GLevel>().items) vh::LevelData::fromMap(level->id);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    auto db = std::make_shared<vh::BuildingsDB>();
    db->Init();
    catalogue = std::move(db);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view text = vh::fuzz::asText(bytes, size);
    vh::StaticDatabase::getVersion(text);
    std::shared_ptr<vh::DesignData> data;
    try {
        data = vh::StaticDatabase::build(text, true, catalogue);
    } catch (const vh::DataLoadError&) {
        return 0;
    } catch (const vh::NotFoundError&) {
        return 0;
    }
    // Anything else escaping the build is a fault: the start-up catches only what build documents.
    vh::DesignData::publish(data);
    readPublished(*data);
    vh::DesignData::publish(nullptr);
    return 0;
}
