// Store items saved with the player's progress come back when the level is built from the save.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/design_data.h"
#include "simulation/entity_links.h"
#include "simulation/save/save_game_system.h"
#include "simulation/save/save_store.h"
#include "support/saved_level.h"

namespace vh {
namespace {

using test::SavedLevel;

// The result points into the save's own list, so it is valid only while that save lives and the
// list is unchanged. Null means no item has the id.
const StoreItemSave* findItem(const PlayerSave& s, const std::string& id) {
    for (const StoreItemSave& item : s.shared.storePurchases) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

TEST(StoreRestore, SavedItemsResumeWithoutTheirPurchaseExtras) {
    SavedLevel level;
    auto save = SaveStore::createNewGame(nullptr, true);
    save->shared.currentLevel3 = "level1";
    save->shared.tools = 5;
    save->shared.skins = {"skin_0"};
    save->shared.currentSkin = "skin_0";
    // The second value is the seconds left and the third the level: 90 comes back as the boost's
    // timer and 3 as the research item's store level.
    save->shared.storePurchases = {
        {"boost_x2", 90, 1}, {"skin_meadow", 0, 1}, {"all_stations", 0, 1}, {"research_boost", 0, 3}};
    level.bootFromRecord(save);

    OtherEntity* boost = linkedEntity<OtherEntity>(GStore::get("boost_x2").storeEntity);
    ASSERT_NE(boost, nullptr);
    EXPECT_DOUBLE_EQ(level.services().entity.getTimerLeftSeconds(*boost, -1), 90.0);
    OtherEntity* research = linkedEntity<OtherEntity>(GStore::get("research_boost").storeEntity);
    ASSERT_NE(research, nullptr);
    EXPECT_EQ(research->storeLevel().value, 3);
    EconomicContext& economic = level.contexts().economic();
    const auto& skins = *economic.playerInventory().boughtSkins;
    // The save lists only skin_0 as owned, so skin_1 has to come from the skin_meadow item.
    // Restoring it must not change the skin in use.
    EXPECT_NE(std::find(skins.begin(), skins.end(), "skin_1"), skins.end());
    EXPECT_EQ(economic.currentSkin().value, "skin_0");
    EXPECT_EQ(level.contexts().game().tools().value, 5) << "no tool bonus again";
    for (const StationInfo& s : level.layout().stations)
        EXPECT_TRUE(level.logic().IsStationBought(s.data)) << s.data->id;

    auto again = SaveGameService::capture(level.contexts(), level.services().entity);
    const StoreItemSave* saved = findItem(*again, "boost_x2");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->seconds, 90);
    EXPECT_NE(findItem(*again, "skin_meadow"), nullptr);

    // A step is half a second, so 180 steps use up the 90 seconds and the boost's entity goes
    // away.
    level.step(180);
    EXPECT_EQ(linkedEntity<OtherEntity>(GStore::get("boost_x2").storeEntity), nullptr);
    // The pointer in saved belongs to the earlier capture and must not be read once again is
    // replaced.
    again = SaveGameService::capture(level.contexts(), level.services().entity);
    EXPECT_EQ(findItem(*again, "boost_x2"), nullptr);
    EXPECT_NE(findItem(*again, "research_boost"), nullptr);
}

}  // namespace
}  // namespace vh
