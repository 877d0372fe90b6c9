// Pictures of the settings menu and the rate dialog for review, at three phone sizes in both
// languages. Every caption must fit its box.
#include <gtest/gtest.h>

#include "data/localization.h"
#include "menu_fixture.h"

namespace vh {
namespace {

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

TEST(MenuPictures, TheMenuAndTheRateDialogAtThreeSizesInBothLanguages) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{720, 1280}, Size{1080, 1920}, Size{1440, 2560}}) {
        for (const char* lang : {"en", "ru"}) {
            const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h) + "_" + lang;
            SCOPED_TRACE(tag);
            test::MenuFixture f(BackendKind::Offscreen, size.w, size.h);
            platform().settings().SetString("lang", lang);
            f.rebuild();  // the windows take their texts when they are built
            // One toggle off, to show both looks.
            platform().settings().SetInt("MUSIC_MUTE", 1);
            f.openMenu();
            expectFits(f.menuWindow().gameObject());
            ASSERT_TRUE(f.h.screenshot("menu_" + tag));

            ASSERT_TRUE(f.h.tap("MenuWindow/ButtonRateGame"));
            // Long frames: the stars and the close button need no more to arrive.
            for (int i = 0; i < 15; ++i) f.h.frame(0.3);
            f.tapObject(f.rateWindow().buttons[3]->gameObject());
            expectFits(f.rateWindow().gameObject());
            ASSERT_TRUE(f.h.screenshot("rate_" + tag));
        }
    }
}

}  // namespace
}  // namespace vh
