#include "app/house_ad.h"

#include <algorithm>
#include <cmath>

#include "data/localization.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "screens/base_window.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/rect.h"
#include "ui/text.h"

namespace vh {

namespace {

constexpr Color kDim{12, 10, 20, 215};
constexpr Color kTitle{255, 224, 138, 255};
constexpr Color kBody{214, 218, 226, 255};
constexpr Color kPill{42, 36, 56, 230};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Vec2 kCard{920, 1400};
// From the top of the screen to below the advertisement's tag on its plate.
constexpr float kTagClearance = 114 + 72 + 16;

std::string text(const char* key) {
    return Localization::Localize(key);
}

std::string withSeconds(const char* key, double seconds) {
    std::string t = text(key);
    const std::string n = std::to_string(static_cast<int>(std::ceil(seconds)));
    if (const size_t at = t.find("{seconds}"); at != std::string::npos) t.replace(at, 9, n);
    return t;
}

}  // namespace

HouseAdMediation::~HouseAdMediation() {
    if (GameObject* o = overlay_.get(); o != nullptr && !o->destroying()) engine_.scene().destroy(o);
}

void HouseAdMediation::initialize(const std::string& /*sdkKey*/, std::function<void()> onInitialized) {
    if (onInitialized) onInitialized();
}

void HouseAdMediation::load(const std::string& unitId, bool rewarded) {
    Unit& unit = units_[unitId];
    unit.rewarded = rewarded;
    if (unit.loaded || unit.loading >= 0) return;
    unit.loading = kLoadSeconds;
}

bool HouseAdMediation::isLoaded(const std::string& unitId) const {
    const auto it = units_.find(unitId);
    return it != units_.end() && it->second.loaded;
}

void HouseAdMediation::frame(double unscaledSeconds) {
    for (auto& [id, unit] : units_) {
        if (unit.loading < 0) continue;
        unit.loading -= unscaledSeconds;
        if (unit.loading > 0) continue;
        unit.loading = -1;
        unit.loaded = true;
        if (listener_ == nullptr) continue;
        // A copy: the callback may ask for loads, which may add units.
        const std::string unitId = id;
        const bool rewarded = unit.rewarded;
        if (rewarded) {
            listener_->onRewardedLoaded(unitId);
        } else {
            listener_->onInterstitialLoaded(unitId);
        }
        break;  // the map may have changed; the others come next frame
    }
    if (!showing_) {
        warmAhead();
        return;
    }
    if (!overlay_) {
        // A scene load took the overlay: the advertisement ends as if closed now.
        close();
        return;
    }
    if (secondsLeft_ <= 0) return;
    secondsLeft_ = std::max(0.0, secondsLeft_ - unscaledSeconds);
    if (secondsLeft_ <= 0 && showingRewarded_ && !granted_) {
        granted_ = true;
        if (listener_ != nullptr) listener_->onRewardedReceivedReward(showingUnit_, {"store_visit", 1});
    }
    refresh();
}

void HouseAdMediation::showRewarded(const std::string& unitId, const std::string& /*placement*/) {
    show(unitId, true);
}

void HouseAdMediation::showInterstitial(const std::string& unitId, const std::string& /*placement*/) {
    show(unitId, false);
}

void HouseAdMediation::show(const std::string& unitId, bool rewarded) {
    const AdError notReady{"AD_NOT_READY", "no advertisement is loaded for " + unitId};
    const AdError busy{"AD_ALREADY_SHOWING", "another advertisement is on screen"};
    const AdError* error = showing_ ? &busy : !isLoaded(unitId) ? &notReady : nullptr;
    GameObject* o = error == nullptr ? overlay() : nullptr;
    if (error == nullptr && o == nullptr) error = &notReady;
    if (error != nullptr) {
        if (listener_ == nullptr) return;
        if (rewarded) {
            listener_->onRewardedDisplayFailed(unitId, *error);
        } else {
            listener_->onInterstitialDisplayFailed(unitId, *error);
        }
        return;
    }
    units_[unitId].loaded = false;
    showing_ = true;
    showingRewarded_ = rewarded;
    showingUnit_ = unitId;
    granted_ = false;
    storeAfterClose_ = false;
    secondsLeft_ = rewarded ? kRewardedSeconds : kInterstitialSeconds;
    o->setActive(true);
    refresh();
    if (listener_ != nullptr && rewarded) listener_->onRewardedDisplayed(unitId);
}

void HouseAdMediation::refresh() {
    if (UiText* t = countdown_.get()) {
        if (secondsLeft_ > 0) {
            t->setText(
                withSeconds(showingRewarded_ ? "house_ad.reward_in" : "house_ad.close_in", secondsLeft_));
        } else if (showingRewarded_) {
            t->setText(text("house_ad.reward_earned"));
        }
        // An interstitial's count ends in its close button; the tag above already says what it is.
        if (GameObject* pill = t->gameObject().parent())
            pill->setActive(secondsLeft_ > 0 || showingRewarded_);
    }
    // The interstitial's close button waits for the count; the rewarded one is always there.
    if (GameObject* c = close_.get()) c->setActive(showingRewarded_ || secondsLeft_ <= 0);
}

void HouseAdMediation::close() {
    if (!showing_) return;
    showing_ = false;
    if (GameObject* o = overlay_.get()) o->setActive(false);
    if (listener_ != nullptr) {
        if (showingRewarded_) {
            listener_->onRewardedHidden(showingUnit_);
        } else {
            listener_->onInterstitialHidden(showingUnit_);
        }
    }
    // After the hide, so that the reward (or the interstitial's end) is settled before the store
    // comes up.
    if (storeAfterClose_) {
        storeAfterClose_ = false;
        openStore();
    }
}

void HouseAdMediation::click() {
    if (!showing_) return;
    if (listener_ != nullptr) {
        if (showingRewarded_) {
            listener_->onRewardedClicked(showingUnit_);
        } else {
            listener_->onInterstitialClicked(showingUnit_);
        }
    }
    // What the advertisement promotes is the game's own store. A rewarded one runs on to its
    // reward and the store opens when it is closed; an interstitial leaves for the store now.
    storeAfterClose_ = true;
    if (!showingRewarded_) close();
}

void HouseAdMediation::openStore() {
    if (openStoreHook) {
        openStoreHook();
        return;
    }
    auto* store = States::State<StoreState>();
    if (store == nullptr) {
        Log::warning("no store to open from the advertisement");
        return;
    }
    if (States::Current() == store) return;
    States::PopToMapState();
    States::Instance().Push(store);
}

void HouseAdMediation::warmAhead() {
    if (engine_.sceneLoads() != sceneLoads_) {
        sceneLoads_ = engine_.sceneLoads();
        sceneFrames_ = 0;
    }
    if (++sceneFrames_ <= ArtWarmer::kLevelFramesFirst) return;
    const bool ready =
        std::any_of(units_.begin(), units_.end(), [](const auto& u) { return u.second.loaded; });
    if (!ready) return;
    if (!overlay_) {
        // Built in one frame, warmed from the next.
        build();
        if (GameObject* o = overlay_.get()) warmer_.start(*o);
        return;
    }
    if (!warmer_.done()) warmer_.step();
}

GameObject* HouseAdMediation::overlay() {
    if (!overlay_) build();
    return overlay_.get();
}

void HouseAdMediation::build() {
    using window_builder::label;
    Scene& s = engine_.scene();
    s.beginBuild();
    GameObject* root = s.create(kOverlayName);
    root->addComponent<Canvas>(engine_.uiCamera())->setSortingLayer("blocking");

    // The backdrop takes every pointer: nothing under the advertisement can be touched.
    GameObject* dim = s.create("Dim", root);
    rectOf(*dim).stretch();
    dim->addComponent<Image>(engine_.sprites())->setColor(kDim);

    GameObject* card = s.create("Card", root);
    rectOf(*card).place({0.5f, 0.5f}, kCard);
    // A landscape window is too short for the card: it hangs under the tag, scaled to the room.
    card->addComponent<WindowFit>()->setRoom(kTagClearance, WindowFit::kMargin);
    auto* back = card->addComponent<Image>(engine_.sprites());
    back->setSprite(art::sprite("Sprites/ui/panel"), 96, 96);
    back->setType(ImageType::Sliced);
    back->setBorders({40, 40, 40, 40});

    GameObject* art = s.create("Art", card);
    // From the top: the countdown, the art, the title, the text (room for three lines in the
    // longer languages), the button.
    rectOf(*art).place({0.5f, 1.0f}, {840, 720}, {0, -190});
    auto* artImage = art->addComponent<Image>(engine_.sprites());
    artImage->setSprite(art::sprite("Sprites/ui/house_ad"), 840, 720);
    artImage->setRaycastTarget(false);

    // On a plate of its own: over a window with a title at the same height, the dim alone would
    // let the two words run into each other.
    GameObject* tagPlate = s.create("TagPlate", root);
    rectOf(*tagPlate).place({0.5f, 1.0f}, {420, 72}, {0, -114});
    tagPlate->addComponent<Image>(engine_.sprites())->setColor(kPill);
    UiText* tag = label(engine_, tagPlate, "Tag", text("house_ad.label"), 36, {0.5f, 0.5f}, {400, 60});
    tag->setColor(kBody);
    UiText* title = label(engine_, card, "Title", text("house_ad.title"), 72, {0.5f, 0.0f}, {840, 100});
    rectOf(title->gameObject()).setAnchoredY(384);
    title->setColor(kTitle);
    UiText* body = label(engine_, card, "Text", text("house_ad.text"), 38, {0.5f, 0.0f}, {800, 176});
    rectOf(body->gameObject()).setAnchoredY(202);
    body->setWrap(true);
    body->setColor(kBody);

    GameObject* open = s.create("Open", card);
    rectOf(*open).place({0.5f, 0.0f}, {560, 128}, {0, 56});
    auto* openImage = open->addComponent<Image>(engine_.sprites());
    openImage->setSprite(art::sprite("Sprites/ui/button_green"), 320, 128);
    openImage->setType(ImageType::Simple);
    open->addComponent<Button>()->addListener([this] { click(); });
    label(engine_, open, "Text", text("house_ad.open"), 46, {0.5f, 0.5f}, {540, 128})->setColor(kWhite);

    GameObject* pill = s.create("Countdown", card);
    // Wide enough for the longest countdown on one line, also where the window's scale rounds
    // its type up.
    rectOf(*pill).place({0.5f, 1.0f}, {500, 96}, {0, -80});
    pill->addComponent<Image>(engine_.sprites())->setColor(kPill);
    UiText* count = label(engine_, pill, "Text", "", 40, {0.5f, 0.5f}, {460, 96});
    count->setColor(kWhite);
    countdown_ = count;

    GameObject* closeButton = s.create("Close", card);
    rectOf(*closeButton).place({1.0f, 1.0f}, {112, 112}, {-40, -40});
    closeButton->addComponent<Image>(engine_.sprites())->setSprite(art::sprite("Sprites/ui/button"), 96, 96);
    label(engine_, closeButton, "Text", "X", 56, {0.5f, 0.5f}, {112, 112})->setColor(kWhite);
    closeButton->addComponent<Button>()->addListener([this] { close(); });
    close_ = closeButton;

    root->setActive(false);
    s.endBuild();
    overlay_ = root;
}

std::string HouseAdMediation::stateText() const {
    std::string t;
    for (const auto& [id, unit] : units_) {
        t += (unit.rewarded ? "rewarded " : "interstitial ") + id + ": " +
             (unit.loaded         ? "loaded"
              : unit.loading >= 0 ? "loading"
                                  : "empty") +
             "\n";
    }
    if (showing_) {
        t += "showing " + showingUnit_ + ", " + std::to_string(static_cast<int>(std::ceil(secondsLeft_))) +
             " s left\n";
    }
    return t;
}

}  // namespace vh
