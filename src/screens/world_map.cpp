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

namespace vh {

namespace {

constexpr Color kLightInk{255, 255, 255, 255};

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

// The spot of the level at index i on the picture, from its top left corner (y down). The
// picture's art puts its spots at the same places.
Vec2 worldSpot(size_t i) {
    static constexpr float kColumns[] = {450, 260, 640};
    return {kColumns[i % 3], 1750 - static_cast<float>(i) * 675};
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
    if (vh::Image* back = parts.dialog->BackgroundImage.get()) {
        back->setSprite(art::sprite("Sprites/ui/popup_panel"), 96, 96);
        back->setBorders({30, 30, 30, 30});
    }
    auto* window = parts.window->addComponent<WorldWindow>();
    window->dialog = parts.dialog;

    GameObject* scrollRoot = scene.create("ScrollRect", parts.panel);
    ScrollView* scroll = buildVerticalScrollView(*scrollRoot);
    rectOf(*scrollRoot).stretch(40, 40, 40, 190);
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
            picture(engine, unlocked, "Image", art::sprite("Sprites/ui/station_flag"), {120, 80}, {0, 40});
        UiText* number = window_builder::label(engine, unlocked, "TextNumber", std::to_string(i + 1), 60,
                                               {0.5f, 0.5f}, {120, 80});
        rectOf(number->gameObject()).setAnchoredY(-25);
        number->setColor(kLightInk);
        point->CompletedImage =
            picture(engine, o, "CompletedImage", art::sprite("Sprites/completed"), {80, 80}, {60, -60});
        point->LockedImage =
            picture(engine, o, "LockedImage", art::sprite("Sprites/ui/world_lock"), {96, 96});
        // A tap on a point does nothing: the next level is opened from the level info.
        point->Button = o->addComponent<vh::Button>();
        window->Points.emplace_back(point);
    }

    GameObject* marker = scene.create("YouAreHereRect", &contentObject);
    rectOf(*marker).place({0, 1}, {110, 140});
    rectOf(*marker).setPivot({0.5f, 0.5f});
    auto* markerArt = marker->addComponent<vh::Image>(engine.sprites());
    markerArt->setSprite(art::sprite("Sprites/ui/world_marker"), 110, 140);
    markerArt->setRaycastTarget(false);
    window->YouAreHereRect = &rectOf(*marker);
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
