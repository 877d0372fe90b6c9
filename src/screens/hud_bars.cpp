/*
 * Builds the bars that stand over the map (counters and sell button on top, a row of screen
 * buttons below, a column of panel buttons on the right) and connects their buttons to the screen
 * stack. The create methods make the objects in code and store handles to them in the bar's
 * component; the later callbacks read those handles and skip the ones that are empty. Most presses
 * go through toggleScreen, which keeps one such screen open above the map, while the store has
 * openers of its own. The bottom bar also follows the stack's transitions, to move its canvas over
 * the windows its own buttons open.
 */
#include "screens/hud_bars.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "presentation/art_names.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/hud_hooks.h"
#include "screens/layout_helpers.h"
#include "screens/localized_text.h"
#include "screens/menu_window.h"
#include "screens/stack_hooks.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "screens/tasks.h"
#include "screens/tween_value.h"
#include "screens/ui_names.h"
#include "screens/world_map.h"
#include "simulation/map_logic.h"
#include "ui/canvas.h"

namespace vh {

namespace {

constexpr Color kLightInk{255, 255, 255, 255};
constexpr Color kIncomeInk{155, 227, 159, 255};
// Dark text for the yellow sell button: white on its yellow reads at under 2:1.
constexpr Color kDarkInk{42, 36, 56, 255};
// How far the bars' backs reach past the safe area, under a notch or a system bar.
constexpr float kBleed = 240;

// A bar: stretched over the main canvas, drawn as a canvas of its own.
GameObject* barRoot(Engine& engine, GameObject* parent, std::string_view name) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    rectOf(*o).stretch();
    o->addComponent<Canvas>(engine.uiCamera());
    return o;
}

// The 96 by 96 size is only a start: each caller stretches or places the image again. The same rim
// on all four sides keeps the corners in shape while the middle grows.
vh::Image* sliced(Engine& engine, GameObject* parent, std::string_view name, std::string_view sprite,
                  float rim) {
    vh::Image* img = hud_builder::image(engine, parent, name, sprite, {96, 96});
    img->setType(ImageType::Sliced);
    img->setBorders({rim, rim, rim, rim});
    return img;
}

// The text kept inside its box whatever figure it shows.
UiText* fitted(UiText* t) {
    t->gameObject().addComponent<FitToBox>();
    return t;
}

TopMenuItem* counter(Engine& engine, GameObject* parent, std::string_view name, std::string_view icon,
                     float x, bool bar) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create(std::string(name), parent);
    // The counter hangs from the middle of the parent's top edge: x is the offset of its centre
    // from that middle, and its top edge is 86 - 62 = 24 below the parent's.
    hud_builder::placeCentre(rectOf(*o), {0.5f, 1.0f}, {252, 124}, {x, -86});
    auto* item = o->addComponent<TopMenuItem>();
    vh::Image* back = sliced(engine, o, "Back", art::sprite("Sprites/ui/hud/counter"), 30);
    rectOf(back->gameObject()).stretch();
    item->IconImage = hud_builder::image(engine, o, "Icon", icon, {96, 96}, {0.0f, 0.5f}, {52, 0});
    // With a bar the three rows stack inside the back's rim: value, income, then the bar clear of
    // both.
    UiText* value = hud_builder::text(engine, o, "Value", bar ? 34.0f : 36.0f, {0.0f, 0.5f},
                                      {158, bar ? 44.0f : 56.0f}, {170, bar ? 30.0f : 20.0f});
    value->setFixedDigits(true);
    value->setColor(kLightInk);
    item->ValueText = fitted(value);
    UiText* income = hud_builder::text(engine, o, "Income", bar ? 24.0f : 26.0f, {0.0f, 0.5f},
                                       {158, bar ? 30.0f : 34.0f}, {170, bar ? -6.0f : -26.0f});
    income->setColor(kIncomeInk);
    item->IncomeText = fitted(income);
    // Without a bar ProgressImage stays empty, so whatever sets the fill must check the handle
    // first.
    if (bar) {
        vh::Image* track = sliced(engine, o, "Track", art::sprite("Sprites/ui/hud/fill_track"), 8);
        // Anchored to the lower edge, the bar reaches from 18 to 34 above it, which is -44 to -28
        // from the counter's middle. The income row ends at -6 - 15 = -21, so 7 units stay free
        // between them.
        hud_builder::placeCentre(rectOf(track->gameObject()), {0.0f, 0.0f}, {150, 16}, {170, 26});
        vh::Image* fill = hud_builder::image(engine, &track->gameObject(), "Progress",
                                             art::sprite("Sprites/ui/hud/fill_energy"), {150, 16});
        fill->setType(ImageType::Filled);
        fill->setFillAmount(0);
        item->ProgressImage = fill;
    }
    return item;
}

vh::Button* iconButton(Engine& engine, GameObject* parent, std::string_view name, std::string_view icon,
                       Vec2 size, Vec2 position) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    hud_builder::placeCentre(rectOf(*o), {0.5f, 1.0f}, size, position);
    auto* img = o->addComponent<vh::Image>(engine.sprites());
    // Not made with hud_builder::image, which turns the raycast target off: this picture is the
    // face the button is tapped on.
    img->setSprite(icon, static_cast<int>(size.x), static_cast<int>(size.y));
    return o->addComponent<vh::Button>();
}

// Closes the screen when it is on top; otherwise goes back to the map and opens it.
void toggleScreen(FSMState* screen, std::string_view what, const std::function<void()>& before = nullptr) {
    // A hook that was not set or a state that was not found arrives here as null; the press then
    // leaves the stack as it is.
    if (!screen) {
        Log::warning("no " + std::string(what) + " screen");
        return;
    }
    // States::Current answers in the screen base class, so it is cast to compare plain state
    // pointers. A second press on the same button ends here and closes the screen, without running
    // before.
    if (static_cast<FSMState*>(States::Current()) == screen) {
        States::Pop();
        return;
    }
    // Going back to the map first keeps these screens from piling up: with the store open, a press
    // on the menu button closes the store and then pushes the menu, so one pop leads to the map
    // again.
    States::PopToMapState();
    // Runs between the return to the map and the push, so the screen is prepared before it is
    // entered.
    if (before) before();
    States::Instance().Push(screen);
}

// An empty hook gives null instead of a call on an empty function, which would throw.
FSMState* hooked(const HudHooks::StateFn& fn) {
    return fn ? fn() : nullptr;
}

}  // namespace

namespace hud_builder {

// The pivot goes to the middle after place, so centre is the way from the anchor to the element's
// middle, not to its edge. A 96 wide icon anchored to the left edge with centre 52 begins at 52 -
// 48 = 4.
void placeCentre(RectTransform& rect, Vec2 anchor, Vec2 size, Vec2 centre) {
    rect.place(anchor, size);
    rect.setPivot({0.5f, 0.5f});
    rect.setAnchoredPosition(centre);
}

// The label starts empty; its text comes from the caller or from a LocalizedText component. It is
// placed again after label has made it, so that position means its centre here as well.
UiText* text(Engine& engine, GameObject* parent, std::string_view name, float fontSize, Vec2 anchor,
             Vec2 size, Vec2 position) {
    UiText* t = window_builder::label(engine, parent, name, "", fontSize, anchor, size);
    placeCentre(rectOf(t->gameObject()), anchor, size, position);
    return t;
}

vh::Image* image(Engine& engine, GameObject* parent, std::string_view name, std::string_view sprite,
                 Vec2 size, Vec2 anchor, Vec2 position) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    placeCentre(rectOf(*o), anchor, size, position);
    auto* img = o->addComponent<vh::Image>(engine.sprites());
    img->setSprite(sprite, static_cast<int>(size.x), static_cast<int>(size.y));
    // Pictures made here are decoration: as raycast targets they would take the taps meant for the
    // button or the map beneath them.
    img->setRaycastTarget(false);
    return img;
}

}  // namespace hud_builder

// One shared set, made on first use and returned by reference, so a hook assigned at any later
// time is seen by the next press that looks it up.
HudHooks& HudHooks::current() {
    static HudHooks hooks;
    return hooks;
}

// --- texts that fit

void FitToBox::onCreate() {
    // The font size found here is the one fit returns to for every new text. A size set on the
    // text later is lost at the next refit.
    text_ = gameObject().getComponent<UiText>();
    if (UiText* t = text_.get()) base_ = t->fontSize();
}

// Sets the text to its base size and, if it overflows, to the first smaller size that fits. The
// result is kept with the text and box width it was made for.
void FitToBox::fit() {
    UiText* t = text_.get();
    if (!t || !(base_ > 0)) return;
    const float box = t->rectTransform().rect().width;
    // Measuring is skipped while text and width are the same, so repeated calls cost little. A
    // change of anything else, such as the box height, does not start a refit.
    if (t->text() == fitted_ && box == fittedWidth_) return;
    fitted_ = t->text();
    fittedWidth_ = box;
    // Back to the base size before measuring, or a short text that follows a long one would stay
    // small.
    t->setFontSize(base_);
    // A box without width, as before the first layout, keeps the base size. That width is
    // remembered too, so the text is fitted once the box gets a real one.
    if (!t->overflowing() || !(box > 0)) return;
    // The width grows with the font size; start just under the ratio and step down to be sure.
    const float wide = t->textSize().x;
    // With base size 34, a box of 158 and a text 200 wide, this gives 34 * 158 / 200 = 26.86,
    // rounded down to 26.
    float size = wide > 0 ? std::floor(base_ * box / wide) : base_;
    // The base size has just overflowed, so the search starts at least one below it. The overflow
    // test decides, not the ratio, because glyph widths need not scale exactly with the font size.
    for (size = std::min(size, base_ - 1); size > 1; size -= 1) {
        t->setFontSize(size);
        if (!t->overflowing()) return;
    }
}

// --- counters

void TopMenuItem::tweenTo(const EngNotation& value, bool normalValue) {
    // Animates the shown figure from currentValue to value. The formatter holds its own copy of
    // normalValue, so it stays valid after this call returns; with normalValue set the figure is
    // written out as a whole number, otherwise in the EngNotation form.
    HudNumbers::TweenValue2(
        currentValue, value, ValueText.get(),
        [normalValue](const EngNotation& v) {
            return normalValue ? std::to_string(v.ToInt()) : v.ToString();
        },
        true);
}

// --- top bar

SharedTopUI* SharedTopUI::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    // The component is added before its handles are filled, and onCreate reads ascensionButton,
    // which is set near the end. Keep those assignments inside the beginBuild and endBuild pair.
    scene.beginBuild();
    GameObject* root = barRoot(engine, parent, kName);
    auto* ui = root->addComponent<SharedTopUI>();

    GameObject* content = scene.create("Content", root);
    RectTransform& c = rectOf(*content);
    // A strip along the whole top edge: the width follows the parent, and the pivot on the upper
    // edge makes it hang down by kHeight.
    c.setAnchors({0, 1}, {1, 1});
    c.setPivot({0.5f, 1});
    c.setSizeDelta({0, kHeight});
    c.setAnchoredPosition({0, 0});
    // The back holds the counters only; the buttons of the second row stand over the map.
    vh::Image* back = sliced(engine, content, "Back", art::sprite("Sprites/ui/hud/top_bar"), 40);
    // With the pivot on its lower edge, the back ends kBackHeight below the content's top and
    // rises kBleed above it. When the safe zone pushes the content down, that upper part covers
    // the strip left behind.
    RectTransform& b = rectOf(back->gameObject());
    b.setAnchors({0, 1}, {1, 1});
    b.setSizeDelta({0, kBackHeight + kBleed});
    b.setPivot({0.5f, 0});
    b.setAnchoredPosition({0, -kBackHeight});

    // The centres lie 266 apart and a counter is 252 wide, which leaves gaps of 14; the row spans
    // -525 to 525 around the middle. Only the energy counter has a fill bar.
    ui->CreditsItem =
        counter(engine, content, "CreditsItem", art::sprite("Sprites/icons/money"), -399, false);
    ui->ScienceItem =
        counter(engine, content, "ScienceItem", art::sprite("Sprites/icons/science"), -133, false);
    ui->EnergyItem = counter(engine, content, "EnergyItem", art::sprite("Sprites/icons/energy"), 133, true);
    ui->GoldItem = counter(engine, content, "GoldItem", art::sprite("Sprites/icons/gold"), 399, false);

    // The second row hangs just under the back.
    constexpr float kRowY = -kBackHeight - 78;
    SimpleButton2* sell = window_builder::button(
        engine, content, "SellButton2", presentation::ButtonColorType::Yellow, "", {0.5f, 1.0f}, {500, 136});
    // The row's centre is 78 below the back and the button is 136 high, so its top edge stays 78 -
    // 68 = 10 clear of the back.
    hud_builder::placeCentre(rectOf(sell->gameObject()), {0.5f, 1.0f}, {500, 136}, {-160, kRowY});
    auto* sb = sell->gameObject().addComponent<SellButton2>();
    sb->Button = sell;
    GameObject* so = &sell->gameObject();
    // Two columns on the button's face (its lower rim is the bevel, so the face's middle is a little
    // above the button's): the verb over the stored amount, and the fill bar over the production.
    constexpr float kFace = 8;
    sb->TextSell = hud_builder::text(engine, so, "TextSell", 34, {0.0f, 0.5f}, {176, 44}, {108, kFace + 21});
    sb->TextSell->setColor(kDarkInk);
    fitted(sb->TextSell.get());
    sb->TextSell->gameObject().addComponent<LocalizedText>("hud.sell");
    // Shares the box of TextSell, so only one of the two may be active at a time; this one starts
    // hidden.
    sb->TextLeftTime =
        hud_builder::text(engine, so, "TextLeftTime", 34, {0.0f, 0.5f}, {176, 44}, {108, kFace + 21});
    sb->TextLeftTime->setFixedDigits(true);
    sb->TextLeftTime->setColor(kDarkInk);
    fitted(sb->TextLeftTime.get());
    sb->TextLeftTime->gameObject().setActive(false);
    sb->TextMoney =
        hud_builder::text(engine, so, "TextMoney", 32, {0.0f, 0.5f}, {176, 42}, {108, kFace - 23});
    sb->TextMoney->setFixedDigits(true);
    sb->TextMoney->setColor(kDarkInk);
    fitted(sb->TextMoney.get());
    vh::Image* track = sliced(engine, so, "Track", art::sprite("Sprites/ui/hud/fill_track"), 8);
    // Measured from the right edge, the bar covers 209 to 479 of the 500 wide button. The left
    // column ends at 108 + 88 = 196, so the two columns stay 13 apart.
    hud_builder::placeCentre(rectOf(track->gameObject()), {1.0f, 0.5f}, {270, 34}, {-156, kFace + 20});
    vh::Image* fill = hud_builder::image(engine, &track->gameObject(), "Progress",
                                         art::sprite("Sprites/ui/hud/fill_sell"), {270, 34});
    fill->setType(ImageType::Filled);
    fill->setFillAmount(0.014f);
    sb->ProgressImage = fill;
    sb->TextProduction =
        hud_builder::text(engine, so, "TextProduction", 28, {1.0f, 0.5f}, {270, 38}, {-156, kFace - 23});
    sb->TextProduction->setColor(kDarkInk);
    fitted(sb->TextProduction.get());
    ui->sellButton2 = sb;

    ui->OverflowButton = iconButton(engine, content, "OverflowButton", art::sprite("Sprites/ui/hud/overflow"),
                                    {116, 116}, {250, kRowY});
    ui->ascensionButton = iconButton(engine, content, "AscensionButton",
                                     art::sprite("Sprites/ui/hud/ascension"), {116, 116}, {396, kRowY});
    content->addComponent<SafeZoneAnchor3>(SafeZoneAnchor3::Sides{.top = true});
    scene.endBuild();
    return ui;
}

// The bar starts hidden. The ascension button is switched off on its own, so showing the bar later
// does not bring it up with the rest.
void SharedTopUI::onCreate() {
    instance_ = this;
    gameObject().setActive(false);
    if (vh::Button* b = ascensionButton.get()) b->gameObject().setActive(false);
}

// --- bottom bar

SharedBottomUI* SharedBottomUI::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    scene.beginBuild();
    GameObject* root = barRoot(engine, parent, kName);
    auto* ui = root->addComponent<SharedBottomUI>();

    GameObject* content = scene.create("Content", root);
    RectTransform& c = rectOf(*content);
    c.setAnchors({0, 0}, {1, 0});
    c.setPivot({0.5f, 0});
    c.setSizeDelta({0, kHeight});
    c.setAnchoredPosition({0, 0});
    vh::Image* back = sliced(engine, content, "Back", art::sprite("Sprites/ui/hud/bottom_bar"), 40);
    // Stretched over the content and kBleed taller. The pivot on the upper edge sends all the
    // extra height downwards, under a system bar, while the top edges stay level.
    RectTransform& b = rectOf(back->gameObject());
    b.setAnchors({0, 0}, {1, 1});
    b.setSizeDelta({0, kBleed});
    b.setPivot({0.5f, 1});
    b.setAnchoredPosition({0, 0});

    vh::Image* fade = hud_builder::image(engine, content, "BuildFadeImage",
                                         art::sprite("Sprites/ui/hud/build_fade"), {300, 250}, {0.5f, 0.5f});
    ui->BuildFadeImage = fade;

    // As wide as the five slots, centred: the group lines its children up from its left edge.
    GameObject* row = scene.create("ButtonsLayout", content);
    hud_builder::placeCentre(rectOf(*row), {0.5f, 0.5f}, {5 * kSlotWidth + 4 * kSpacing, kHeight - 20});
    auto* layout = row->addComponent<HorizontalLayoutGroup>();
    layout->setChildAlignment(UiAlignment::MiddleCenter);
    layout->setSpacing(kSpacing);
    ui->ButtonsLayout = layout;

    struct Slot {
        std::string_view name;
        const char* icon;
        const char* key;
        Handle<vh::Button> SharedBottomUI::*field;
    };
    // The order here is the order in the row. The member pointer tells the loop which handle to
    // fill, so a new slot needs an entry here, a field in the class and a wider row above.
    const Slot slots[] = {
        {ui_names::kButtonBuild, art::sprite("Sprites/ui/hud/bottom_build"), "hud.build",
         &SharedBottomUI::ButtonBuild},
        {ui_names::kButtonErase, art::sprite("Sprites/ui/hud/bottom_erase"), "hud.erase",
         &SharedBottomUI::ButtonErase},
        {"ButtonStore", art::sprite("Sprites/ui/hud/bottom_store"), "hud.store",
         &SharedBottomUI::ButtonStore},
        {"ButtonMenu", art::sprite("Sprites/ui/hud/bottom_menu"), "hud.menu", &SharedBottomUI::ButtonMenu},
        {"ButtonMap", art::sprite("Sprites/ui/hud/bottom_map"), "hud.map", &SharedBottomUI::ButtonMap},
    };
    for (const Slot& s : slots) {
        GameObject* slot = scene.create(std::string(s.name), row);
        rectOf(*slot).place({0.5f, 0.5f}, {kSlotWidth, kHeight - 20});
        GameObject* icon = scene.create("Icon", slot);
        hud_builder::placeCentre(rectOf(*icon), {0.5f, 0.5f}, {176, 176}, {0, 18});
        // The slot has no image of its own, so the icon must stay a raycast target for taps to
        // reach the slot's button; hud_builder::image would switch that off.
        icon->addComponent<vh::Image>(engine.sprites())->setSprite(s.icon, 176, 176);
        UiText* caption =
            hud_builder::text(engine, slot, "Text", 30, {0.5f, 0.0f}, {kSlotWidth, 40}, {0, 22});
        caption->setColor(kLightInk);
        caption->gameObject().addComponent<LocalizedText>(s.key);
        ui->*(s.field) = slot->addComponent<vh::Button>();
    }
    // Needs ButtonMap, which the loop above has just filled. As a child of that button the mark
    // disappears with it on a tutorial level.
    vh::Image* done =
        hud_builder::image(engine, &ui->ButtonMap->gameObject(), "ButtonMapCompleted",
                           art::sprite("Sprites/ui/hud/completed_mark"), {72, 72}, {0.5f, 0.5f}, {64, 80});
    ui->ButtonMapCompleted = done;
    content->addComponent<SafeZoneAnchor3>(SafeZoneAnchor3::Sides{.bottomAnchoredPosition = true});
    scene.endBuild();
    return ui;
}

// Reads the handles that create fills after adding this component, so it depends on running after
// them: a handle still empty here would leave its button without an action.
void SharedBottomUI::onCreate() {
    instance_ = this;
    gameObject().setActive(false);
    if (vh::Button* b = ButtonBuild.get())
        b->addListener([] {
            // The hooks are read at the press, not when the listener is added, so the build panel
            // may be registered after the bar has been made.
            HudHooks& hooks = HudHooks::current();
            toggleScreen(hooked(hooks.buildPanel), "build panel", hooks.initBuildPanel);
        });
    if (vh::Button* b = ButtonErase.get())
        b->addListener([] { toggleScreen(hooked(HudHooks::current().eraseMode), "erase mode"); });
    if (vh::Button* b = ButtonMenu.get())
        b->addListener([] { toggleScreen(States::State<MenuState>(), "menu"); });
    if (vh::Button* b = ButtonStore.get()) b->addListener([] { StoreState::openFromBottomBar(); });
    if (vh::Button* b = ButtonMap.get())
        b->addListener([] { toggleScreen(States::State<WorldState>(), "world map"); });
    // Only the alpha is cleared: the image stays active and keeps its tint, so raising the alpha
    // is enough to show it.
    if (vh::Image* fade = BuildFadeImage.get()) {
        Color c = fade->color();
        c.a = 0;
        fade->setColor(c);
    }
}

void SharedBottomUI::Show() {
    gameObject().setActive(true);
    // The callback can outlive the bar, so it holds a handle instead of this and does nothing once
    // the bar is gone.
    Handle<SharedBottomUI> self(this);
    stack_hooks::onTransition = [self](const FSM&) {
        if (SharedBottomUI* bar = self.get()) bar->updateLayer();
    };
    // The callback reports only later transitions; this call sets the layer for the screen that is
    // already on top.
    updateLayer();
}

// True while the current state is one that the bar's own buttons open: the two hooked states, the
// menu, the store or the world map. A screen added to the bar must be added here too, or its
// window may cover the bar.
bool SharedBottomUI::ownScreenOnTop() {
    if (!States::exists()) return false;
    const FSMState* current = States::Instance().currentState();
    // Needed before the hooks are compared: an unset hook gives null, which would equal a missing
    // current state and wrongly answer true.
    if (!current) return false;
    HudHooks& hooks = HudHooks::current();
    if (current == hooked(hooks.buildPanel) || current == hooked(hooks.eraseMode)) return true;
    return dynamic_cast<const MenuState*>(current) || dynamic_cast<const StoreState*>(current) ||
           dynamic_cast<const WorldState*>(current);
}

// Decides from the current state alone, without remembering the last choice, so it can be called
// at any time and any number of times.
void SharedBottomUI::updateLayer() {
    Canvas* canvas = gameObject().getComponent<Canvas>();
    if (!canvas) return;
    if (ownScreenOnTop()) {
        // The same layer name as IStateGUIWithWindow::kLayer. Windows there are ordered by their
        // place in the stack, so kAboveWindows must stay above any depth the stack reaches; the
        // bar can then still be tapped to close or change the screen.
        canvas->setSortingLayer("windows");
        canvas->setSortingOrder(kAboveWindows);
    } else {
        canvas->setSortingLayer("hud");
        canvas->setSortingOrder(0);
    }
}

// A tutorial level hides the store and map buttons and spaces the remaining three differently.
// Without logic the level counts as an ordinary one, and both buttons are shown again.
void SharedBottomUI::init(const MapLogic* logic) {
    const bool tutorial = logic && logic->isTutorialLevel();
    if (vh::Button* b = ButtonStore.get()) b->gameObject().setActive(!tutorial);
    if (vh::Button* b = ButtonMap.get()) b->gameObject().setActive(!tutorial);
    if (HorizontalLayoutGroup* l = ButtonsLayout.get()) {
        l->setSpacing(tutorial ? kTutorialSpacing : kSpacing);
        // Comes last, because the row is lined up from the visibility and spacing set just above.
        l->arrange();
    }
}

// --- right panels

void PanelButton::onCreate() {
    // Found on the same object, so the Button has to be there before this runs. It stays empty
    // otherwise, and RightPanelUI::onStart then adds no action.
    button = gameObject().getComponent<vh::Button>();
    if (GameObject* t = Timer.get()) t->setActive(false);
    if (vh::Button* b = button.get()) b->addListener([] {});
}

namespace {

// The right panel's column stands above the edit modes' panel in a portrait window; in a
// landscape one that panel, in the middle, leaves the window's side free, and the column stands
// on the bottom bar, clear of the buttons under the top bar.
class RightColumnPlacer : public Component, public UiLayoutController {
  public:
    void applyLayout() override {
        // The nearest canvas is the bar's own, made by barRoot. The climb to the top one finds the
        // size that tells how the window is shaped.
        const Canvas* canvas = gameObject().getComponentInParent<Canvas>();
        while (canvas && !canvas->isTop()) canvas = canvas->parentCanvas();
        if (!canvas) return;
        const Vec2 size = canvas->size();
        // A square window counts as portrait: 1920 by 1080 takes the low place, while 1080 by 1920
        // and 1080 by 1080 take kColumnBottom.
        const float bottom = size.x > size.y ? kLandscapeBottom : RightPanelUI::kColumnBottom;
        RectTransform& r = rectOf(gameObject());
        // Written only when it differs, so a repeated layout pass leaves the rectangle untouched.
        if (r.anchoredPosition().y != bottom) r.setAnchoredY(bottom);
    }

  private:
    static constexpr float kLandscapeBottom = SharedBottomUI::kHeight + 16;
};

}  // namespace

RightPanelUI* RightPanelUI::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    scene.beginBuild();
    GameObject* root = barRoot(engine, parent, kName);
    auto* ui = root->addComponent<RightPanelUI>();
    // A column on the right edge that grows upwards from above the edit modes' panel (which stands
    // on the bottom bar), so that panel never covers a button; hidden buttons leave no gap.
    GameObject* column = scene.create("Buttons", root);
    // The height is one slot for each entry of the table below; a sixth button needs a sixth slot
    // here.
    rectOf(*column).place({1.0f, 0.0f}, {kSlotWidth, 5 * kSlotHeight}, {-16, kColumnBottom});
    column->addComponent<RightColumnPlacer>();
    auto* layout = column->addComponent<VerticalLayoutGroup>();
    layout->setChildAlignment(UiAlignment::LowerCenter);
    struct Entry {
        const char* name;
        const char* icon;
        const char* key;
        Handle<PanelButton> RightPanelUI::*field;
    };
    const Entry entries[] = {
        {"ButtonShop", art::sprite("Sprites/ui/hud/panel_shop"), "hud.store", &RightPanelUI::buttonShop},
        {"ButtonBoost", art::sprite("Sprites/ui/hud/panel_boost"), "hud.boosts", &RightPanelUI::buttonBoost},
        {"ButtonUpgrades", art::sprite("Sprites/ui/hud/panel_upgrades"), "hud.upgrades",
         &RightPanelUI::buttonUpgrades},
        {"ButtonReward", art::sprite("Sprites/ui/hud/panel_reward"), "hud.gift", &RightPanelUI::buttonReward},
        {"ButtonRewardScience", art::sprite("Sprites/ui/hud/panel_reward_science"), "hud.science_gift",
         &RightPanelUI::buttonRewardScience},
    };
    // Each button as tall as its slot, so that neighbouring buttons never share a tap: the icon, and
    // its caption under it.
    constexpr float kIcon = 112;
    for (const Entry& e : entries) {
        GameObject* o = scene.create(e.name, column);
        rectOf(*o).place({0.5f, 0.5f}, {kSlotWidth, kSlotHeight});
        GameObject* icon = scene.create("Icon", o);
        // Anchored to the slot's top with its centre half an icon lower, so the icon's upper edge
        // meets the slot's.
        hud_builder::placeCentre(rectOf(*icon), {0.5f, 1.0f}, {kIcon, kIcon}, {0, -kIcon / 2});
        icon->addComponent<vh::Image>(engine.sprites())->setSprite(e.icon, kIcon, kIcon);
        // The caption on a dark plate of its own: the map under it may be light ground.
        GameObject* plate = scene.create("Plate", o);
        hud_builder::placeCentre(rectOf(*plate), {0.5f, 0.0f}, {kSlotWidth, 32}, {0, 18});
        auto* plateImage = plate->addComponent<vh::Image>(engine.sprites());
        plateImage->setColor(Color{42, 36, 56, 235});
        plateImage->setRaycastTarget(false);
        UiText* caption =
            hud_builder::text(engine, o, "Text", 24, {0.5f, 0.0f}, {kSlotWidth - 6, 32}, {0, 18});
        caption->setColor(kLightInk);
        // Captions are translated and may be wider than the 6 units narrower box inside the plate;
        // the font then shrinks instead of the text running over.
        fitted(caption);
        caption->gameObject().addComponent<LocalizedText>(e.key);
        // Added before PanelButton, whose onCreate looks for the Button on the same object.
        o->addComponent<vh::Button>();
        // A child of the icon, lying over its lowest 36 units, so it moves and hides with the icon
        // and takes no room from the caption.
        GameObject* timer = scene.create("Timer", icon);
        hud_builder::placeCentre(rectOf(*timer), {0.5f, 0.0f}, {kIcon, 36}, {0, 18});
        auto* back = timer->addComponent<vh::Image>(engine.sprites());
        back->setColor(Color{42, 36, 56, 200});
        back->setRaycastTarget(false);
        UiText* t = hud_builder::text(engine, timer, "TimerText", 24, {0.5f, 0.5f}, {kIcon, 36});
        t->setColor(kLightInk);
        auto* pb = o->addComponent<PanelButton>();
        pb->TimerText = t;
        pb->Timer = timer;
        timer->setActive(false);
        ui->*(e.field) = pb;
    }
    column->addComponent<SafeZoneAnchor3>(SafeZoneAnchor3::Sides{.bottomAnchoredPosition = true});
    scene.endBuild();
    return ui;
}

// The actions are added here and not in onCreate, because each PanelButton finds its button only
// in its own onCreate. An entry without a panel or button is passed over.
void RightPanelUI::onStart() {
    auto listen = [](const Handle<PanelButton>& panelButton, std::function<void()> action) {
        if (PanelButton* p = panelButton.get())
            if (vh::Button* b = p->button.get()) b->addListener(std::move(action));
    };
    listen(buttonShop, [] { StoreState::openFromBottomBar(); });
    listen(buttonBoost, [] { StoreState::openSeller(kBoostsSeller); });
    // The same action as the bottom bar's build button, so either of them closes the panel the
    // other one opened.
    listen(buttonUpgrades, [] {
        HudHooks& hooks = HudHooks::current();
        toggleScreen(hooked(hooks.buildPanel), "build panel", hooks.initBuildPanel);
    });
}

// Brings the column to its state for a new level: both offers are hidden, so one left from the
// level before does not linger. A null logic is kept as it is and treated as a level that is no
// tutorial.
void RightPanelUI::init(MapLogic* l) {
    logic = l;
    showMoneyOffer(false);
    showScienceOffer(false);
    // A tutorial level has no store, as its bottom bar has no store button.
    const bool tutorial = l && l->isTutorialLevel();
    // The upgrades button is not in this list and so stays available on tutorial levels.
    for (const Handle<PanelButton>* b : {&buttonShop, &buttonBoost})
        if (PanelButton* p = b->get()) p->gameObject().setActive(!tutorial);
}

void RightPanelUI::showMoneyOffer(bool show) {
    if (PanelButton* b = buttonReward.get()) b->gameObject().setActive(show);
}

void RightPanelUI::showScienceOffer(bool show) {
    if (PanelButton* b = buttonRewardScience.get()) b->gameObject().setActive(show);
}

void RightPanelUI::showBoostTimer(float) {
    if (PanelButton* b = buttonBoost.get())
        if (GameObject* t = b->Timer.get()) t->setActive(true);
}

void RightPanelUI::hideBoostTimer() {
    if (PanelButton* b = buttonBoost.get())
        if (GameObject* t = b->Timer.get()) t->setActive(false);
}

// Makes only the canvas and the component; Tasks::create builds the contents under that root. The
// Tasks handle is filled after the component has been added, so it must not be relied on before
// create returns.
RightPanel2* RightPanel2::create(Engine& engine, GameObject* parent) {
    GameObject* root = barRoot(engine, parent, kName);
    auto* ui = root->addComponent<RightPanel2>();
    ui->Tasks = Tasks::create(engine, root);
    return ui;
}

}  // namespace vh
