#include "screens/base_window.h"

#include <algorithm>
#include <vector>

#include "presentation/art_names.h"
#include "presentation/sound_port.h"
#include "presentation/style.h"
#include "presentation/view_services.h"
#include "screens/hud_bars.h"
#include "screens/layout_helpers.h"
#include "screens/states.h"
#include "screens/ui_names.h"
#include "ui/canvas.h"

namespace vh {

void BaseWindow::init(FSMState*, const std::function<void()>& fn) {
    if (initialized) return;
    initialized = true;
    if (fn) fn();
    BaseDialog* d = dialog.get();
    Button* close = d ? d->ButtonClose.get() : nullptr;
    if (!close || !closePopsScreen) return;
    close->addListener([] {
        if (presentation::ViewServices* s = presentation::ViewServices::current())
            s->sound().play2d(kCloseSound);
        States::Pop();
    });
}

void BaseWindow::notClosable() {
    if (BaseDialog* d = dialog.get()) {
        if (Button* close = d->ButtonClose.get()) close->gameObject().setActive(false);
    }
}

void WindowFit::applyLayout() {
    RectTransform& r = rectOf(gameObject());
    const RectTransform* parent = r.parentRect();
    const Canvas* canvas = gameObject().getComponentInParent<Canvas>();
    while (canvas && !canvas->isTop()) canvas = canvas->parentCanvas();
    if (!parent || !canvas) return;
    if (mode_ == Mode::Point) {
        // Placed by its window: only its size for the shape and its scale are the fit's.
        const int wide = canvas->size().x > canvas->size().y ? 1 : 0;
        if (wide != landscape_) {
            if (!built_)
                built_ =
                    Placement{r.anchorMin(), r.anchorMax(), r.pivot(), r.anchoredPosition(), r.sizeDelta()};
            landscape_ = wide;
            const Vec2 size = wide && landscapeSize_.y > 0 ? landscapeSize_ : built_->size;
            // The pivot stays as far under the panel's foot as it was built (a pointer's tip).
            const float under = -built_->pivot.y * built_->size.y;
            r.setSizeDelta(size);
            r.setPivot({built_->pivot.x, -under / size.y});
            if (onShapeChanged) onShapeChanged(wide == 1);
        }
        float scale = 1;
        const float above = r.sizeDelta().y * (1 - r.pivot().y);
        const float room = parent->height() - top_ - bottom_;
        if (wide && above > room && room > 0) scale = room / above;
        if (gameObject().localScale().x != scale) gameObject().setLocalScale({scale, scale, 1});
        return;
    }
    if (!built_)
        built_ = Placement{r.anchorMin(), r.anchorMax(), r.pivot(), r.anchoredPosition(), r.sizeDelta()};
    const Placement& b = *built_;
    auto restore = [&] {
        r.setAnchors(b.anchorMin, b.anchorMax);
        r.setPivot(b.pivot);
        r.setSizeDelta(b.size);
        r.setAnchoredPosition(b.position);
        gameObject().setLocalScale({1, 1, 1});
        hung_ = false;
    };
    const Vec2 canvasSize = canvas->size();
    const int wide = canvasSize.x > canvasSize.y ? 1 : 0;
    const bool changed = wide != landscape_;
    if (changed) {
        // Back to the portrait placement first, so a window that lays itself out anew starts there.
        if (landscape_ == 1) restore();
        landscape_ = wide;
        if (onShapeChanged) onShapeChanged(wide == 1);
    }
    if (!wide) return;  // as built (and as the window itself moves it)
    // A scaled panel keeps the size its window gives it (some grow with their content).
    const Vec2 size = landscapeSize_.y > 0 ? landscapeSize_ : mode_ == Mode::Scale ? r.sizeDelta() : b.size;
    const float height = parent->height();
    if ((height - size.y) / 2 >= bottom_) {
        // Room in the middle: where it was built to sit.
        if (hung_) restore();
        if (landscapeSize_.y > 0) r.setSizeDelta(size);
        return;
    }
    const float room = std::max(1.0f, height - top_ - bottom_);
    float scale = 1;
    Vec2 placed = size;
    if (size.y > room) {
        if (mode_ == Mode::Shrink) {
            placed.y = room;
        } else {
            scale = room / size.y;
        }
    }
    // Clear of the right panel's column at the window's side.
    const float width = parent->width() - 2 * kSideClearance;
    if (size.x * scale > width && width > 0) scale = width / size.x;
    r.setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    r.setPivot({0.5f, 1.0f});
    r.setAnchoredPosition({0, -top_});
    r.setSizeDelta(placed);
    gameObject().setLocalScale({scale, scale, 1});
    hung_ = true;
}

void PopupPointer::applyLayout() {
    GameObject* panel = gameObject().parent();
    auto* image = gameObject().getComponent<vh::Image>();
    if (!panel || !image) return;
    float reach = window_builder::kPointerReach;
    const SharedBottomUI* bar = SharedBottomUI::instance();
    if (bar && bar->gameObject().activeInHierarchy()) {
        // In the interface's world units (y up): the top edge of the bar's band (at the foot of
        // its screen-wide canvas, above the safe area's inset), the panel's foot and the pointer's
        // tip, the panel's pivot.
        GameObject* band = bar->gameObject().findDeep("Content");
        if (!band) return;
        const UiRect bandBounds = rectOf(*band).worldBounds();
        const float barTop = bandBounds.y + bandBounds.height;
        const float foot = rectOf(*panel).worldBounds().y;
        const float tip = panel->position().y;
        if (foot > tip && barTop > tip)
            reach = window_builder::kPointerReach * std::clamp((foot - barTop) / (foot - tip), 0.0f, 1.0f);
    }
    const bool shown = reach >= kMinReach;
    if (image->enabled() != shown) image->setEnabled(shown);
    if (reach == reach_) return;
    reach_ = reach;
    // Its top stays under the panel's rim; its tip rises with the bar.
    RectTransform& r = rectOf(gameObject());
    r.setSizeDelta({kSize.x, kSize.y - (window_builder::kPointerReach - reach)});
    r.setAnchoredY(-reach);
}

namespace window_builder {

namespace {
constexpr Color kDim{0, 0, 0, 140};
constexpr float kPanelRim = 40;
// The title band behind a dialog's title, inside the panel's rim.
constexpr float kTitleBandInset = 12;
constexpr float kTitleBandHeight = 178;
// Between a carousel beside the content and the panel's side.
constexpr float kStoreSideMargin = 30;
// The bottom bar's height and a margin above it.
constexpr float kBottomBarClearance = SharedBottomUI::kHeight + 16;

// A panel this tall, centred, would leave its foot under the bottom bar.
bool hangsFromSafeTop(float height) {
    return (Canvas::kReferenceHeight - height) / 2 < kBottomBarClearance;
}
}  // namespace

UiText* label(Engine& engine, GameObject* parent, std::string_view name, std::string_view text,
              float fontSize, Vec2 anchor, Vec2 size) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    rectOf(*o).place(anchor, size);
    auto* t = o->addComponent<UiText>(engine.text(), std::string(text));
    t->setFontSize(fontSize);
    t->setAlignment(TextAlign::Center, VerticalAlign::Middle);
    t->setRaycastTarget(false);
    return t;
}

SimpleButton2* button(Engine& engine, GameObject* parent, std::string_view name,
                      presentation::ButtonColorType color, std::string_view caption, Vec2 anchor, Vec2 size) {
    Scene& scene = engine.scene();
    // One build scope: the button's set-up sees its image and label.
    scene.beginBuild();
    GameObject* o = scene.create(std::string(name), parent);
    rectOf(*o).place(anchor, size);
    // The art is drawn at the buttons' size; stretched whole it keeps its bevel without seams.
    auto* img = o->addComponent<Image>(engine.sprites());
    auto* b = o->addComponent<SimpleButton2>(color);
    b->Image = img;
    if (!caption.empty()) {
        UiText* text = label(engine, o, "Text", caption, size.y * 0.34f, {0.5f, 0.5f}, {size.x - 24, size.y});
        // One line: a caption too long for its button overflows its box (and the layout checks
        // say so) rather than breaking onto a second line across the face's highlight and rim.
        text->setWrap(false);
        b->Text.push_back(text);
    }
    scene.endBuild();
    return b;
}

DialogParts dialog(Engine& engine, GameObject* parent, std::string_view name, Vec2 panelSize) {
    Scene& scene = engine.scene();
    DialogParts parts;
    parts.window = scene.create(std::string(name), parent);
    rectOf(*parts.window).stretch();

    GameObject* dim = scene.create("Dim", parts.window);
    rectOf(*dim).stretch();
    dim->addComponent<Image>(engine.sprites())->setColor(kDim);

    parts.panel = scene.create("Panel", parts.window);
    rectOf(*parts.panel).place({0.5f, 0.5f}, panelSize);
    // The bottom bar is drawn over every window (under a dialog that only its own buttons close it
    // takes no taps): a tall panel rises as high as the safe area lets it, so the buttons along its
    // foot stay clear of the bar wherever the insets leave the room.
    if (hangsFromSafeTop(panelSize.y)) keepInSafeArea(engine, parts);
    auto* back = parts.panel->addComponent<Image>(engine.sprites());
    back->setSprite(art::sprite("Sprites/ui/panel"), 96, 96);
    back->setType(ImageType::Sliced);
    back->setBorders({kPanelRim, kPanelRim, kPanelRim, kPanelRim});

    auto* d = parts.panel->addComponent<BaseDialog>();
    d->BackgroundImage = back;
    // The band across the panel's top that every window's title and close button sit on.
    GameObject* band = scene.create("TitleBand", parts.panel);
    // Across the panel's width, whichever width the window's shape gives it.
    RectTransform& bandRect = rectOf(*band);
    bandRect.setAnchors({0, 1}, {1, 1});
    bandRect.setPivot({0.5f, 1.0f});
    bandRect.setSizeDelta({-2 * kTitleBandInset, kTitleBandHeight});
    bandRect.setAnchoredPosition({0, -kTitleBandInset});
    auto* bandImage = band->addComponent<Image>(engine.sprites());
    bandImage->setSprite(art::sprite("Sprites/ui/title_band"), 96, 64);
    bandImage->setType(ImageType::Sliced);
    bandImage->setBorders({24, 24, 24, 24});
    bandImage->setRaycastTarget(false);
    UiText* title = label(engine, parts.panel, "Title", "", 60, {0.5f, 1.0f}, {panelSize.x - 260, 120});
    RectTransform& titleRect = rectOf(title->gameObject());
    titleRect.setAnchors({0, 1}, {1, 1});
    titleRect.setSizeDelta({-260, 120});
    titleRect.setAnchoredPosition({0, -80});
    title->setColor(presentation::style::kTextOnPanel);
    d->TextTitle = title;

    // A plain button on a neutral plate (green means "buy"): the close sound is the window's,
    // not the click of the game's buttons.
    GameObject* close = scene.create(std::string(ui_names::kButtonClose), parts.panel);
    rectOf(*close).place({1.0f, 1.0f}, {112, 112}, {-36, -36});
    close->addComponent<Image>(engine.sprites())->setSprite(art::sprite("Sprites/ui/button"), 96, 96);
    label(engine, close, "Text", "X", 56, {0.5f, 0.5f}, {112, 112})
        ->setColor(presentation::style::kTextOnButton);
    d->ButtonClose = close->addComponent<Button>();
    parts.dialog = d;
    parts.fit = parts.panel->addComponent<WindowFit>();
    return parts;
}

void keepInSafeArea(Engine& engine, const DialogParts& parts) {
    GameObject* area = engine.scene().create("SafeArea", parts.window);
    rectOf(*area).stretch();
    // A panel this tall covers the top bar but for its corners: a band of the panel's frame
    // colour covers the rest of it, so no counter pokes out beside the panel's top.
    GameObject* cover = engine.scene().create("TopCover", area);
    RectTransform& coverRect = rectOf(*cover);
    coverRect.setAnchors({0, 1}, {1, 1});
    coverRect.setPivot({0.5f, 1});
    coverRect.setSizeDelta({0, SharedTopUI::kHeight});
    coverRect.setAnchoredPosition({0, 0});
    auto* coverImage = cover->addComponent<Image>(engine.sprites());
    coverImage->setColor(presentation::style::kPanelShadow);
    coverImage->setRaycastTarget(false);
    parts.panel->setParent(area, false);
    // Just below the safe area's top: as high as it may go, so that its foot clears the bottom
    // bar wherever the insets leave the room.
    RectTransform& panel = rectOf(*parts.panel);
    panel.place({0.5f, 1.0f}, panel.sizeDelta(), {0, -kSafeTopMargin});
    area->addComponent<SafeZoneAnchor3>(SafeZoneAnchor3::Sides{.center = true});
}

void setPanelHeight(GameObject& panel, float height, bool hang) {
    RectTransform& r = rectOf(panel);
    const Vec2 size{r.sizeDelta().x, height};
    GameObject* area = panel.parent();
    GameObject* cover = area != nullptr && area->name() == "SafeArea" ? area->findDeep("TopCover") : nullptr;
    if (cover == nullptr) {
        r.setSizeDelta(size);
        return;
    }
    const bool tall = hang || hangsFromSafeTop(height);
    if (tall) {
        r.place({0.5f, 1.0f}, size, {0, -kSafeTopMargin});
    } else {
        r.place({0.5f, 0.5f}, size);
    }
    if (cover->activeSelf() != tall) cover->setActive(tall);
}

DialogParts popup(Engine& engine, GameObject* parent, std::string_view name, Vec2 panelSize) {
    DialogParts parts = dialog(engine, parent, name, panelSize);
    if (GameObject* dim = parts.window->findDeep("Dim")) {
        if (auto* img = dim->getComponent<vh::Image>()) img->setRaycastTarget(false);
    }
    if (vh::Image* back = parts.dialog->BackgroundImage.get()) {
        back->setSprite(art::sprite("Sprites/ui/popup_panel"), 96, 96);
        // A rim that stays whole pixels at two thirds and four thirds of the layout's size.
        back->setBorders({30, 30, 30, 30});
    }
    return parts;
}

DialogParts pointedPopup(Engine& engine, GameObject* parent, std::string_view name, Vec2 panelSize) {
    DialogParts parts = popup(engine, parent, name, panelSize);
    // Drawn before the panel, so the panel's rim covers the pointer's root.
    GameObject* pointer = engine.scene().create("Pointer", parts.panel);
    pointer->setSiblingIndex(0);
    rectOf(*pointer).place({0.5f, 0.0f}, PopupPointer::kSize, {0, -kPointerReach});
    pointer->addComponent<Image>(engine.sprites())
        ->setSprite(art::sprite("Sprites/ui/popup_pointer"), 120, 80);
    pointer->addComponent<PopupPointer>();
    rectOf(*parts.panel).setPivot({0.5f, -kPointerReach / panelSize.y});
    // Placed at the cell it points at, in every shape of window; in a landscape one scaled to stand
    // between the counters and the bottom bar, where the map is moved to show it whole.
    parts.fit->setMode(WindowFit::Mode::Point);
    parts.fit->setRoom(WindowFit::kCountersClearance, WindowFit::kBarClearance);
    return parts;
}

void carouselBesideInLandscape(const DialogParts& parts, RectTransform& carousel) {
    const Vec2 built = rectOf(*parts.panel).sizeDelta();
    const Vec2 store = carousel.sizeDelta();
    const float titleFoot = kTitleBandInset + kTitleBandHeight;
    // As tall as the title and the carousel where it stands over the panel's foot.
    const float storeTop = carousel.anchoredPosition().y + store.y * (1 - carousel.pivot().y);
    const Vec2 size{built.x + store.x, titleFoot + storeTop};
    parts.fit->setLandscapeSize(size);
    // The rest of the content, hung from the panel's top: to the left, and down to the middle of
    // the room under the title.
    std::vector<Handle<RectTransform>> content;
    float lowest = 0;
    for (GameObject* o : parts.panel->children()) {
        const std::string& name = o->name();
        if (o == &carousel.gameObject() || name == "Pointer" || name == "TitleBand" || name == "Title" ||
            name == ui_names::kButtonClose)
            continue;
        RectTransform& r = rectOf(*o);
        if (r.anchorMin().y != 1 || r.anchorMax().y != 1) continue;
        lowest = std::min(lowest, r.anchoredPosition().y - r.sizeDelta().y * r.pivot().y);
        content.emplace_back(&r);
    }
    const float foot = -(size.y - kSafeTopMargin);
    const Vec2 contentShift{-store.x / 2, std::min(0.0f, (foot - lowest) / 2)};
    const Vec2 storeShift{built.x / 2 - kStoreSideMargin, 0};
    Handle<RectTransform> storeRect(&carousel);
    parts.fit->onShapeChanged = [content, storeRect, contentShift, storeShift,
                                 shifted = false](bool landscape) mutable {
        if (landscape == shifted) return;
        shifted = landscape;
        const float sign = landscape ? 1.0f : -1.0f;
        for (const Handle<RectTransform>& h : content) {
            if (RectTransform* r = h.get())
                r->setAnchoredPosition(r->anchoredPosition() +
                                       Vec2{sign * contentShift.x, sign * contentShift.y});
        }
        if (RectTransform* r = storeRect.get())
            r->setAnchoredPosition(r->anchoredPosition() + Vec2{sign * storeShift.x, sign * storeShift.y});
    };
}

}  // namespace window_builder

}  // namespace vh
