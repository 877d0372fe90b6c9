/*
 * Builds the map's reward effects as small object trees with one "Default" animation each, and
 * plays them. Both showers come from one builder, which scatters the pieces, gives each a scale
 * track and ends the animation with an event. Enabling an effect's object starts its animation, so
 * the state has to be on the animator by then. The end event hides a shower, while for the reward
 * icon it runs whatever action its user has set.
 */
#include "screens/hud_effects.h"

#include <string>

#include "engine/sprite_atlas.h"
#include "presentation/art_names.h"
#include "screens/hud_bars.h"

namespace vh {

namespace {

// A full-screen effect: pieces of art that pop in and out one after another over the screen,
// then the animation's first event.
struct Shower {
    GameObject* root = nullptr;
    vh::Animator* animator = nullptr;
    presentation::AnimatorEvent* event = nullptr;
};

// The root is stretched over the parent, and the one animator on it drives the pieces through
// tracks that find them by name. A piece's pop takes 0.9 s, so seconds must be larger than that or
// the start times turn negative and the keys fall out of order.
Shower makeShower(Engine& engine, GameObject* parent, std::string_view name, std::string_view sprite,
                  int pieces, float seconds, int pixels) {
    Scene& scene = engine.scene();
    Shower s;
    s.root = scene.create(std::string(name), parent);
    rectOf(*s.root).stretch();
    AnimatorState state;
    state.name = "Default";
    state.length = seconds;
    // Deterministic scatter: columns across the screen, rows down it, a little apart in time.
    for (int i = 0; i < pieces; ++i) {
        const std::string piece = "Piece" + std::to_string(i);
        const float fx =
            0.08f + 0.84f * static_cast<float>((i * 7) % pieces) / static_cast<float>(pieces - 1);
        // Steps of 5 modulo 14 or 18, the two counts used here, reach each row once because 5
        // shares no factor with them. With 14 pieces, piece 3 gets row 15 % 14 = 1, at 0.25 + 0.6
        // / 14, about 0.29 of the height.
        const float fy = 0.25f + 0.6f * static_cast<float>((i * 5) % pieces) / static_cast<float>(pieces);
        GameObject* o = scene.create(piece, s.root);
        rectOf(*o).place({fx, fy}, {static_cast<float>(pixels), static_cast<float>(pixels)});
        auto* img = o->addComponent<vh::Image>(engine.sprites());
        img->setSprite(sprite, pixels, pixels);
        img->setRaycastTarget(false);
        // At zero scale the piece stays unseen until its track first grows it.
        o->setLocalScale({0, 0, 1});
        // Spreads the starts so that the last pop still ends inside the animation. For 2.4 s and
        // 14 pieces they lie 1.5 / 14, about 0.107 s, apart; the last starts at 1.39 s and is gone
        // by 2.29 s, before the end event.
        const float start = (seconds - 0.9f) * static_cast<float>(i) / static_cast<float>(pieces);
        AnimatorTrack track;
        track.target = piece;
        track.scale = {{0, {0, 0, 1}},
                       {start, {0, 0, 1}},
                       {start + 0.25f, {1.2f, 1.2f, 1}},
                       {start + 0.6f, {1, 1, 1}},
                       {start + 0.9f, {0, 0, 1}},
                       {seconds, {0, 0, 1}}};
        state.tracks.push_back(std::move(track));
    }
    state.events.push_back({seconds, "onEvent1"});
    s.animator = s.root->addComponent<vh::Animator>();
    s.animator->addState(std::move(state));
    s.event = s.root->addComponent<presentation::AnimatorEvent>();
    return s;
}

void replay(GameObject& o) {
    if (auto* a = o.getComponent<vh::Animator>()) a->play("Default", 0);
}

void hideOnFirstEvent(presentation::AnimatorEvent* event, GameObject& object) {
    if (!event) return;
    // Holds a handle, not the reference, so an event raised after the object is gone finds nothing
    // to hide.
    event->event1Action = [h = object.handle()](presentation::AnimatorEvent&) {
        if (GameObject* o = h.get()) o->setActive(false);
    };
}

}  // namespace

CoinShowerFx* CoinShowerFx::create(Engine& engine, GameObject* parent) {
    Shower s =
        makeShower(engine, parent, kName, art::sprite("Sprites/ui/hud/coin_shower"), 14, kSeconds, 110);
    // Added once the animator has its state, so the replay in onEnable finds something to play.
    auto* fx = s.root->addComponent<CoinShowerFx>();
    fx->Event = s.event;
    return fx;
}

void CoinShowerFx::onStart() {
    hideOnFirstEvent(Event.get(), gameObject());
}

void CoinShowerFx::onEnable() {
    replay(gameObject());
}

// Switching off first is what makes this work on a shower still running: onEnable, which replays,
// comes only with a change from inactive to active.
void CoinShowerFx::restart() {
    gameObject().setActive(false);
    gameObject().setActive(true);
}

GoldRain* GoldRain::create(Engine& engine, GameObject* parent) {
    Shower s = makeShower(engine, parent, kName, art::sprite("Sprites/ui/hud/gold_rain"), 18, kSeconds, 96);
    auto* fx = s.root->addComponent<GoldRain>();
    fx->Event = s.event;
    return fx;
}

void GoldRain::onStart() {
    hideOnFirstEvent(Event.get(), gameObject());
}

void GoldRain::onEnable() {
    replay(gameObject());
}

void GoldRain::restart() {
    gameObject().setActive(false);
    gameObject().setActive(true);
}

// --- reward icon

RewardFxUI* RewardFxUI::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create(std::string(kName), parent);
    rectOf(*o).place({0.5f, 0.5f}, {96, 96});
    vh::Image* icon =
        hud_builder::image(engine, o, "Icon", art::sprite("Sprites/ui/hud/reward_icon"), {96, 96});
    AnimatorState state;
    state.name = "Default";
    state.length = kSeconds;
    AnimatorTrack track;
    track.target = "Icon";
    // Only the scale is animated: a quick pop to 1.6 in 0.3 s, a slow settling to 1.3, then a
    // shrink to nothing at 1.5 s. The icon is therefore already invisible when the end event is
    // raised.
    track.scale = {
        {0, {0.2f, 0.2f, 1}}, {0.3f, {1.6f, 1.6f, 1}}, {1.1f, {1.3f, 1.3f, 1}}, {kSeconds, {0, 0, 1}}};
    state.tracks.push_back(std::move(track));
    state.events.push_back({kSeconds, "eventDone"});
    auto* animator = o->addComponent<vh::Animator>();
    animator->addState(std::move(state));
    auto* fx = o->addComponent<RewardFxUI>();
    fx->IconImage = icon;
    // The name has to match the event pushed into the state above, or actionDone is not reached.
    presentation::bindAnimatorHandler(animator, *fx, "eventDone", [fx] { fx->eventDone(); });
    return fx;
}

void RewardFxUI::setSprite(const Sprite* s, int) {
    sprite = s;
    vh::Image* icon = IconImage.get();
    if (!icon) return;
    icon->setSprite(s);
    // Resets the size before the scaling below, so repeated calls don't shrink the icon further. A
    // 400 by 300 sprite ends up 80 by 60 each time.
    icon->setNativeSize();
    RectTransform& r = rectOf(icon->gameObject());
    r.setSizeDelta(r.sizeDelta() * 0.2f);
}

void RewardFxUI::onEnable() {
    replay(gameObject());
}

// --- texts

void TextFx::Init(std::vector<std::any> args) {
    std::string value;
    if (!args.empty()) {
        // The pointer form of any_cast gives null for another type instead of throwing. The match
        // is exact, so a string literal or string_view in the argument also leaves the texts
        // empty.
        if (const auto* s = std::any_cast<std::string>(&args[0])) value = *s;
    }
    // The arguments are moved away here, which is why the string is copied out first.
    AnimationCallback::Init(std::move(args));
    for (const Handle<UiText>& h : text)
        if (UiText* t = h.get()) t->setText(value);
}

}  // namespace vh
