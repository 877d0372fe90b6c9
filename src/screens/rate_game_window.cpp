/*
 * Runs the dialog that asks for a rating in stars. RateGameUI builds the window and registers the
 * state; entering the state connects the rate button, and showing the UI starts the routine that
 * brings in the stars one after another. A tap on a star stores its zero-based index and unblocks
 * the rate button, whose click closes the screen and then chooses by that index between the store
 * page and the menu's mail. The times of the last showing and of the last trip to the store are
 * kept in the settings.
 */
#include "screens/rate_game_window.h"

#include "data/localization.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/art_names.h"
#include "presentation/view_services.h"
#include "screens/menu_window.h"
#include "screens/overlays.h"
#include "screens/states.h"
#include "ui/canvas.h"
#include "ui/layout.h"
#include "ui/tweens.h"

namespace vh {

namespace {

constexpr Color kTitleInk{255, 255, 255, 255};
constexpr Color kTextInk{232, 236, 244, 255};
// The menu's panel, on whole pixels at the phone sizes as the menu's is.
constexpr Vec2 kPanelSize{960, 900};
// Border of the sliced panel art: of its 96 units, 96 - 2 * 36 = 24 are left for the middle.
constexpr float kPanelRim = 36;
constexpr float kStarSize = 150;

// Hangs the object from the middle of its parent's top edge. y grows upwards, so a top of 190
// becomes an offset of -190.
void atTop(GameObject& o, Vec2 size, float top) {
    rectOf(o).place({0.5f, 1.0f}, size, {0, -top});
}

// A star button: the unlit star as the button's art, the lit one as its first child.
Button* starTemplate(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create("ButtonStar", parent);
    rectOf(*o).place({0.5f, 0.5f}, {kStarSize, kStarSize});
    o->addComponent<vh::Image>(engine.sprites())->setSprite(art::sprite("Sprites/ui/star_off"), 150, 150);
    // Must stay the first child: makeStars takes the front child as the lit image.
    GameObject* lit = scene.create("Star", o);
    rectOf(*lit).stretch();
    auto* litImage = lit->addComponent<vh::Image>(engine.sprites());
    litImage->setSprite(art::sprite("Sprites/ui/star_on"), 150, 150);
    // The lit star covers the whole button, so it must not catch the taps meant for the button
    // below it.
    litImage->setRaycastTarget(false);
    return o->addComponent<Button>();
}

// Null while no view services are current, so callers check before animating.
Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}

// Scales x and y only and keeps the z the object has.
void setScale(GameObject* o, float s) {
    if (o) o->setLocalScale({s, s, o->localScale().z});
}

}  // namespace

RateGameWindow* RateGameWindow::create(Engine& engine, GameObject* parent) {
    window_builder::DialogParts parts = window_builder::dialog(engine, parent, kName, kPanelSize);
    parts.dialog->TextTitle->setText(Localization::Localize("Menu.RateTitle"));
    parts.dialog->TextTitle->setColor(kTitleInk);
    if (vh::Image* back = parts.dialog->BackgroundImage.get()) {
        back->setSprite(art::sprite("Sprites/ui/menu_panel"), 96, 96);
        back->setBorders({kPanelRim, kPanelRim, kPanelRim, kPanelRim});
    }
    GameObject* panel = parts.panel;

    UiText* text = window_builder::label(engine, panel, "Text", Localization::Localize("Menu.RateText"), 44,
                                         {0.5f, 1.0f}, {820, 160});
    atTop(text->gameObject(), {820, 160}, 190);
    text->setWrap(true);
    text->setColor(kTextInk);

    GameObject* row = engine.scene().create("Stars", panel);
    atTop(*row, {860, kStarSize}, 400);
    // The layout places the stars side by side around the middle of the row, so they need no
    // positions of their own.
    auto* layout = row->addComponent<HorizontalLayoutGroup>();
    layout->setSpacing(16);
    layout->setChildAlignment(UiAlignment::MiddleCenter);

    SimpleButton2* rate =
        window_builder::button(engine, panel, "ButtonRate", presentation::ButtonColorType::Green,
                               Localization::Localize("Menu.RateButton"), {0.5f, 1.0f}, {420, 128});
    atTop(rate->gameObject(), {420, 128}, 650);

    // The close button fades in on its own, its label with it.
    if (Button* close = parts.dialog->ButtonClose.get()) close->gameObject().addComponent<CanvasGroup>();

    auto* w = parts.window->addComponent<RateGameWindow>();
    w->dialog = parts.dialog;
    w->rateButton = rate;
    const auto star = [&engine](GameObject* p) { return starTemplate(engine, p); };
    // The first star is made here, and makeStars builds the others with the same function under
    // the same parent.
    w->starButton = star(row);
    w->makeStars(star);
    return w;
}

// Needs starButton set beforehand and does nothing without it. That button becomes index 0; the
// template supplies the rest from index 1.
void RateGameWindow::makeStars(const std::function<Button*(GameObject* parent)>& starTemplate) {
    Button* first = starButton.get();
    if (!first) return;
    GameObject* parent = first->gameObject().parent();
    buttons[0] = first;
    for (int n = 1; n < kStars; ++n) buttons[n] = starTemplate(parent);
    for (int n = 0; n < kStars; ++n) {
        Button* b = buttons[n].get();
        if (!b) continue;
        // n is captured by value, so each button reports its own index, counted from 0.
        b->addListener([this, n] { OnStarClicked(n); });
        GameObject& o = b->gameObject();
        GameObject* lit = o.children().empty() ? nullptr : o.children().front();
        starImages[n] = lit ? lit->getComponent<vh::Image>() : nullptr;
    }
}

void RateGameWindow::Show() {
    _state = States::State<RateGameState>();
    // A rating needs a star first: this flag blocks the button until OnStarClicked lifts it, so a
    // choice from an earlier showing cannot be sent by itself.
    if (SimpleButton2* rate = rateButton.get()) rate->setDisabledBy(SimpleButtonFlags::Flag1);
    // A routine still running from an earlier showing would work on the same scales as the new
    // one.
    if (appearing_) gameObject().stopRoutine(appearing_);
    appearing_ = gameObject().startRoutine(appear());
}

void RateGameWindow::Hide() {
    _state = nullptr;
}

// Puts everything into its hidden start state, then scales the stars up one step apart and the
// rate button last. The star at index 2, for example, starts after three steps. Each scaling lasts
// one step, so one ends about when the next begins.
Routine RateGameWindow::appear() {
    BaseDialog* d = dialog.get();
    Button* close = d ? d->ButtonClose.get() : nullptr;
    CanvasGroup* group = close ? close->gameObject().getComponent<CanvasGroup>() : nullptr;
    Tweens* t = tweens();
    // The close button takes no taps until its delayed fade has finished.
    if (close) close->setInteractable(false);
    if (group) {
        group->setAlpha(0);
        if (t) {
            // Ends a fade left from an earlier showing, which would otherwise pull at the same
            // alpha.
            t->killTarget(group);
            ui_tweens::groupAlphaTo(*t, group, 1, kCloseFade)
                .delay(kCloseDelay)
                .onComplete([h = Handle<Button>(close)] {
                    if (Button* b = h.get()) b->setInteractable(true);
                });
        }
    }
    // All stars start unlit, so an earlier choice is not shown again.
    for (const Handle<vh::Image>& img : starImages) {
        if (vh::Image* i = img.get()) i->gameObject().setActive(false);
    }
    for (const Handle<Button>& b : buttons) {
        if (Button* s = b.get()) setScale(&s->gameObject(), 0);
    }
    SimpleButton2* rate = rateButton.get();
    if (rate) setScale(&rate->gameObject(), 0);

    co_await waitSeconds(kAppearStep);
    for (const Handle<Button>& b : buttons) {
        // The handles are read anew after each wait, since an object may have gone in the
        // meantime.
        if (Button* s = b.get()) {
            if (t) ui_tweens::scaleTo(*t, &rectOf(s->gameObject()), 1, kAppearStep);
        }
        co_await waitSeconds(kAppearStep);
    }
    if (SimpleButton2* r = rateButton.get()) {
        if (t) ui_tweens::scaleTo(*t, &rectOf(r->gameObject()), 1, kAppearStep);
    }
}

// Lights the tapped star and those before it: a tap on index 2 lights 0, 1 and 2 and puts out the
// rest. A later tap on a lower star therefore lowers the rating.
void RateGameWindow::OnStarClicked(int n) {
    for (int i = 0; i < kStars; ++i) {
        if (vh::Image* img = starImages[i].get()) img->gameObject().setActive(i <= n);
    }
    if (SimpleButton2* rate = rateButton.get()) rate->setEnabledBy(SimpleButtonFlags::Flag1);
    selectedStars = n;
}

// --- UI

void RateGameUI::onCreate() {
    window = RateGameWindow::create(*engine_, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<RateGameState>());
}

void RateGameUI::Show() {
    // The base shows the window before its own Show starts the routine; Hide goes in the opposite
    // order.
    IStateGUIWithWindow<RateGameWindow>::Show();
    if (RateGameWindow* w = liveWindow()) w->Show();
}

void RateGameUI::Hide() {
    if (RateGameWindow* w = liveWindow()) w->Hide();
    IStateGUIWithWindow<RateGameWindow>::Hide();
}

// --- state

void RateGameState::Show(bool) {
    States::Push<RateGameState>();
}

void RateGameState::xOnEntered() {
    // Stamped on entry, so a showing counts even if the player closes it without rating.
    platform().settings().SetString(kLastShowKey, std::to_string(platform().clock().utcTicks()));
    RateGameUI* u = liveUI();
    RateGameWindow* w = u ? u->window.get() : nullptr;
    if (!w) return;
    w->init(this, [this, w] {
        if (SimpleButton2* b = w->rateButton.get()) b->addClickListener([this] { rate(); });
    });
}

void RateGameState::rate() {
    RateGameUI* u = liveUI();
    RateGameWindow* w = u ? u->window.get() : nullptr;
    if (!w) return;
    // Read before the state is popped, so nothing below depends on the window any more.
    const int stars = w->selectedStars;
    Log::infoF("OnRateGame {0}", stars);
    popThisState();
    Analytics::Custom("RateGame");
    // The index counts from 0, so only the last star, kStars - 1, goes on to the store. Any lower
    // one opens the mail with its index.
    if (stars < RateGameWindow::kStars - 1) {
        MenuState::Email(stars, nullptr);
        return;
    }
    SettingsStore& settings = platform().settings();
    settings.SetString(kLastNativeKey, std::to_string(platform().clock().utcTicks()));
    // Saved explicitly before the opener is asked for the store page, so the stamp does not wait
    // for a later save.
    settings.Save();
    platform().opener().open(UpdateGameWindow::storeAddress());
}

}  // namespace vh
