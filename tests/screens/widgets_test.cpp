// The game's button and the dialog windows, driven through the real pointer path.
#include <gtest/gtest.h>

#include "data/localization.h"
#include "platform/log.h"
#include "screens/base_window.h"
#include "screens/overlays.h"
#include "screens/simple_button.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"
#include "support/level_harness.h"
#include "support/screen_harness.h"
#include "ui/find.h"

namespace vh {
namespace {

using presentation::ButtonColorType;

// A screen with a dialog window and one green button on it.
class DialogWindow : public BaseWindow {};

// The builder makes the parts in onCreate, DialogState attaches the behaviour on entry, and the
// tests read the click count from here.
class DialogUI : public IStateGUIWithWindow<DialogWindow> {
  public:
    // Null until onCreate has run; the window's children own the button, this is only a shortcut
    // to it.
    SimpleButton2* action = nullptr;
    int clicks = 0;

  protected:
    void onCreate() override;
};

class DialogState : public MapDerivedState<DialogUI> {
  public:
    // The wiring is handed to init as a callback rather than done here, because this method runs
    // on every entry. Adding the listener directly would make one tap count twice after the second
    // entry.
    void xOnEntered() override {
        ui->window->init(this, [this] { ui->action->addClickListener([this] { ++ui->clicks; }); });
    }
};

// The bottom screen of the stack in these tests. It names the same UI class as DialogState, so no
// second UI has to be built.
class MapState : public GameState<DialogUI> {};

void DialogUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    // The dialog is built under this UI's own object, and its parts are then joined by hand: the
    // panel takes the button, the window object takes the DialogWindow component.
    window_builder::DialogParts parts =
        window_builder::dialog(engine, &gameObject(), "DialogWindow", {800, 600});
    parts.dialog->TextTitle->setText("Dialog");
    action = window_builder::button(engine, parts.panel, "ButtonAction", ButtonColorType::Green, "Go",
                                    {0.5f, 0.3f}, {320, 128});
    window = parts.window->addComponent<DialogWindow>();
    window->dialog = parts.dialog;
    // Called only after both the window and its dialog are set, so the base class finds them
    // filled in.
    onWindowCreated();
    // Registering the state along with its UI is what lets the tests push DialogState by type
    // after a single addUI call.
    States::Instance().RegisterState(std::make_unique<DialogState>());
}

// Each test gets a fresh harness and log. The helper puts its buttons in the middle of the main
// canvas, so two of them alive at once would overlap.
struct Screens : ::testing::Test {
    test::ScreenHarness h;
    LogCapture log;

    SimpleButton2* button(const char* name = "Button") {
        return window_builder::button(h.engine, &h.mainCanvas->gameObject(), name, ButtonColorType::Green,
                                      "OK", {0.5f, 0.5f}, {320, 128});
    }
};

// The reasons act as a set of flags, not as a counter: the button is enabled when no flag is left,
// however often each one was set.
TEST_F(Screens, AButtonIsEnabledOnlyWhenEveryReasonItWasDisabledForIsCleared) {
    using F = SimpleButtonFlags;
    struct Step {
        F flag;
        bool enabled;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool enabled;
    };
    // In the first case Flag1 is set twice and cleared once, which leaves no flag and an enabled
    // button; a counter would stand at 1 and keep it disabled. In the second, clearing AdState
    // leaves MaxLevel, so the button stays grey. The last case checks that clearing an absent flag
    // does not upset the state.
    const Case cases[] = {
        {"one reason set twice, cleared once",
         {{F::Flag1, false}, {F::Flag1, false}, {F::Flag1, true}},
         true},
        {"two reasons, one cleared", {{F::AdState, false}, {F::MaxLevel, false}, {F::AdState, true}}, false},
        {"two reasons, both cleared",
         {{F::AdState, false}, {F::MaxLevel, false}, {F::AdState, true}, {F::MaxLevel, true}},
         true},
        {"clearing a reason never set", {{F::NotAvailable, true}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimpleButton2* b = button(c.name);
        int clicks = 0;
        b->addClickListener([&] { ++clicks; });
        for (const Step& s : c.steps) b->setEnabled(s.flag, s.enabled);
        EXPECT_EQ(b->isEnabled(), c.enabled);
        EXPECT_EQ(b->getImage()->spriteName(),
                  c.enabled ? "Sprites/ui/button_green" : "Sprites/ui/button_gray");
        // The tap has to find the button in either state; only the listener count tells whether it
        // was accepted.
        ASSERT_TRUE(h.tap(c.name));
        EXPECT_EQ(clicks, c.enabled ? 1 : 0);
        // Removed at once, because the next case puts its button at the same spot and the two
        // would compete for the tap.
        h.engine.scene().destroyNow(&b->gameObject());
    }
}

TEST_F(Screens, ADisabledButtonThatStaysClickableClicksWithItsSoundAndKeepsItsGreyLook) {
    SimpleButton2* b = button();
    int clicks = 0;
    b->addClickListener([&] { ++clicks; });
    // With a flag set and no further option, a tap gives neither a click nor a sound.
    b->setDisabledBy(SimpleButtonFlags::NotEnoughResources);
    ASSERT_TRUE(h.tap("Button"));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(h.sound.names().empty());

    // This changes only how taps are handled. The disabling flag stays, so isEnabled is still
    // false and the sprite still grey while the click and its "tab" sound come through.
    b->setInteractableWhenDisabled(true);
    ASSERT_TRUE(h.tap("Button"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(h.sound.names(), std::vector<std::string>{"tab"});
    EXPECT_EQ(b->getImage()->spriteName(), "Sprites/ui/button_gray");
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(Screens, ContentAndCustomArtFollowTheEnabledState) {
    // The content objects and the custom sprite are assigned after the component is added, so the
    // build is held open until all of them are in place; the button's look is checked only after
    // endBuild.
    h.engine.scene().beginBuild();
    GameObject* o = h.engine.scene().create("Button", &h.mainCanvas->gameObject());
    rectOf(*o).place({0.5f, 0.5f}, {320, 128});
    auto* b = o->addComponent<SimpleButton2>(ButtonColorType::Blue);
    // Created without a parent on purpose, so that the parent check below proves the button adopts
    // its content.
    GameObject* on = h.engine.scene().create("Price");
    GameObject* off = h.engine.scene().create("Locked");
    b->ContentEnabled = on;
    b->ContentDisabled = off;
    // Custom art takes the place of the grey sprite that a disabled button otherwise shows.
    b->CustomDisabledState = presentation::SpriteAsset{"Sprites/ui/button_red", 320, 128};
    h.engine.scene().endBuild();

    EXPECT_EQ(on->parent(), o);  // moved under the button
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_EQ(b->getImage()->spriteName(), "Sprites/ui/button_blue");
    b->SetEnabled2(false);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_EQ(b->getImage()->spriteName(), "Sprites/ui/button_red");
    // Clears whatever SetEnabled2(false) set without naming a reason, and the look returns to the
    // button's own colour, blue.
    b->resetDisableFlags();
    EXPECT_EQ(b->getImage()->spriteName(), "Sprites/ui/button_blue");
}

// A press belongs to the widget it began on. Something that covers the widget before the release
// does not take the click away.
TEST_F(Screens, AHeldPressStillClicksWhenAWindowOpensOverIt) {
    SimpleButton2* b = button();
    int clicks = 0;
    b->addClickListener([&] { ++clicks; });
    h.addUI<DialogUI>("DialogUI");
    States::Instance().AddState(std::make_unique<MapState>());
    ASSERT_TRUE(h.press("Button"));
    States::Push<DialogState>();  // its dim covers the button now
    // The hold lets frames pass with the window open, so the release comes well after the dim has
    // appeared.
    h.hold(0.3);
    h.release();
    EXPECT_EQ(clicks, 1);
    // A new tap lands on the window's dim, not on the button.
    ASSERT_TRUE(h.tap("Button"));
    // Still 1: the tap was delivered, but to the dim in front, so the covered button heard
    // nothing.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Screens, TheCloseButtonPopsTheScreenAndTheLaterWindowDrawsAbove) {
    auto* ui = h.addUI<DialogUI>("DialogUI");
    auto map = std::make_unique<MapState>();
    States::Instance().AddState(std::move(map));
    // Started by name, which makes MapState the screen that remains when the dialog is popped.
    States::Instance().StartFrom("MapState");
    States::Push<DialogState>();
    EXPECT_EQ(h.currentScreen(), "DialogState");
    auto* canvas = ui->window->gameObject().getComponent<Canvas>();
    EXPECT_EQ(canvas->sortingLayer(), "windows");
    // The dialog is the only window pushed over the map here, and its canvas gets order 1 in the
    // "windows" layer.
    EXPECT_EQ(canvas->sortingOrder(), 1);

    ASSERT_TRUE(h.tap("DialogWindow/ButtonAction"));
    EXPECT_EQ(ui->clicks, 1);
    // The action button's own sound is dropped, so the list below holds the closing sound alone.
    h.sound.clear();
    ASSERT_TRUE(h.tap("DialogWindow/ButtonClose"));
    EXPECT_EQ(h.currentScreen(), "MapState");
    EXPECT_EQ(h.sound.names(), std::vector<std::string>{"quit_button"});
    // The window is hidden, not destroyed, which is why the same ui pointer can be used for the
    // second entry.
    EXPECT_FALSE(ui->window->gameObject().activeSelf());

    // A second entry wires the controls no second time.
    States::Push<DialogState>();
    ASSERT_TRUE(h.tap("DialogWindow/ButtonAction"));
    // 1 from the first entry plus 1 now. A listener added again on entry would have made it 3.
    EXPECT_EQ(ui->clicks, 2);
}

TEST_F(Screens, AFailedSaveOpensTheErrorDialogAndOkSavesAgain) {
    test::LevelHarness level;  // a level to save, on a platform of its own
    test::TempDir good;
    const std::filesystem::path file = good / "not-a-folder";
    test::writeFile(file, "x");
    // The data directory is an ordinary file, and nothing can be created beneath a file, so the
    // failure does not depend on permissions or on a full disk.
    platform().setDataDir(file);  // every write under it fails
    h.addUI<ErrorMessageSimpleUI>("ErrorUI", h.engine);
    ErrorMessageWindow* window = ErrorMessageSimpleUI::instance()->window();
    // Checked before saving, so that the dialog seen later can only come from the failed save.
    ASSERT_FALSE(window->isShown());

    SaveStore::Save();
    // The failure is both returned to the caller and shown to the player.
    EXPECT_FALSE(SaveStore::SavePlayerProgress());
    ASSERT_TRUE(window->isShown());
    EXPECT_EQ(window->errorDialog->title(), "Error");
    EXPECT_EQ(window->errorDialog->text(), Localization::Localize("Error.DiskFull"));

    // The directory must be good again before the tap, since OK saves straight away and a second
    // failure would leave no file to find.
    platform().setDataDir(good.path());
    ASSERT_TRUE(h.tap("ErrorDialog/OkButton"));
    EXPECT_FALSE(window->isShown());
    // The file proves that OK did save, not merely close the dialog.
    EXPECT_TRUE(std::filesystem::exists(good / SaveStore::SAVE_PATH));
}

// The error and update dialogs stand over the screens, not on their stack: their close button
// closes the dialog only, with one close sound, and leaves the screen under it open.
TEST_F(Screens, TheOverlayDialogsCloseOnlyThemselves) {
    h.addUI<DialogUI>("DialogUI");
    States::Instance().AddState(std::make_unique<MapState>());
    States::Instance().StartFrom("MapState");
    States::Push<DialogState>();
    h.addUI<ErrorMessageSimpleUI>("ErrorUI", h.engine);
    h.addUI<UpdateGameSimpleUI>("UpdateUI", h.engine);
    ErrorMessageWindow* error = ErrorMessageSimpleUI::instance()->window();
    UpdateGameWindow* update = UpdateGameSimpleUI::instance()->window();

    struct Case {
        const char* close;
        std::function<void()> show;
        std::function<bool()> shown;
    };
    // Each case pairs a close button with the way to open its dialog and a test of whether it is
    // showing. The update window is judged by activeInHierarchy, so a hidden parent counts as
    // closed too.
    const Case cases[] = {
        {"ErrorDialog/ButtonClose", [] { ErrorMessageSimpleUI::Show("Error", "Something"); },
         [&] { return error->isShown(); }},
        {"UpdateGameWindow/Dialog/Panel/ButtonClose", [] { UpdateGameSimpleUI::Show(); },
         [&] { return update->gameObject().activeInHierarchy(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close);
        c.show();
        ASSERT_TRUE(c.shown());
        // Cleared after opening, so one entry in the list means one close sound for this tap.
        h.sound.clear();
        ASSERT_TRUE(h.tap(c.close));
        EXPECT_FALSE(c.shown());
        // The stack is untouched: the screen pushed before the overlays is still current.
        EXPECT_EQ(h.currentScreen(), "DialogState");
        EXPECT_EQ(h.sound.names(), std::vector<std::string>{"quit_button"});
    }
}

TEST_F(Screens, TheUpdateDialogOpensTheStorePage) {
    h.addUI<UpdateGameSimpleUI>("UpdateUI", h.engine);
    UpdateGameSimpleUI::Show();
    ASSERT_TRUE(h.tap("UpdateGameWindow/ButtonUpdate"));
    ASSERT_EQ(h.opener->opened().size(), 1u);
    EXPECT_EQ(h.opener->opened()[0], UpdateGameWindow::storeAddress());
    EXPECT_TRUE(h.opener->opened()[0].starts_with("https://"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "updategame click"));
}

}  // namespace
}  // namespace vh
