// Pictures of every map popup at three phone sizes in both languages. Every text must fit its box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/design_data.h"
#include "map_popups_fixture.h"
#include "presentation/npc.h"
#include "simulation/entity_links.h"

namespace vh {
namespace {

// The shown texts of a window.
void collectTexts(GameObject& o, std::vector<UiText*>& out) {
    // An inactive object ends the walk for its whole subtree, so text under a hidden parent isn't
    // checked even if it is active itself.
    if (!o.activeSelf()) return;
    if (UiText* t = o.getComponent<UiText>()) out.push_back(t);
    for (GameObject* c : o.children()) collectTexts(*c, out);
}
std::vector<UiText*> textsOf(GameObject& window) {
    std::vector<UiText*> out;
    collectTexts(window, out);
    return out;
}

// Six popups at three sizes in two languages give 36 pictures. Each size and language gets a fresh
// fixture, because a window set up in one language would not show the other.
TEST(MapPopupPictures, EveryPopupAtPhoneSizesInBothLanguages) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}, Size{1440, 2560}})
        for (const char* lang : {"en", "ru"}) {
            test::MapPopupsFixture f("level1", BackendKind::Offscreen, size.w, size.h);
            // The windows are set up in the language of their first opening, as after a start.
            Localization::setLanguage(lang);
            f.game().ReplaceTools(3);
            f.game().ReplaceWeedTools(2);
            f.game().ReplaceGold(100);
            f.game().ReplaceEngineers(1, 3);
            f.h.ads.script(AdOutcome::Rewarded);
            EconomicEntity* bank = f.economic().energyBankEntity();
            bank->ReplaceEnergy(EngNotation(5000, 0), EngNotation(5000, 0));
            bank->ReplaceOverflow(EngNotation(120, 0));
            f.economic().xEnergyBankEntity()->ReplaceEnergy(EngNotation(800, 0), EngNotation(800, 0));
            // Replacing the component needs all its values, so the current ones are copied first
            // and the four boosts handed back unchanged; the last value alone is new.
            StoreModifiersComponent m = f.economic().storeModifiers();
            f.economic().ReplaceStoreModifiers(m.transportBoost, m.buildingsBoost, m.scienceBoost,
                                               m.premiumBoost, 754);
            f.game().ReplaceAscensionAvailable(true);
            // A rock with at least two hit points, and a weed created on a free cell; either
            // lookup gives null when the level has no fitting cell, hence the check.
            GameEntity* rock = f.rock(2);
            GameEntity* weed = f.weed();
            ASSERT_TRUE(rock && weed);
            GameObject* npcObject = f.h.engine.scene().create("Driver");
            auto* npc = npcObject->addComponent<presentation::Npc>(presentation::NpcType::Driver);
            const GUpgrade* upgrade = nullptr;
            // Takes the first upgrade that has an entity in this level; the design data also lists
            // upgrades, and one without a linked entity is passed over.
            for (const GUpgrade* u : GUpgrade::items())
                if (!upgrade && linkedEntity<GameEntity>(u->upgradeEntity)) upgrade = u;
            ASSERT_TRUE(upgrade);

            struct Shot {
                const char* name;
                std::function<void()> open;
                std::function<GameObject*()> window;
            };
            // The lambdas capture this pass's locals by reference, which holds because they run
            // before the pass ends. The window is a function too, so it is looked up after its
            // popup has been opened.
            const std::vector<Shot> shots = {
                {"obstacle",
                 [&] {
                     f.frameCell(*rock);
                     ObstaclesPopupState::open(rock->position().value);
                 },
                 [&] { return &f.obstacleWindow().gameObject(); }},
                {"weed",
                 [&] {
                     f.frameCell(*weed);
                     WeedPopupState::open(*weed);
                 },
                 [&] { return &f.weedWindow().gameObject(); }},
                {"driver",
                 [&] {
                     const Vec3 p = f.h.engine.mapCamera().position();
                     // Puts the driver 0.7 of the camera's orthographic size below its centre,
                     // leaving room for the popup above: with a size of 5 that is 3.5 units down.
                     // The rock and weed get the same offset by moving the camera instead.
                     npcObject->setPosition({p.x, p.y - 0.7f * f.h.engine.mapCamera().orthographicSize(), 0});
                     DriverPopupState::open(*npc);
                 },
                 [&] { return &f.driverWindow().gameObject(); }},
                {"upgrade_offer", [&] { WatchAdState::open(*upgrade); },
                 [&] { return &f.watchAdWindow().gameObject(); }},
                {"economy_warning", [&] { EconomyWarningState::open(); },
                 [&] { return &f.warningWindow().gameObject(); }},
                {"ascension", [&] { AscensionState::open(); },
                 [&] { return &f.ascensionWindow().gameObject(); }},
            };
            {
                // Makes the pictures' names distinct, for example popup_weed_720x1280_en.
                const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
                for (const Shot& shot : shots) {
                    SCOPED_TRACE(std::string(shot.name) + " " + tag);
                    shot.open();
                    f.h.frame();
                    f.h.frame();
                    // Exactly one state over the root: the popup did open, and the one before it
                    // is gone.
                    ASSERT_EQ(f.h.depth(), 1u);
                    for (UiText* t : textsOf(*shot.window())) EXPECT_FALSE(t->overflowing()) << t->text();
                    ASSERT_TRUE(f.h.screenshot(std::string("popup_") + shot.name + "_" + tag));
                    // Closes the popup and lets a frame pass, so the next one opens over the bare
                    // map and the depth check holds again.
                    States::Pop();
                    f.h.frame();
                }
            }
            // The language is global and outlives the fixture, so it goes back to English for
            // whatever runs next.
            Localization::setLanguage("en");
        }
}

}  // namespace
}  // namespace vh
