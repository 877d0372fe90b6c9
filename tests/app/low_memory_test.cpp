// The system's low-memory notice, through the engine's event queue as a phone delivers it, in the
// game as the program starts it: the error line once, the art nothing draws given back, and
// nothing on screen changed by it, then or when the art is needed again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ads_service.h"
#include "app/consent.h"
#include "app/service_hooks.h"
#include "engine/input_events.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "startup_fixture.h"

namespace vh {
namespace {

class LowMemory : public test::StartupFixture {
  protected:
    ~LowMemory() override { uninstallAdsService(); }

    // The frame as it stands, drawn again without time going on.
    std::vector<uint8_t> picture() {
        frame(0);
        return game->engine.backend().screenshotPng().value_or(std::vector<uint8_t>{});
    }

    // The game started offscreen to its map, with the store's picture and then the map's taken.
    struct Pictures {
        std::vector<uint8_t> store, map;
    };
    Pictures startAndDraw() {
        start(BackendKind::Offscreen);
        EXPECT_TRUE(runUntil([&] { return onMapScreen(); }));
        advance(1);
        States::Push<StoreState>();
        advance(1);
        Pictures p;
        p.store = picture();
        States::Pop();
        advance(1);
        p.map = picture();
        return p;
    }
};

TEST_F(LowMemory, TheNoticeGivesBackTheArtNothingDrawsAndNoPictureChanges) {
    installServiceHooks();
    platform().settings().SetString(std::string(kGdprAcceptVersionKey), platform().app().version);
    const auto [store, map] = startAndDraw();
    ASSERT_FALSE(map.empty());
    SpriteAtlas& atlas = game->engine.sprites();
    ASSERT_NE(map, store);
    const size_t bytes = atlas.pixelBytes();
    const size_t textures = game->engine.backend().textureCount();

    // The splash scene's art, gone with its scene, is what nothing draws.
    synthetic::lowMemory();
    EXPECT_EQ(picture(), map);
    EXPECT_LT(atlas.pixelBytes(), bytes);
    EXPECT_LT(game->engine.backend().textureCount(), textures);
    synthetic::lowMemory();
    frame();
    EXPECT_EQ(log.texts(LogLevel::Error), std::vector<std::string>{"onLowMemory"});
    States::Push<StoreState>();
    advance(1);
    EXPECT_EQ(picture(), store);
}

TEST_F(LowMemory, EveryPageGivenBackIsDrawnAgainAsItWas) {
    const auto [store, map] = startAndDraw();
    SpriteAtlas& atlas = game->engine.sprites();

    // All but the page being filled: the map, the bars, the store and their variants and
    // mirrored art are rasterised again when drawn.
    EXPECT_EQ(atlas.releaseExcept({}).pages, atlas.pageCount() - 1);
    States::Push<StoreState>();
    advance(1);
    EXPECT_EQ(picture(), store);
    States::Pop();
    advance(1);
    EXPECT_EQ(picture(), map);
    // The splash's pages, which nothing draws now, are not made again.
    size_t givenBack = 0;
    for (size_t i = 0; i < atlas.pageCount(); ++i) givenBack += atlas.page(i).resident() ? 0 : 1;
    EXPECT_GT(givenBack, 0u);
}

}  // namespace
}  // namespace vh
