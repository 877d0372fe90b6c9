// Buttons: listeners in order, interaction switched off, the look of each state.
#include "ui/button.h"

#include <gtest/gtest.h>

#include "input_fixture.h"

namespace vh {
namespace {

using test::Trace;

// The member order matters: button's initialiser uses object, so object must be declared first.
struct ButtonFixture : test::UiFixture {
    GameObject* object = widget("Ok", &hud->gameObject(), {0, 0}, {300, 150});
    Button* button = object->addComponent<Button>();
    void tap() { tapAt(at(object)); }
};

TEST_F(ButtonFixture, ListenersRunInOrderAndChangesDuringAClickCountFromTheNextOne) {
    Trace heard;
    int third = 0;
    const int first = button->addListener([&] { heard.push_back("first"); });
    button->addListener([&] {
        heard.push_back("second");
        // The guard adds the third listener on the first click only; without it, each click would
        // add another. On that click "first" has already run when it is removed, so it is still
        // heard once, and "third" waits for the second click.
        if (third == 0) third = button->addListener([&] { heard.push_back("third"); });
        button->removeListener(first);
    });
    tap();
    EXPECT_EQ(heard, (Trace{"first", "second"}));
    heard.clear();
    tap();
    EXPECT_EQ(heard, (Trace{"second", "third"}));

    // One removed by an earlier listener of the same click does not run any more.
    heard.clear();
    button->removeAllListeners();
    int later = 0;
    // Captures later by reference because the id exists only once the next listener is added. By
    // the time of the tap it holds that id, so the listener about to run is removed and only this
    // one is left to count.
    button->addListener([&] { button->removeListener(later); });
    later = button->addListener([&] { heard.push_back("later"); });
    tap();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(button->listenerCount(), 1u);
}

TEST_F(ButtonFixture, AListenerThatClosesTheWindowDoesNotStopTheOnesAfterIt) {
    Trace heard;
    button->addListener([&] {
        heard.push_back("close");
        // The button sits under the hud, so this destroys the button's own parent while its click
        // is still being handed out; "after" must be heard all the same.
        scene.destroy(&hud->gameObject());
    });
    button->addListener([&] { heard.push_back("after"); });
    tap();
    EXPECT_EQ(heard, (Trace{"close", "after"}));
}

TEST_F(ButtonFixture, ANonInteractableButtonTakesNoClickAndShowsItsDisabledLook) {
    auto* graphic = object->getComponent<test::Box>();
    Button::Tints tints;
    tints.normal = {255, 255, 255, 255};
    tints.pressed = {100, 100, 100, 255};
    tints.disabled = {50, 50, 50, 128};
    button->setTints(tints);
    int clicks = 0;
    button->addListener([&] { ++clicks; });

    struct Case {
        const char* what;
        std::function<void(bool)> off;
    };
    // The group is on the hud, not on the button, so the second case checks that the disabled
    // state comes down from a parent.
    CanvasGroup* group = hud->gameObject().addComponent<CanvasGroup>();
    const Case cases[] = {
        {"own flag", [&](bool off) { button->setInteractable(!off); }},
        {"canvas group", [&](bool off) { group->setInteractable(!off); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.off(true);
        frame();
        EXPECT_EQ(button->state(), Button::State::Disabled);
        EXPECT_EQ(graphic->color(), tints.disabled);
        tap();
        EXPECT_FALSE(button->isPressed());
        // The counter is not reset between cases, so zero here also covers the taps of the case
        // before.
        EXPECT_EQ(clicks, 0);
        // Still covered by the button: nothing goes on to the world either.
        EXPECT_TRUE(ui.overInterface(at(object)));
        c.off(false);
        frame();
        EXPECT_EQ(graphic->color(), tints.normal);
    }
    // With both switches back on, the same listener hears a click, which shows that the zeros
    // above came from the disabled state and not from a tap that missed.
    press(at(object));
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(graphic->color(), tints.pressed);
    release(at(object));
    EXPECT_EQ(graphic->color(), tints.normal);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, OnlyTheLeftButtonOrATouchPressesIt) {
    int clicks = 0;
    button->addListener([&] { ++clicks; });
    const Vec2 p = at(object);
    // The right button is pressed and released over the same point the finger uses later, so only
    // the kind of press differs between no click and one.
    synthetic::mouseButtonDown(MouseButton::Right, p.x, p.y);
    frame();
    EXPECT_FALSE(button->isPressed());
    synthetic::mouseButtonUp(MouseButton::Right, p.x, p.y);
    frame();
    EXPECT_EQ(clicks, 0);
    const TargetSize target{540, 960};
    synthetic::fingerDown(3, p.x, p.y, target);
    frame();
    EXPECT_TRUE(button->isPressed());
    synthetic::fingerUp(3, p.x, p.y, target);
    frame();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vh
