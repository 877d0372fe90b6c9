#include "screens/tutorial_overlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/localization.h"
#include "engine/camera.h"
#include "engine/sprite_atlas.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/style.h"
#include "presentation/view_services.h"
#include "presentation/weed_view.h"
#include "screens/base_window.h"
#include "screens/game_state.h"
#include "screens/hud_bars.h"
#include "screens/hud_hooks.h"
#include "screens/localized_text.h"
#include "screens/states.h"
#include "simulation/map_logic.h"
#include "simulation/systems/tutorial_system.h"
#include "simulation/tutorial.h"
#include "ui/canvas.h"
#include "ui/find.h"
#include "ui/scroll.h"
#include "values/cell_position_utils.h"
#include "values/utils.h"

namespace vh {

namespace {

// The row's text in the dialog (centres from the dialog's left middle): beside the row's picture
// on the right, or alone over the whole width above the Next button in the right-hand corner
// (the longest rows take six lines there).
struct TextBox {
    Vec2 size, centre;
};
constexpr TextBox kTextBesidePicture{{620, 350}, {350, 30}};
constexpr TextBox kTextAlone{{920, 300}, {500, 60}};
// A dialog of text alone: the room over and under its lines (less over the longest), the room its Next button
// takes under them, a little slack so the last line's descenders are not measured as overflowing, and the
// least height that still reads as a dialog.
constexpr float kTextPadding = 60;
constexpr float kTextLeastPadding = 24;
constexpr float kTextRoomOverNext = 170;
constexpr float kTextSlack = 8;
constexpr float kDialogMinHeight = 200;

constexpr Vec2 kOffScreen{-9999, -9999};

Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}

template <typename T>
void show(const Handle<T>& h, bool on) {
    if (T* t = h.get()) t->gameObject().setActive(on);
}

// The rectangle a tap must hit: the object's own when it draws something that takes taps, else
// the first such child's (a wide slot of the bottom bar takes taps on its icon only).
RectTransform* tapArea(GameObject& o) {
    if (const Graphic* g = o.getComponent<Graphic>(); g && g->raycastTarget()) return &rectOf(o);
    for (GameObject* c : o.children()) {
        if (!c->activeInHierarchy()) continue;
        if (const Graphic* g = c->getComponent<Graphic>(); g && g->raycastTarget()) return &rectOf(*c);
    }
    return &rectOf(o);
}

// The rectangle spanned by two corners in any order.
UiRect around(Vec2 lo, Vec2 hi) {
    const Vec2 mn{std::min(lo.x, hi.x), std::min(lo.y, hi.y)};
    const Vec2 mx{std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

float overlap(const UiRect& a, const UiRect& b) {
    const float w = std::min(a.max().x, b.max().x) - std::max(a.x, b.x);
    const float h = std::min(a.max().y, b.max().y) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// The button a tap on the target reaches: the one under its tap area (on that object or its
// parents), when it would act now; for the shared button that means enabled as well (a button left
// pressable to say "not enough credits" does not count).
GameObject* tapReceiver(GameObject& target) {
    GameObject* handler = UiEventSystem::handlerObject(&tapArea(target)->gameObject());
    if (!handler) return nullptr;
    if (const Button* b = handler->getComponent<Button>(); b && !b->interactable()) return nullptr;
    if (SimpleButton2* b = handler->getComponentInParent<SimpleButton2>(); b && !b->isEnabled())
        return nullptr;
    return handler;
}

}  // namespace

TutorialOverlay* TutorialOverlay::create(Engine& engine) {
    Scene& scene = engine.scene();
    HoleOverlay* fade = HoleOverlay::create(engine);
    GameObject* root = fade->gameObject().parent();
    rectOf(*root).stretch();
    scene.beginBuild();
    auto* overlay = root->addComponent<TutorialOverlay>();
    overlay->FadeImage = fade;
    overlay->Camera = &engine.uiCamera();

    // Takes every tap that the dialog does not; the overlay's handler routes them.
    GameObject* catcher = scene.create("Catcher", root);
    rectOf(*catcher).stretch();
    catcher->addComponent<vh::Image>(engine.sprites())->setColor(Color{0, 0, 0, 0});

    overlay->Arrow =
        hud_builder::image(engine, root, "Arrow", art::sprite(art::sprite("Sprites/ui/hud/tutorial_arrow")),
                           {120, 140}, {0.5f, 0.5f});

    GameObject* dialog = scene.create("Dialog", root);
    rectOf(*dialog).place({0.5f, 0.5f}, {kDialogWidth, kDialogHeight});
    auto* back = dialog->addComponent<vh::Image>(engine.sprites());
    back->setSprite(art::sprite(art::sprite("Sprites/ui/hud/tutorial_dialog")), 96, 96);
    back->setType(ImageType::Sliced);
    back->setBorders({36, 36, 36, 36});
    overlay->Dialog = &rectOf(*dialog);
    UiText* text = hud_builder::text(engine, dialog, "TextDescription", 40, {0.0f, 0.5f},
                                     kTextBesidePicture.size, kTextBesidePicture.centre);
    text->setAlignment(TextAlign::Left, VerticalAlign::Middle);
    text->setWrap(true);
    text->setRichText(true);
    text->setColor(presentation::style::kTextOnPanel);
    overlay->TextDescription = text;
    overlay->ImageTutorial =
        hud_builder::image(engine, dialog, "ImageTutorial", art::sprite("Sprites/ui/hud/reward_icon"),
                           {280, 280}, {1.0f, 0.5f}, {-180, 20});
    // A caption to start with, so the button gets its label; the localised text replaces it.
    SimpleButton2* next = window_builder::button(
        engine, dialog, "ButtonNext", presentation::ButtonColorType::Green, "-", {1.0f, 0.0f}, {300, 110});
    hud_builder::placeCentre(rectOf(next->gameObject()), {1.0f, 0.0f}, {300, 110}, {-190, 75});
    if (!next->Text.empty())
        if (UiText* caption = next->Text[0].get())
            caption->gameObject().addComponent<LocalizedText>("tutorial.next");
    overlay->ButtonNext = next;

    // The map arrow is a sprite of the map's world, over the cells.
    GameObject* arrowMap = scene.create("TutorialArrowMap");
    arrowMap->setLayer("fly");
    const Sprite& arrowSprite =
        engine.sprites().load(art::sprite(art::sprite("Sprites/ui/hud/tutorial_arrow")), 120, 140);
    auto* renderer = arrowMap->addComponent<SpriteRenderer>(&arrowSprite, Vec2{0.9f, 1.05f});
    renderer->setPivot({0.5f, 0.0f});
    arrowMap->setActive(false);
    overlay->ArrowMap = renderer;
    scene.endBuild();
    root->setActive(false);
    return overlay;
}

// --- driver

TutorialDriver::TutorialDriver(Engine& engine, MapLogic& logic, TutorialOverlay& overlay,
                               UiEventSystem& events, presentation::StrategicCameraControl* camera)
    : engine_(engine), logic_(logic), overlay_(&overlay), events_(events), camera_(camera) {
    tutorial_ = std::make_unique<Tutorial>(logic);
    mapIsCurrent = [] { return States::exists() && States::Current() && screens_detail::stackDepth() == 0; };
    TutorialSystem::screenSource = [this] {
        FSMState* build = HudHooks::current().buildPanel ? HudHooks::current().buildPanel() : nullptr;
        FSMState* current = States::exists() ? static_cast<FSMState*>(States::Current()) : nullptr;
        if (build && current == build) return TutorialScreen::BuildPanel;
        return mapIsCurrent && mapIsCurrent() ? TutorialScreen::Map : TutorialScreen::None;
    };
    TutorialSystem::cameraCellSource = [this] {
        if (!camera_ || !camera_->camera) return Point{0, 0};
        const Vec3 at = camera_->camera->position();
        return CellPositionUtils::Vector2Point(at);
    };
    overlay.onClick = [this](const UiPointerEventData& data) { click(data); };
    if (SimpleButton2* next = overlay.ButtonNext.get())
        next->addClickListener([this] { tutorial_->tapTarget(now()); });
    // Every frame, whether the overlay is up or not: a thread may start in any step.
    hook_ = engine_.addHook(FrameStage::LateUpdate, [this] { frame(); });
    overlay.gameObject().setActive(false);
}

TutorialDriver::~TutorialDriver() {
    engine_.removeHook(hook_);
    TutorialSystem::screenSource = nullptr;
    TutorialSystem::cameraCellSource = nullptr;
    if (TutorialOverlay* o = overlay_.get()) {
        o->onClick = nullptr;
        o->lateUpdateAction = nullptr;
        o->gameObject().setActive(false);
        if (SpriteRenderer* a = o->ArrowMap.get()) a->gameObject().setActive(false);
    }
}

double TutorialDriver::now() const {
    return engine_.time().unscaledTime();
}

void TutorialDriver::frame() {
    TutorialOverlay* overlay = overlay_.get();
    if (!overlay) return;
    tutorial_->update();
    const TutorialRow* row = tutorial_->current();
    if (!row) {
        if (overlay->gameObject().activeSelf()) overlay->gameObject().setActive(false);
        if (SpriteRenderer* a = overlay->ArrowMap.get()) a->gameObject().setActive(false);
        shownRow_ = nullptr;
        dialogWasShown_ = false;
        return;
    }
    if (!shownRow_) {
        // A thread that starts over the build panel places its buildings on the cells its rows
        // name: the plot the panel was opened for would be paid for as well, and under the
        // overlay it could not be unmarked.
        const HudHooks& hooks = HudHooks::current();
        FSMState* build = hooks.buildPanel ? hooks.buildPanel() : nullptr;
        if (build && States::exists() && static_cast<FSMState*>(States::Current()) == build &&
            hooks.initBuildPanel)
            hooks.initBuildPanel();
    }
    if (!overlay->gameObject().activeSelf()) overlay->gameObject().setActive(true);
    if (row->data != shownRow_) showRow();
    if (row->target.kind == TutorialTarget::Kind::Cell && cameraMoveAt_ >= 0 && now() >= cameraMoveAt_) {
        cameraMoveAt_ = -1;
        cameraArriveAt_ = now() + kCameraSeconds;
        if (camera_) camera_->focusAt(row->target.focus, static_cast<float>(kCameraSeconds));
    }
    if (!revealed_) {
        if (!rowReady()) return;
        revealRow();
    }
    if (row->target.kind == TutorialTarget::Kind::Object) placeObjectTarget();
    if (row->target.kind == TutorialTarget::Kind::Cell) placeCellTarget();
    placeDialog();
}

void TutorialDriver::showRow() {
    TutorialOverlay& o = *overlay_;
    const TutorialRow& row = *tutorial_->current();
    shownRow_ = row.data;
    target_ = {};
    arrowHole_ = {};
    revealed_ = false;
    dialogPlaced_ = false;
    shownAt_ = now();
    cameraMoveAt_ = -1;
    cameraArriveAt_ = -1;
    // Nothing of the row shows until it is ready (see rowReady); the darkening stays up.
    if (HoleOverlay* fade = o.FadeImage.get()) fade->setHole(kOffScreen, 0);
    show(o.Arrow, false);
    if (SpriteRenderer* a = o.ArrowMap.get()) a->gameObject().setActive(false);
    show(o.ButtonNext, false);
    if (RectTransform* d = o.Dialog.get()) d->gameObject().setActive(false);
    if (row.target.kind == TutorialTarget::Kind::Cell && row.target.moveCamera && camera_) {
        cameraMoveAt_ = now() + kCameraDelay;
        cameraArriveAt_ = cameraMoveAt_ + kCameraSeconds;
        // Hidden while the camera moves: it comes back in its place, not sliding there.
        dialogWasShown_ = false;
    }
}

bool TutorialDriver::rowReady() const {
    const TutorialRow& row = *tutorial_->current();
    if (row.target.kind != TutorialTarget::Kind::Cell) return true;
    // The camera first: the cell is asked for where it ends up.
    if (cameraMoveAt_ >= 0 || now() < cameraArriveAt_) return false;
    // A weed on the cell is asked for once it is drawn; a view that never comes does not hold
    // the thread (and the game under the overlay) for good.
    bool weed = false;
    for (ecs::Entity* raw : logic_.getGameContext().GetGroup(GameMatcher::Weed())) {
        auto* e = static_cast<GameEntity*>(raw);
        weed = weed || (!e->isRemoved() && e->hasPosition() && e->position().value == row.target.cell);
    }
    if (!weed || weedShownAt(row.target.cell)) return true;
    if (now() < std::max(cameraArriveAt_, shownAt_) + kWeedWaitSeconds) return false;
    Log::warning("tutorial: the weed on its cell is not drawn");
    return true;
}

bool TutorialDriver::weedShownAt(Point cell) const {
    const Vec3 at = CellPositionUtils::Point2Vector(cell);
    std::vector<GameObject*> open(engine_.scene().roots().begin(), engine_.scene().roots().end());
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy() || o->destroying()) continue;
        if (o->getComponent<presentation::WeedView>()) {
            const Vec3 p = o->position();
            if (std::fabs(p.x - at.x) < 0.01f && std::fabs(p.y - at.y) < 0.01f) return true;
            continue;
        }
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    return false;
}

void TutorialOverlay::showContent(const std::string& text, const std::string& image, bool next) {
    show(ButtonNext, next);
    if (UiText* t = TextDescription.get()) {
        t->gameObject().setActive(!text.empty());
        t->setText(Utils::prepare4TmpSprite(text));
    }
    if (vh::Image* img = ImageTutorial.get()) {
        img->gameObject().setActive(!image.empty());
        if (!image.empty()) img->setSprite(std::string(art::kTutorialPictures) + image, 280, 280);
    }
    float height = kDialogHeight;
    if (UiText* t = TextDescription.get()) {
        const TextBox& box = image.empty() ? kTextAlone : kTextBesidePicture;
        hud_builder::placeCentre(t->rectTransform(), {0.0f, 0.5f}, box.size, box.centre);
        if (image.empty()) {
            // Text alone takes the height its lines need, so a short tip leaves no empty box over
            // the map; the text starts under the top rim and Next stays below it.
            const float lines = text.empty() ? 0.0f : std::min(t->textSize().y, box.size.y) + kTextSlack;
            const float below = next ? kTextRoomOverNext : kTextPadding;
            height = std::clamp(kTextPadding + lines + below, kDialogMinHeight, kDialogHeight);
            // The longest texts fill the full dialog: they start closer to its rim.
            const float over = std::clamp(height - below - lines, kTextLeastPadding, kTextPadding);
            hud_builder::placeCentre(t->rectTransform(), {0.0f, 0.5f}, {box.size.x, lines},
                                     {box.centre.x, height / 2 - over - lines / 2});
        }
    }
    if (RectTransform* d = Dialog.get()) d->setSizeDelta({d->sizeDelta().x, height});
}

void TutorialDriver::revealRow() {
    TutorialOverlay& o = *overlay_;
    const TutorialRow& row = *tutorial_->current();
    revealed_ = true;
    o.showContent(row.text, row.image, row.nextButton);
    if (RectTransform* d = o.Dialog.get()) {
        d->gameObject().setActive(row.dialogShown);
        const float H = d->parentRect() ? d->parentRect()->size().y : 0;
        const float h = d->size().y;
        o.PositionDown = h / 2 - H / 2;
        o.PositionMid = 0;
        o.PositionUp = H / 2 - h / 2;
    }
}

void TutorialDriver::placeDialog() {
    TutorialOverlay& o = *overlay_;
    const TutorialRow& row = *tutorial_->current();
    RectTransform* d = o.Dialog.get();
    if (!d || !row.dialogShown) {
        dialogWasShown_ = false;
        return;
    }
    const RectTransform* parent = d->parentRect();
    if (!parent) return;
    // What the row points at: the hole and the arrow over it, in the overlay's canvas.
    std::vector<UiRect> keep;
    if (const HoleOverlay* fade = o.FadeImage.get(); fade && fade->hasHole()) {
        const UiRect h = fade->holeBounds();
        keep.push_back(around({h.x - kDialogMargin, h.y - kDialogMargin},
                              {h.max().x + kDialogMargin, h.max().y + kDialogMargin}));
    }
    if (const vh::Image* arrow = o.Arrow.get(); arrow && arrow->gameObject().activeInHierarchy()) {
        // From where it was put this frame (its rectangle follows at the next layout pass), turned
        // as it is.
        const Vec3 p = arrow->gameObject().position();
        Vec2 half = rectOf(arrow->gameObject()).size() * 0.5f;
        if (std::fabs(std::fabs(arrow->gameObject().rotation()) - 90) < 1) half = {half.y, half.x};
        keep.push_back(around({p.x - half.x - kDialogMargin, p.y - half.y - kDialogMargin},
                              {p.x + half.x + kDialogMargin, p.y + half.y + kDialogMargin}));
    }
    const SpriteRenderer* mapArrow = o.ArrowMap.get();
    const Canvas* canvas = o.gameObject().getComponent<Canvas>();
    const vh::Camera* map = camera_ && camera_->camera ? camera_->camera : nullptr;
    if (mapArrow && mapArrow->gameObject().activeInHierarchy() && canvas && map) {
        const Vec3 p = mapArrow->gameObject().position();
        const Vec3 lo = map->worldToScreen({p.x - 0.45f, p.y, p.z});
        const Vec3 hi = map->worldToScreen({p.x + 0.45f, p.y + 1.05f, p.z});
        keep.push_back(around(canvas->screenToWorld({lo.x, lo.y}), canvas->screenToWorld({hi.x, hi.y})));
    }
    const UiRect area = parent->worldBounds();
    const Vec2 centre = area.center();
    const Vec2 size = d->size();
    const float lowest = o.PositionDown;
    const float highest = o.PositionUp;
    const auto covered = [&](float x, float y) {
        const UiRect box{centre.x + x - size.x / 2, centre.y + y - size.y / 2, size.x, size.y};
        float sum = 0;
        for (const UiRect& k : keep) sum += overlap(box, k);
        return sum;
    };
    const float preferred = row.dialogPosition == "down"  ? o.PositionDown
                            : row.dialogPosition == "mid" ? o.PositionMid
                                                          : o.PositionUp;
    // The row's own place when it is clear; else the nearest clear one of the three places and
    // the places just above and just below each thing pointed at; else the least covering. A
    // window wider than the dialog (a landscape one) also has the places at its two sides.
    std::vector<float> places{preferred, o.PositionUp, o.PositionMid, o.PositionDown};
    for (const UiRect& k : keep) {
        places.push_back(std::clamp(k.max().y - centre.y + size.y / 2, lowest, highest));
        places.push_back(std::clamp(k.y - centre.y - size.y / 2, lowest, highest));
    }
    std::vector<float> sides{0};
    if (const float room = (area.width - size.x) / 2 - kDialogMargin; room > size.x / 4) {
        sides.push_back(-room);
        sides.push_back(room);
    }
    float x = 0;
    float y = preferred;
    float best = covered(x, preferred);
    for (const float sx : sides) {
        for (const float p : places) {
            const float c = covered(sx, p);
            const bool nearer =
                std::fabs(sx) < std::fabs(x) ||
                (std::fabs(sx) <= std::fabs(x) && std::fabs(p - preferred) < std::fabs(y - preferred));
            if (c < best - 1e-3f || (c <= best + 1e-3f && nearer)) {
                best = c;
                x = sx;
                y = p;
            }
        }
    }
    if (dialogPlaced_ && std::fabs(y - dialogY_) < 1 && std::fabs(x - dialogX_) < 1) return;
    Tweens* t = tweens();
    if (!dialogWasShown_ || !t) {
        if (t) t->killTarget(d);
        d->setAnchoredPosition({x, y});
    } else {
        t->anchoredTo(d, {x, y}, TutorialOverlay::kDialogMoveSeconds);
    }
    dialogX_ = x;
    dialogY_ = y;
    dialogPlaced_ = true;
    dialogWasShown_ = true;
}

void TutorialDriver::placeObjectTarget() {
    TutorialOverlay& o = *overlay_;
    const TutorialRow& row = *tutorial_->current();
    GameObject* target = target_.get();
    if (!target || !target->activeInHierarchy()) {
        // Searched frame by frame until its window is up.
        target = findWidget(engine_.scene(), row.target.path);
        if (!target || !target->activeInHierarchy()) {
            target_ = {};
            if (HoleOverlay* fade = o.FadeImage.get()) fade->setHole(kOffScreen, 0);
            show(o.Arrow, false);
            return;
        }
        target_ = target;
        for (GameObject* p = target->parent(); p; p = p->parent()) {
            if (ScrollView* scroll = p->getComponent<ScrollView>()) {
                scroll->snapTo(*target);
                break;
            }
        }
    }
    const RectTransform& area = *tapArea(*target);
    const UiRect r = area.worldBounds();
    const Canvas* from = target->getComponentInParent<Canvas>();
    const Canvas* to = o.gameObject().getComponent<Canvas>();
    if (!from || !to) return;
    // Widget and overlay may sit on canvases of different cameras: through the screen.
    const auto toOverlay = [from, to](Vec2 p) { return to->screenToWorld(from->worldToScreen(p)); };
    const UiRect box = around(toOverlay(r.min()), toOverlay(r.max()));
    // A hole that hugs the target, as wide as it is, its rounded corners outside the target's
    // (the row's radius scales the target's size).
    const Vec2 size{box.width * row.holeRadius, box.height * row.holeRadius};
    HoleOverlay* fade = o.FadeImage.get();
    if (fade)
        fade->setHoleAround(UiRect{box.center().x - size.x / 2, box.center().y - size.y / 2, size.x, size.y},
                            kHoleMargin);
    if (vh::Image* arrow = o.Arrow.get()) {
        arrow->gameObject().setActive(true);
        const RectTransform* parent = rectOf(arrow->gameObject()).parentRect();
        const UiRect hole = fade ? fade->holeBounds() : box;
        placeArrow(arrow->gameObject(), hole, parent ? parent->worldBounds() : hole);
    }
}

void TutorialDriver::placeArrow(GameObject& arrow, const UiRect& hole, const UiRect& area) {
    // The arrow's tip at the hole's edge, the arrow outside it: above the hole pointing down,
    // below it pointing up, or beside it, whichever fits on the screen and covers the least of
    // the texts and buttons there (in that order among equals); kept on the screen along the edge.
    const Vec2 size = rectOf(arrow).size();
    const Vec2 c = hole.center();
    const auto along = [](float v, float lo, float hi, float extent) {
        return std::clamp(v, lo + extent / 2, std::max(lo + extent / 2, hi - extent / 2));
    };
    struct Place {
        Vec2 at;
        float degrees;
        bool fits;
    };
    const Place places[] = {
        {{along(c.x, area.x, area.max().x, size.x), hole.max().y + size.y / 2},
         0,
         hole.max().y + size.y <= area.max().y},
        {{along(c.x, area.x, area.max().x, size.x), hole.y - size.y / 2}, 180, hole.y - size.y >= area.y},
        {{hole.x - size.y / 2, along(c.y, area.y, area.max().y, size.x)}, 90, hole.x - size.y >= area.x},
        {{hole.max().x + size.y / 2, along(c.y, area.y, area.max().y, size.x)},
         -90,
         hole.max().x + size.y <= area.max().x},
    };
    constexpr int kPlaces = 4;
    const bool moved = std::fabs(hole.x - arrowHole_.x) > 1 || std::fabs(hole.y - arrowHole_.y) > 1 ||
                       std::fabs(hole.width - arrowHole_.width) > 1 ||
                       std::fabs(hole.height - arrowHole_.height) > 1;
    if (moved || !places[arrowPlace_].fits) {
        arrowHole_ = hole;
        const Canvas* canvas = arrow.getComponentInParent<Canvas>();
        const std::vector<UiRect> covered = canvas ? textsAndButtons(*canvas) : std::vector<UiRect>{};
        const auto cost = [&](const Place& p) {
            const bool side = p.degrees == 90 || p.degrees == -90;
            const Vec2 half = side ? Vec2{size.y / 2, size.x / 2} : size * 0.5f;
            const UiRect box{p.at.x - half.x, p.at.y - half.y, 2 * half.x, 2 * half.y};
            float sum = 0;
            for (const UiRect& r : covered) sum += overlap(box, r);
            return sum;
        };
        int chosen = -1;
        float best = 0;
        for (int i = 0; i < kPlaces; ++i) {
            if (!places[i].fits) continue;
            const float c = cost(places[i]);
            if (chosen < 0 || c < best - 1) {
                chosen = i;
                best = c;
            }
        }
        arrowPlace_ = std::max(chosen, 0);
    }
    const Place& p = places[arrowPlace_];
    arrow.setPosition({p.at.x, p.at.y, 0});
    arrow.setRotation(p.degrees);
}

// The texts and the buttons the interface shows under the overlay, in the overlay's canvas.
std::vector<UiRect> TutorialDriver::textsAndButtons(const Canvas& overlay) const {
    std::vector<UiRect> found;
    std::vector<GameObject*> open(engine_.scene().roots().begin(), engine_.scene().roots().end());
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy() || o->destroying() || o == &overlay.gameObject()) continue;
        const UiText* t = o->getComponent<UiText>();
        if ((t && !t->text().empty()) || o->getComponent<Button>() || o->getComponent<SimpleButton2>()) {
            if (const Canvas* from = o->getComponentInParent<Canvas>();
                from && o->getComponent<RectTransform>()) {
                const UiRect r = rectOf(*o).worldBounds();
                found.push_back(around(overlay.screenToWorld(from->worldToScreen(r.min())),
                                       overlay.screenToWorld(from->worldToScreen(r.max()))));
            }
        }
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    return found;
}

void TutorialDriver::placeCellTarget() {
    TutorialOverlay& o = *overlay_;
    const TutorialRow& row = *tutorial_->current();
    const Vec3 world = CellPositionUtils::Point2Vector(row.target.cell);
    if (SpriteRenderer* a = o.ArrowMap.get()) {
        a->gameObject().setActive(true);
        a->gameObject().setPosition({world.x, world.y + 0.5f, world.z});
    }
    const Canvas* to = o.gameObject().getComponent<Canvas>();
    HoleOverlay* fade = o.FadeImage.get();
    if (!to || !fade) return;
    const vh::Camera* map = camera_ && camera_->camera ? camera_->camera : nullptr;
    if (!map) {
        fade->setHole(kOffScreen, 0);
        return;
    }
    const Vec3 c = map->worldToScreen(world);
    const Vec3 edge =
        map->worldToScreen({world.x + CellPositionUtils::CELL_WIDTH_UNITS * 0.75f, world.y, world.z});
    const Vec2 centre = to->screenToWorld({c.x, c.y});
    const Vec2 side = to->screenToWorld({edge.x, edge.y});
    fade->setHole(centre, std::fabs(side.x - centre.x) * row.holeRadius);
}

void TutorialDriver::click(const UiPointerEventData& data) {
    const TutorialRow* row = tutorial_->current();
    TutorialOverlay* o = overlay_.get();
    if (!row || !o || !revealed_) return;
    HoleOverlay* fade = o->FadeImage.get();
    if (!fade || !fade->inHole(data.canvasPosition)) return;
    const double t = now();
    if (row->target.kind == TutorialTarget::Kind::Object) {
        GameObject* target = target_.get();
        // Only a tap the target itself would take: on it, and while it can act (a research or an
        // upgrade the player cannot pay yet does not move the thread on).
        if (!target) return;
        GameObject* receiver = tapReceiver(*target);
        const Canvas* canvas = target->getComponentInParent<Canvas>();
        const UiRect r = tapArea(*target)->worldBounds();
        if (!receiver || !canvas ||
            !around(canvas->worldToScreen(r.min()), canvas->worldToScreen(r.max())).contains(data.position))
            return;
        if (!tutorial_->tapTarget(t)) return;
        events_.tap(receiver);
        return;
    }
    if (row->target.kind == TutorialTarget::Kind::Cell) {
        if (!camera_) return;
        const Point cell = camera_->cellAt(data.position);
        if (tutorial_->tapCell(cell, t)) camera_->onCellClick(cell);
    }
}

}  // namespace vh
