// The localisation override as it arrives from a download: loaded, prepared and published as the
// start-up does it, then looked up in both languages.
#include <memory>

#include "data/loader.h"
#include "data/localization.h"
#include "fuzz_support.h"
#include "values/utils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::fuzz::installQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    vh::GDLoader loader;
    try {
        loader.load(vh::fuzz::asText(bytes, size));
    } catch (const vh::DataLoadError&) {
        return 0;
    }
    for (const std::unique_ptr<vh::GDItem>& row : loader.table()->rows) {
        row->ru = vh::Utils::prepare4TmpSprite(row->ru);
        row->en = vh::Utils::prepare4TmpSprite(row->en);
    }
    loader.assignStaticInstances();
    for (const vh::GDItem* row : loader.listGDItem()) {
        vh::Localization::Localize(row->id, "ru");
        vh::Localization::Localize(row->id, "en");
        vh::Localization::localizedWithFallback(row->id, "building.Energy1");
        vh::Localization::LocalizeAndReplace(row->id, "{0}", "7");
        vh::GDItem::getOrDefault(row->id);
    }
    vh::publishLocalTable(nullptr);
    return 0;
}
