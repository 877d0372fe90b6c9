// The splash scene on the offscreen target: the intro clip's still on a first start, then the
// splash itself, written to <build>/png for a look.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/service_hooks.h"
#include "app/splash.h"
#include "engine/backend.h"
#include "startup_fixture.h"

namespace vh {
namespace {

class SplashPictures : public test::StartupFixture {
  protected:
    std::filesystem::path shot(const char* name) {
        const std::filesystem::path dir = std::filesystem::current_path() / "png";
        std::filesystem::create_directories(dir);
        const std::filesystem::path file = dir / (std::string(name) + ".png");
        EXPECT_TRUE(saveScreenshot(game->engine.backend(), file));
        return file;
    }
};

TEST_F(SplashPictures, TheClipStillThenTheSplash) {
    start(BackendKind::Offscreen, {.audio = nullptr, .clipSeconds = 4.0});
    advance(1.0);
    ASSERT_NE(Splash::instance(), nullptr);
    ASSERT_TRUE(Splash::instance()->VideoPlayer->isPlaying());
    // The still covers the whole target: its sky at the top, its ground at the bottom.
    const std::optional<Color> sky = game->engine.backend().pixelAt(270, 20);
    const std::optional<Color> ground = game->engine.backend().pixelAt(270, 900);
    ASSERT_TRUE(sky && ground);
    EXPECT_NE(*sky, *ground);
    shot("splash_clip");

    advance(3.3);  // the clip has ended; the splash shows until the main scene loads
    ASSERT_NE(Splash::instance(), nullptr);
    EXPECT_FALSE(Splash::instance()->VideoPlayer->gameObject().activeSelf());
    EXPECT_EQ(Splash::instance()->TextVersion->text(), platform().app().version);
    shot("splash");
}

// A first start of the program: the consent window over the splash, in both languages.
TEST_F(SplashPictures, TheConsentWindowOverTheSplash) {
    for (const char* lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        freshProcess();
        platform().settings().SetString(GameApp::LANG, lang);
        installServiceHooks();
        start(BackendKind::Offscreen);
        ASSERT_TRUE(
            runUntil([] { return Splash::instance() != nullptr && Splash::instance()->GdprWindow.get(); }));
        advance(0.5);  // the window's own fade, if any
        ASSERT_TRUE(Splash::instance()->GdprWindow->activeInHierarchy());
        // The window's dim darkens the splash around it (its backdrop is 42, 36, 56).
        const std::optional<Color> corner = game->engine.backend().pixelAt(20, 20);
        ASSERT_TRUE(corner);
        EXPECT_LT(corner->r + corner->g + corner->b, 42 + 36 + 56);
        shot((std::string("splash_consent_") + lang).c_str());
    }
}

}  // namespace
}  // namespace vh
