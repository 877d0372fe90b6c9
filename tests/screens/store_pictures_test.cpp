// Pictures of the store for review: every tab and a carousel at three phone sizes in both
// languages, and a sheet of the store's art. Titles, value and state lines and price buttons
// must fit their boxes.
#include <gtest/gtest.h>

#include <string>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/log.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "support/level_harness.h"
#include "support/screen_harness.h"
#include "ui/find.h"

namespace vh {
namespace {

class PlainUI : public StateUI {};
class MapState : public GameState<PlainUI> {};

struct Scene {
    // The offscreen backend is needed for the screenshots; the size is the canvas the layout is
    // checked against.
    Scene(int width, int height) : h(BackendKind::Offscreen, width, height) {
        h.addUI<PlainUI>("MapUI");
        ui = h.addUI<StoreUI>("StoreUI");
        States::Instance().AddState(std::make_unique<MapState>());
        States::Instance().StartFrom("MapState");
        GameContext& game = level.contexts.game();
        game.ReplaceGold(120);
        game.ReplaceTools(4);
        game.ReplacePlates(2);
        game.ReplaceWeedTools(1);
        EconomicContext& economic = level.contexts.economic();
        // Two owned skins with skin_1 as the current one, so the skin tab draws both a selected
        // card and one that can be selected.
        economic.ReplacePlayerInventory(
            std::make_shared<std::vector<std::string>>(std::vector<std::string>{"skin_0", "skin_1"}));
        economic.ReplaceCurrentSkin("skin_1");
        // The cards that rewind production stay hidden while there is none, so without a value
        // here they would be missing from the pictures.
        economic.ReplaceMinersProduction(EngNotation(2.5, 3));
        economic.ReplaceScienceStats(EngNotation(40, 0));
        // The last argument, 10925 seconds, is 3 hours, 2 minutes and 5 seconds.
        level.addStoreItem("boost_x2", 1, 3 * 3600 + 125);
        level.addStoreItem("research_boost", 2);
    }
    // Runs before the members are destroyed, so the screens exit while the harness and the level
    // they use still exist.
    ~Scene() { States::reset(); }

    // A few long frames: tweens end, layout and art settle, without drawing every 20 ms.
    void settle(int frames = 4) {
        // Four frames of 0.1 make 0.4 seconds by default.
        for (int i = 0; i < frames; ++i) h.frame(0.1);
    }

    // Every label of the visible cards that must stay on one line or in its box.
    void expectTextsFit(const std::string& where) {
        for (const Handle<StoreItem>& h : States::State<StoreState>()->items) {
            StoreItem* card = h.get();
            // Cards of the tabs not open are inactive and are passed over, so one call covers the
            // open tab only and has to be repeated after each change of tab. A handle whose card
            // is gone gives null.
            if (!card || !card->gameObject().activeInHierarchy()) continue;
            for (const Handle<UiText>& t :
                 {card->TextTitle, card->TextValue, card->TextState, card->TextDescription}) {
                UiText* label = t.get();
                // A card need not have or show all four labels; one that is absent or hidden has
                // nothing to fit.
                if (!label || !label->gameObject().activeInHierarchy()) continue;
                EXPECT_FALSE(label->overflowing())
                    << where << " " << card->gameObject().name() << ": " << label->text();
            }
            if (StoreButton* b = card->Button.get()) {
                for (const Handle<UiText>& t : b->getButton()->Text) {
                    UiText* label = t.get();
                    if (!label || !label->gameObject().activeInHierarchy()) continue;
                    EXPECT_FALSE(label->overflowing()) << where << " price: " << label->text();
                }
            }
        }
    }

    test::ScreenHarness h;
    test::LevelHarness level;
    StoreUI* ui = nullptr;
};

TEST(StorePictures, EveryTabAndACarouselAtThreePhoneSizesInBothLanguages) {
    struct Size {
        int w, h;
    };
    // Six combinations with five tabs and two carousel pictures each come to 42 pictures. The tag
    // in the file name, such as "store_tab3_720x1280_en", keeps them from overwriting one another.
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}, Size{1440, 2560}}) {
        for (const char* lang : {"en", "ru"}) {
            const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
            SCOPED_TRACE(tag);
            Scene s(size.w, size.h);
            // Set before the store opens, so the cards are filled in this language from the start.
            Localization::setLanguage(lang);
            StoreState::openSeller(1);
            s.settle();
            for (int seller = 1; seller <= 5; ++seller) {
                // The store was opened on seller 1, so the first tab needs no tap and no second
                // settling.
                if (seller > 1) {
                    ASSERT_TRUE(s.h.tap("StoreWindow/Tab" + std::to_string(seller)));
                    s.settle();
                }
                s.expectTextsFit("tab " + std::to_string(seller));
                ASSERT_TRUE(s.h.screenshot("store_tab" + std::to_string(seller) + "_" + tag));
            }
            // Leaves the store first, so that the popup built next stands over the map and not
            // over the store's window.
            ASSERT_TRUE(s.h.tap("StoreWindow/ButtonClose"));

            GameObject* root = &s.h.mainCanvas->gameObject();
            window_builder::DialogParts popup = window_builder::dialog(s.h.engine, root, "Popup", {980, 900});
            // The carousel's four items are rows of seller 2, so the popup borrows that tab's
            // title.
            popup.dialog->TextTitle->setText(Localization::Localize("storetab.2"));
            popup.dialog->TextTitle->setColor({255, 255, 255, 255});
            CarouselStore* carousel = store_builder::carousel(s.h.engine, popup.panel);
            rectOf(carousel->gameObject()).setAnchoredY(-50);
            s.h.frame();
            carousel->init({&GStore::get("tools_3"), &GStore::get("tools_10"),
                            &GStore::get("remove_all_junk"), &GStore::get("chainsaw_5")});
            // Only 0.1 seconds pass, far less than the six before the carousel first scrolls by
            // itself, so the picture shows the strip at rest.
            s.settle(1);
            EXPECT_FALSE(carousel->TextItemName->overflowing()) << carousel->TextItemName->text();
            ASSERT_TRUE(s.h.screenshot("store_carousel_" + tag));
            carousel->move(-1);
            s.settle(2);  // half way through the glide
            ASSERT_TRUE(s.h.screenshot("store_carousel_gliding_" + tag));
        }
    }
}

TEST(StorePictures, SheetOfTheStoreArt) {
    test::ScreenHarness h(BackendKind::Offscreen, 1080, 1920);
    test::LevelHarness level;
    GameObject* root = &h.mainCanvas->gameObject();
    // Each entry is a sprite's name and the pixel size it is asked for: 220 for item art and skin
    // previews, 112 for tab icons, 88 for the small symbols.
    std::vector<std::pair<std::string, int>> sprites;
    for (GStore* row : GStore::items()) sprites.emplace_back("Sprites/store/" + row->icon, 220);
    for (const char* skin : {"skin_0", "skin_1", "skin_2"})
        sprites.emplace_back(std::string("Sprites/store/preview_") + skin, 220);
    for (int i = 1; i <= 5; ++i) sprites.emplace_back("Sprites/ui/store_tab_" + std::to_string(i), 112);
    for (const char* name : {"Sprites/ui/store_tab_unknown", "Sprites/store/no_ads", "Sprites/gold",
                             "Sprites/tool", "Sprites/saw", "Sprites/plate", "Sprites/ad",
                             "Sprites/completed", "Sprites/science", "Sprites/money"})
        sprites.emplace_back(name, 88);
    // Starts just before the images are made, so the check at the end concerns the sprites of this
    // sheet and nothing logged during set-up.
    LogCapture log;
    int i = 0;
    for (const auto& [name, px] : sprites) {
        GameObject* o = h.engine.scene().create(name, root);
        // Six to a row in boxes of 150 set 170 apart, measured from the top left corner with y
        // going down. Sprite 7 is in column 1 of row 1, at x 200 and y -210. The last column ends
        // at 30 + 850 + 150 = 1030, inside the width of 1080.
        rectOf(*o).place({0, 1}, {150, 150},
                         {30 + 170.0f * static_cast<float>(i % 6), -40 - 170.0f * static_cast<float>(i / 6)});
        // The pixel size goes to the sprite and not to the box, so a symbol of 88 and item art of
        // 220 both fill a box of 150.
        o->addComponent<vh::Image>(h.engine.sprites())->setSprite(name, px, px);
        ++i;
    }
    h.frame();
    ASSERT_TRUE(h.screenshot("store_art_sheet"));
    // Read after the frame and the screenshot, so warnings raised while drawing are included.
    EXPECT_FALSE(log.contains(LogLevel::Warning, "missing")) << "every sprite of the sheet is drawn";
}

}  // namespace
}  // namespace vh
