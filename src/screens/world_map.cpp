#include "screens/world_map.h"

#include <string>

#include "data/design_data.h"
#include "data/localization.h"
#include "ecs/scene_link.h"
#include "platform/log.h"
#include "platform/shell.h"
#include "presentation/art_names.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "screens/states.h"
#include "simulation/map_logic.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kInk{28, 32, 40, 255};
// A level's name under its site, on a plate of its own.
constexpr Vec2 kNamePlate{330, 64};
constexpr float kNameBelow = 78;
constexpr float kNameSize = 30;
// In a landscape window the panel is scaled to show every level: the plates and their names are
// larger, so the names read at the scale.
constexpr Vec2 kLandscapeNamePlate{480, 88};
constexpr float kLandscapeNameBelow = 88;
constexpr float kLandscapeNameSize = 40;

void shapeNamePlate(UiText& text, bool landscape) {
    const Vec2 plate = landscape ? kLandscapeNamePlate : kNamePlate;
    if (GameObject* p = text.gameObject().parent()) {
        RectTransform& r = rectOf(*p);
        r.setSizeDelta(plate);
        r.setAnchoredY(-(landscape ? kLandscapeNameBelow : kNameBelow));
    }
    rectOf(text.gameObject()).setSizeDelta({plate.x - 24, plate.y - 8});
    text.setFontSize(landscape ? kLandscapeNameSize : kNameSize);
}

void show(const Handle<vh::Image>& image, bool on) {
    if (vh::Image* i = image.get()) i->gameObject().setActive(on);
}

vh::Image* picture(Engine& engine, GameObject* parent, const char* name, const char* sprite, Vec2 size,
                   Vec2 position = {0, 0}) {
    GameObject* o = engine.scene().create(name, parent);
    rectOf(*o).place({0.5f, 0.5f}, size, position);
    auto* img = o->addComponent<vh::Image>(engine.sprites());
    img->setSprite(sprite, static_cast<int>(size.x), static_cast<int>(size.y));
    img->setRaycastTarget(false);
    return img;
}

// The spot of the level at index i on the picture, from its top left corner (y down), the first
// level at the foot. The picture's art (tools/world_art) puts its sites at the same places.
Vec2 worldSpot(size_t i) {
    static constexpr Vec2 kSpots[] = {{470, 1170}, {250, 700}, {640, 250}};
    constexpr size_t kCount = sizeof(kSpots) / sizeof(kSpots[0]);
    if (i < kCount) return kSpots[i];
    // A level the art has no site for yet continues the climb above the last one.
    const Vec2 last = kSpots[kCount - 1];
    return {last.x, last.y - static_cast<float>(i - kCount + 1) * 470};
}

}  // namespace

// --- point

void WorldPoint::update() {
    OtherEntity* level = levelEntity.get();
    if (!level) return;
    const bool available = level->isAvailable();
    show(LockedImage, !available);
    if (GameObject* u = Unlocked.get()) u->setActive(available);
    show(BlueBackImage, false);
    show(GreenBackImage, false);
    show(GreenGlowBackImage, false);
    show(CompletedImage, false);
    if (level->isCompleted()) {
        show(GreenBackImage, true);
        show(CompletedImage, true);
    } else {
        show(BlueBackImage, true);
    }
    if (available) {
        show(BlueBackImage, true);
        show(LockedImage, false);
    }
    if (level->isCurrentMapLevel()) show(GreenBackImage, true);
}

// --- state

void WorldState::bindPoints() {
    WorldWindow* w = liveUI() ? ui->window.get() : nullptr;
    MapLogic* logic = Logic();
    if (!w || !logic) return;
    OtherContext& other = logic->getOtherContext();
    for (const Handle<WorldPoint>& handle : w->Points) {
        WorldPoint* point = handle.get();
        if (!point) continue;
        const std::string& name = point->gameObject().name();
        OtherEntity* found = nullptr;
        for (ecs::Entity* e : other.GetGroup(OtherMatcher::MapLevel())) {
            auto* level = static_cast<OtherEntity*>(e);
            if (level->mapLevel().data && level->mapLevel().data->id == name) {
                found = level;
                break;
            }
        }
        if (!found) {
            Log::warning("not found " + name);
            continue;
        }
        point->init(*found);
        ecs::SceneLinks::shared().Link(&point->gameObject(), *found);
        if (found->hasViewLink()) {
            found->ReplaceViewLink(&point->gameObject());
        } else {
            found->AddViewLink(&point->gameObject());
        }
        if (found->isCurrentMapLevel()) {
            if (RectTransform* marker = w->YouAreHereRect.get()) {
                const Vec2 at = rectOf(point->gameObject()).anchoredPosition();
                marker->setAnchoredPosition({at.x, at.y + 160});
            }
        }
    }
}

void WorldState::xOnEntered() {
    WorldWindow* w = liveUI() ? ui->window.get() : nullptr;
    if (!w) return;
    if (BaseDialog* d = w->dialog.get())
        if (UiText* title = d->TextTitle.get()) title->setText(Localization::Localize("world.title"));
    initialize([this, w] {
        if (ScrollView* scroll = w->ScrollRect.get())
            scroll->addValueChangedListener([](Vec2) { Shell::activateHighFps(); });
        w->init(this, {});
        // The dialog's own close pops one screen and this one goes back to the map: both would
        // run, and the second pop would find the map at the root. Only the way back stays.
        if (BaseDialog* d = w->dialog.get())
            if (vh::Button* close = d->ButtonClose.get()) {
                close->removeAllListeners();
                close->addListener([] {
                    if (presentation::ViewServices* s = presentation::ViewServices::current())
                        s->sound().play2d(BaseWindow::kCloseSound);
                    States::PopToMapState();
                });
            }
        bindPoints();
    });
    // The names in the language of the moment.
    for (size_t i = 0; i < w->Points.size(); ++i) {
        WorldPoint* point = w->Points[i].get();
        UiText* text = point ? point->NameText.get() : nullptr;
        if (!text) continue;
        const std::string number = std::to_string(i + 1);
        const std::string name = Localization::Localize("world.level." + point->gameObject().name());
        text->setText(Utils::replaceKey(
            Utils::replaceKey(Localization::Localize("world.level"), "{0}", number), "{1}", name));
    }
    otherEntityListener().AddAnyCompletedListener(this);
    updatePoints();
    // The picture opens on the level being played.
    ScrollView* scroll = w->ScrollRect.get();
    for (const Handle<WorldPoint>& p : w->Points) {
        WorldPoint* point = p.get();
        OtherEntity* level = point ? point->levelEntity.get() : nullptr;
        if (scroll && level && level->isCurrentMapLevel()) scroll->snapTo(point->gameObject());
    }
}

void WorldState::updatePoints() {
    WorldWindow* w = liveUI() ? ui->window.get() : nullptr;
    if (!w) return;
    for (const Handle<WorldPoint>& p : w->Points)
        if (WorldPoint* point = p.get()) point->update();
}

void WorldState::OnAnyCompleted(OtherEntity& entity) {
    if (entity.hasGoal()) return;
    updatePoints();
}

// --- window

WorldWindow* WorldWindow::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    const Vec2 panelSize{980, 1620};
    window_builder::DialogParts parts = window_builder::dialog(engine, parent, kName, panelSize);
    // Every level in sight: in a landscape window the panel is scaled to end above the bottom bar.
    parts.fit->setRoom(window_builder::kSafeTopMargin, WindowFit::kBarClearance);
    if (vh::Image* back = parts.dialog->BackgroundImage.get()) {
        back->setSprite(art::sprite("Sprites/ui/popup_panel"), 96, 96);
        back->setBorders({30, 30, 30, 30});
    }
    auto* window = parts.window->addComponent<WorldWindow>();
    window->dialog = parts.dialog;

    GameObject* scrollRoot = scene.create("ScrollRect", parts.panel);
    ScrollView* scroll = buildVerticalScrollView(*scrollRoot);
    rectOf(*scrollRoot).stretch(40, 40, 40, kViewTop);
    window->ScrollRect = scroll;
    RectTransform* content = scroll->content();
    GameObject& contentObject = content->gameObject();
    // A picture of its own size, not a column of rows.
    if (auto* column = contentObject.getComponent<VerticalLayoutGroup>()) column->setEnabled(false);
    if (auto* fitter = contentObject.getComponent<ContentSizeFitter>()) fitter->setEnabled(false);
    content->setAnchors({0.5f, 1}, {0.5f, 1});
    content->setSizeDelta({kPictureWidth, kPictureHeight});

    GameObject* art = scene.create("Picture", &contentObject);
    rectOf(*art).stretch();
    auto* artImage = art->addComponent<vh::Image>(engine.sprites());
    artImage->setSprite(art::sprite("Sprites/map/world"), static_cast<int>(kPictureWidth),
                        static_cast<int>(kPictureHeight));
    artImage->setRaycastTarget(false);

    const std::vector<GLevel*>& levels = GLevel::items();
    for (size_t i = 0; i < levels.size(); ++i) {
        const GLevel* level = levels[i];
        GameObject* o = scene.create(level->id, &contentObject);
        const Vec2 spot = worldSpot(i);
        rectOf(*o).place({0, 1}, {200, 200});
        rectOf(*o).setPivot({0.5f, 0.5f});
        rectOf(*o).setAnchoredPosition({spot.x, -spot.y});
        auto* point = o->addComponent<WorldPoint>();
        point->BlueBackImage =
            picture(engine, o, "BlueBackImage", art::sprite("Sprites/ui/world_point_blue"), {180, 180});
        point->GreenBackImage =
            picture(engine, o, "GreenBackImage", art::sprite("Sprites/ui/world_point_green"), {180, 180});
        point->GreenGlowBackImage =
            picture(engine, o, "GreenGlowBackImage", art::sprite("Sprites/ui/world_point_glow"), {200, 200});
        GameObject* unlocked = scene.create("Unlocked", o);
        rectOf(*unlocked).stretch();
        point->Unlocked = unlocked;
        point->Image =
            picture(engine, unlocked, "Image", art::sprite("Sprites/ui/station_flag"), {120, 80}, {0, 34});
        point->CompletedImage =
            picture(engine, o, "CompletedImage", art::sprite("Sprites/completed"), {72, 72}, {70, 30});
        // A locked level's site is grey under its padlock.
        point->LockedImage =
            picture(engine, o, "LockedImage", art::sprite("Sprites/ui/world_point_locked"), {180, 180});
        picture(engine, &point->LockedImage->gameObject(), "Padlock", art::sprite("Sprites/ui/world_lock"),
                {84, 84}, {0, 14});

        // The level's number and name on a plate under the site.
        GameObject* plate = scene.create("NamePlate", o);
        rectOf(*plate).place({0.5f, 0.5f}, kNamePlate, {0, -kNameBelow});
        auto* plateImage = plate->addComponent<vh::Image>(engine.sprites());
        plateImage->setSprite(art::sprite("Sprites/ui/world_name_plate"), 96, 96);
        plateImage->setType(ImageType::Sliced);
        plateImage->setBorders({24, 24, 24, 24});
        plateImage->setRaycastTarget(false);
        UiText* text = window_builder::label(engine, plate, "TextName", "", kNameSize, {0.5f, 0.5f},
                                             {kNamePlate.x - 24, kNamePlate.y - 8});
        text->setColor(kInk);
        point->NameText = text;
        // The map is a display: a tap on a point does nothing, so nothing on it answers a finger
        // (a drag on it scrolls the picture). The next level is opened from the level info.
        point->Button = o->addComponent<vh::Button>();
        point->Button->setInteractable(false);
        window->Points.emplace_back(point);
    }

    GameObject* marker = scene.create("YouAreHereRect", &contentObject);
    rectOf(*marker).place({0, 1}, {110, 140});
    rectOf(*marker).setPivot({0.5f, 0.5f});
    auto* markerArt = marker->addComponent<vh::Image>(engine.sprites());
    markerArt->setSprite(art::sprite("Sprites/ui/world_marker"), 110, 140);
    markerArt->setRaycastTarget(false);
    window->YouAreHereRect = &rectOf(*marker);

    Handle<WorldWindow> self(window);
    parts.fit->onShapeChanged = [self](bool landscape) {
        WorldWindow* w = self.get();
        if (!w) return;
        for (const Handle<WorldPoint>& p : w->Points) {
            WorldPoint* point = p.get();
            if (UiText* text = point ? point->NameText.get() : nullptr) shapeNamePlate(*text, landscape);
        }
    };
    return window;
}

void WorldUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = WorldWindow::create(engine, &gameObject());
    onWindowCreated();
    // The picture is large: rasterised on a worker thread while the game starts, not in the first
    // opening's frame.
    prefetchImages(window->gameObject());
    States::Instance().RegisterState(std::make_unique<WorldState>());
}

}  // namespace vh
