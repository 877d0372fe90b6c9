// The tap script of the windowed smoke run: what a script may say, taps that take the player's path
// to a real button, and a step that cannot come about stopping the run loudly with the window closed.
#include "devtools/tap_script.h"

#include <gtest/gtest.h>

#include <functional>

#include "screens/base_window.h"
#include "screens/simple_button.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "ui/button.h"

namespace vh {
namespace {

using Kind = TapStep::Kind;

// One script with six kinds of step is compared whole, line numbers included; a table of faulty
// scripts then pins the message for each mistake.
TEST(TapScript, StepsAndTheirMistakes) {
    std::string error;
    const auto steps = parseTapScript(
        "# a comment line\n"
        "tap  MenuWindow/ButtonClose   # and one after a step\n"
        "\n"
        "cell -3 12\n"
        "screen MapState\r\n"
        "wait 0.5\n"
        "screenshot out/map one.png\n"
        "close",
        &error);
    ASSERT_TRUE(steps) << error;
    const std::vector<TapStep> expected = {
        {Kind::Tap, "MenuWindow/ButtonClose", 0, 0, 0, 2},
        {Kind::Cell, "", 0, -3, 12, 4},
        {Kind::Screen, "MapState", 0, 0, 0, 5},
        {Kind::Wait, "", 0.5, 0, 0, 6},
        {Kind::Screenshot, "out/map one.png", 0, 0, 0, 7},
        {Kind::Close, "", 0, 0, 0, 8},
    };
    EXPECT_EQ(*steps, expected);

    struct Case {
        const char* text;
        const char* error;
    };
    // Each text is looked for anywhere in the message, so a row without a line number leaves the
    // line open. 31 is just past the limit of 30 seconds, nan reads as a floating-point number but
    // is no length of time, and the 20-digit number is past the range of 64-bit integers.
    const Case cases[] = {
        {"", "line 1: the script has no steps"},
        {"# only a comment\n\n", "the script has no steps"},
        {"tap\n", "line 1: tap needs a widget path"},
        {"wait 1\nscreen\n", "line 2: screen needs a screen's name"},
        {"screenshot  # where?\n", "screenshot needs a file"},
        {"tap A B\n", "tap takes one word, not \"A B\""},
        {"press Ok\n", "unknown step \"press\""},
        {"wait soon\n", "wait needs a number of seconds up to 30, not \"soon\""},
        {"wait -1\n", "wait needs a number of seconds"},
        {"wait 31\n", "wait needs a number of seconds"},
        {"wait nan\n", "wait needs a number of seconds"},
        {"cell 3\n", "cell needs two whole numbers, not \"3\""},
        {"cell 3 x\n", "cell needs two whole numbers"},
        {"cell 1.5 2\n", "cell needs two whole numbers"},
        {"cell 1 2 3\n", "cell needs two whole numbers"},
        {"cell 99999999999999999999 0\n", "cell needs two whole numbers"},
        {"close now\n", "close takes nothing, not \"now\""},
    };
    for (const Case& c : cases) {
        // A message left by the row before could otherwise satisfy the search below.
        error.clear();
        EXPECT_FALSE(parseTapScript(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }

    // Nothing creates this file, so the error has to come from reading it and must name the full
    // path.
    test::TempDir dir;
    EXPECT_FALSE(loadTapScript(dir / "missing.taps", &error));
    EXPECT_NE(error.find("cannot read " + (dir / "missing.taps").string()), std::string::npos) << error;
}

// A button on the main canvas of a headless harness, and the script run against it.
struct ButtonScene {
    // The harness comes first because the button's initialiser below uses it, and members are
    // initialised in the order they are declared.
    test::ScreenHarness h;
    LogCapture log;
    int clicks = 0;
    SimpleButton2* ok =
        window_builder::button(h.engine, &h.mainCanvas->gameObject(), "Ok",
                               presentation::ButtonColorType::Green, "OK", {0.5f, 0.5f}, {320, 128});

    ButtonScene() {
        // The listener keeps this scene's address, so the scene has to stay where it was built
        // while frames run.
        ok->addClickListener([this] { ++clicks; });
    }

    // Frames until the script is through or has failed (a little over its step timeout at most).
    std::unique_ptr<TapScriptRunner> run(const std::string& text) {
        std::string error;
        auto steps = parseTapScript(text, &error);
        // An ASSERT cannot be used in a function that returns a value, so a script that does not
        // parse is reported here and an empty list of steps goes on to the runner.
        EXPECT_TRUE(steps) << error;
        auto runner =
            std::make_unique<TapScriptRunner>(h.engine, h.events, steps.value_or(std::vector<TapStep>{}));
        // The bound of 2000 frames keeps a script that neither ends nor fails from hanging the
        // test.
        for (int i = 0; i < 2000 && !runner->finished() && !runner->failed(); ++i) h.frame();
        h.frame();  // the close it pushed, if any, goes through the next frame's events
        return runner;
    }
};

TEST(TapScriptRun, TapsReachTheButtonThroughTheEventRoutingAndCloseTheWindow) {
    ButtonScene s;
    const auto runner = s.run("tap Ok\ntap Ok\nwait 0.2\nclose\n");
    EXPECT_TRUE(runner->finished()) << runner->failure();
    EXPECT_EQ(s.clicks, 2);
    EXPECT_TRUE(s.h.engine.quitRequested());
    EXPECT_TRUE(s.h.paused()) << "the close is the app's quit, which pauses (and saves) first";
}

TEST(TapScriptRun, AStepThatCannotComeAboutStopsTheScriptAtItsLineAndClosesTheWindow) {
    struct Case {
        const char* name;
        std::function<void(ButtonScene&)> arrange;
        const char* script;
        const char* failure;
    };
    const Case cases[] = {
        {"no widget at the path", nullptr, "wait 0\ntap Nowhere\ntap Ok\n",
         "line 2: tap Nowhere: no active widget there"},
        {"a window over the button",
         [](ButtonScene& t) {
             window_builder::dialog(t.h.engine, &t.h.mainCanvas->gameObject(), "Win", {600, 400});
         },
         "tap Ok\n", "line 1: tap Ok: covered by"},
        {"a button that takes no presses", [](ButtonScene& t) { t.ok->getButton()->setInteractable(false); },
         "tap Ok\n", "tap Ok: its button does not take presses"},
        {"a button faded out",
         [](ButtonScene& t) { t.ok->gameObject().addComponent<CanvasGroup>()->setAlpha(0); }, "tap Ok\n",
         "tap Ok: it is not shown yet"},
        {"another screen", nullptr, "screen NoSuchState\n", "line 1: screen NoSuchState: the screen is"},
        {"no map", nullptr, "cell 0 0\n", "cell 0 0: no map camera"},
        {"no pixels to write", nullptr, "screenshot shot.png\n", "screenshot shot.png: not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonScene t;
        // Rows without an arrangement hold an empty function, and calling one would throw.
        if (c.arrange) c.arrange(t);
        const auto runner = t.run(c.script);
        EXPECT_TRUE(runner->failed());
        EXPECT_FALSE(runner->finished());
        EXPECT_NE(runner->failure().find(c.failure), std::string::npos) << runner->failure();
        EXPECT_EQ(t.clicks, 0);
        EXPECT_TRUE(t.h.engine.quitRequested());
        EXPECT_TRUE(t.log.contains(LogLevel::Error, "tap script stopped: " + runner->failure()));
    }
}

TEST(TapScriptPicture, AScreenshotIsTheFrameAsDrawn) {
    test::ScreenHarness h(BackendKind::Offscreen, 270, 480);
    test::TempDir dir;
    window_builder::button(h.engine, &h.mainCanvas->gameObject(), "Ok", presentation::ButtonColorType::Green,
                           "OK", {0.5f, 0.5f}, {320, 128});
    std::string error;
    auto steps = parseTapScript("wait 0.1\nscreenshot " + (dir / "shot.png").string() + "\n", &error);
    ASSERT_TRUE(steps) << error;
    TapScriptRunner runner(h.engine, h.events, std::move(*steps));
    for (int i = 0; i < 100 && !runner.finished() && !runner.failed(); ++i) h.frame();
    ASSERT_TRUE(runner.finished()) << runner.failure();
    const std::string png = test::readFile(dir / "shot.png");
    // The size is checked first so that the three letters can be read; they are bytes 1 to 3 of a
    // PNG file, after a first byte that is not a letter.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The button's green is in the middle of the picture.
    const std::optional<Color> middle = h.engine.backend().pixelAt(135, 240);
    // The button's 0.5, 0.5 position is the centre of the 270 by 480 picture, pixel (135, 240).
    ASSERT_TRUE(middle);
    EXPECT_GT(middle->g, middle->r);
}

}  // namespace
}  // namespace vh
