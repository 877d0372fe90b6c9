// Pictures of the map's HUD for review, at three phone sizes with a notch and a home bar, in both
// languages: every counter, the sell button, the warnings and the task panel open; and a tutorial
// row over it. Every caption fits its box and the bars keep inside the safe area.
#include <gtest/gtest.h>

#include "simulation/systems/tutorial_system.h"
#include "support/hud_fixture.h"

namespace vh {
namespace {

// Walks the tree below root with an explicit stack and checks the captions it meets. An inactive
// object is dropped together with its whole subtree, so a hidden caption can't fail the test, and
// an inactive root checks nothing. A failure names the object and its text, and the walk goes on.
void expectFits(GameObject& root) {
    std::vector<GameObject*> open{&root};
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (auto* t = o->getComponent<UiText>()) {
            EXPECT_FALSE(t->overflowing()) << o->name() << ": " << t->text();
        }
        for (GameObject* c : o->children()) open.push_back(c);
    }
}

// A screen size in pixels, width first.
struct Size {
    int w, h;
};

// Switches on the optional widgets, then hands the HUD its numbers by calling its listener methods
// directly, so the counters show long values without the level having to earn them. Needs a booted
// level, because the bank entities are dereferenced.
void everythingShown(test::HudFixture& f) {
    SharedTopUI& top = f.top();
    for (GameObject* o : {&top.ScienceItem->gameObject(), &top.EnergyItem->gameObject(),
                          &top.sellButton2->gameObject(), &top.OverflowButton->gameObject()})
        o->setActive(true);
    EconomicContext& e = f.contexts().economic();
    f.hud->OnEnergy(*e.xEnergyBankEntity(), EngNotation(120, 3), EngNotation(200, 3));
    f.hud->OnEnergy(*e.energyBankEntity(), EngNotation(35, 3), EngNotation(50, 3));
    f.hud->OnEnergyProduction(*e.xEnergyBankEntity(), EngNotation(2.5, 3));
    f.hud->OnEnergyProduction(*e.energyBankEntity(), EngNotation(840, 0));
    f.hud->OnAnyScience(*e.energyBankEntity(), EngNotation(12.3, 3));
    f.hud->OnAnyScienceStats(*e.energyBankEntity(), EngNotation(45, 0));
    f.step();
    f.run(1);
    top.ascensionButton->gameObject().setActive(true);
}

// Each of the six passes builds its own fixture, so no state of the HUD carries over between sizes
// or languages.
TEST(HudPictures, TheBarsAndTheTaskPanelAtThreeSizesInBothLanguages) {
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}, Size{1440, 2560}}) {
        for (const char* lang : {"en", "ru"}) {
            const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
            SCOPED_TRACE(tag);
            test::HudFixture f(BackendKind::Offscreen, size.w, size.h);
            // A notch above and a home bar below.
            f.m.engine.screen().setSafeInsets(0, size.h * 44 / 1000, 0, size.h * 20 / 1000);
            // Set before the boot, so that the HUD is built with this language's texts.
            Localization::setLanguage(lang);
            f.bootNewGame("level1");
            everythingShown(f);
            ASSERT_TRUE(f.tap("Tasks/ButtonClose"));
            f.run(0.5);
            // Brings the layout up to date before positions and text sizes are read.
            Canvas::updateAll(f.m.engine.scene());
            const float top = f.m.engine.screen().safeArea().y;
            const float bottom =
                static_cast<float>(f.m.engine.screen().safeArea().y + f.m.engine.screen().safeArea().h);
            for (GameObject* o : {&f.top().CreditsItem->gameObject(), &f.top().GoldItem->gameObject()}) {
                // Screen y grows downwards. The 50 pixels above the centre are for a height of
                // 1920 and scale with it: at 1280 they are 33.3, so under an inset of 56 the
                // centre must lie at 89.3 or lower.
                EXPECT_GE(widgetScreenCentre(f.m.engine, *o).y - 50.0f * size.h / 1920, top) << o->name();
            }
            EXPECT_LE(widgetScreenCentre(f.m.engine, f.bottom().ButtonBuild->gameObject()).y, bottom);
            expectFits(f.top().gameObject());
            expectFits(f.bottom().gameObject());
            expectFits(f.tasks().gameObject());
            ASSERT_TRUE(f.screenshot("hud_" + tag));
        }
    }
}

TEST(HudPictures, ATutorialRowInBothLanguages) {
    for (const char* lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        test::HudFixture f(BackendKind::Offscreen, 1080, 1920);
        Localization::setLanguage(lang);
        f.bootNewGame("level0");
        f.startDriver();
        // Started by name, so the row appears without playing the level up to it.
        TutorialSystem::of(f.m.level.logic())->startTutorial("completed");
        f.step();
        f.run(0.5);
        ASSERT_TRUE(f.tap("TutorialOverlay/ButtonNext"));
        f.run(0.8);
        expectFits(f.hud->tutorialOverlay->gameObject());
        ASSERT_TRUE(f.screenshot(std::string("hud_tutorial_") + lang));
    }
}

}  // namespace
}  // namespace vh
