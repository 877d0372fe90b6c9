#include "screens/level_info.h"

#include <algorithm>
#include <string>

#include "data/design_data.h"
#include "data/localization.h"
#include "engine/routine.h"
#include "platform/analytics.h"
#include "platform/analytics_backends.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/global.h"
#include "presentation/sound_names.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "screens/hud_effects.h"
#include "screens/hud_hooks.h"
#include "screens/localized_text.h"
#include "screens/map_hud.h"
#include "screens/overlays.h"
#include "screens/states.h"
#include "screens/tasks.h"
#include "simulation/map_logic.h"
#include "ui/scene_utils.h"
#include "ui/scroll.h"
#include "ui/tweens.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kInk{28, 32, 40, 255};
constexpr Color kLightInk{238, 240, 246, 255};
constexpr Color kInset{42, 36, 56, 110};

constexpr float kPanelWidth = 940;
constexpr float kPanelHeight = 1500;
constexpr int kRewardColumns = 5;
constexpr float kRewardCell = LevelRewardItem::kSize;
constexpr float kRewardRow = LevelRewardItem::kSize + LevelRewardItem::kNameHeight;
constexpr float kRewardSpacing = 16;
// Between the columns: room for a name wider than its icon (the longest name's widest word, also
// where the window's scale rounds its type up to a larger pixel size).
constexpr float kRewardColumnGap = 22;
// What a name leaves clear of its neighbour's: a name wider than that wraps onto its second line
// rather than running into the next ("Robot platform IV Robot platform V").
constexpr float kNameClearance = 16;
// The frame's padding around the grid (the scroll's inset and the grid's own padding).
constexpr float kRewardsPadding = 40 + 20;
constexpr float kRewardsWidth = kRewardColumns * kRewardCell + (kRewardColumns - 1) * kRewardColumnGap + 40;
constexpr float kCaptionHeight = 60;
// The goals' caption stands clear of the title band's rule (the band ends 190 under the top).
constexpr float kGoalsCaptionTop = 192;
// The goal rows: as tall as a row of the task panel, lower on a level with many goals, never so low
// that a goal's two lines do not fit.
constexpr float kGoalsTop = kGoalsCaptionTop + kCaptionHeight;
constexpr float kGoalGap = 10;
constexpr float kGoalRowMin = 84;
constexpr float kCaptionGap = 10;
// The foot of the panel the next-level button takes, and the margin kept without it.
constexpr float kButtonRoom = 180;
constexpr float kFootMargin = 40;
// At most this many reward rows show on the completed panel (a level unlocks up to 25 tiers);
// more would scroll.
constexpr int kCompletedRewardRows = 5;
// The completed panel: the ribbon's part of its top, the rewards' caption under it, and the button's
// foot; the grid takes the rest.
constexpr float kCompletedRewardsTop = 150;
constexpr float kCompletedChrome = kCompletedRewardsTop + kCaptionHeight + 240;
// Above the panel in a landscape window: the ribbon over its top edge and a margin.
constexpr float kCompletedRibbonRoom = 90 + 40;
constexpr float kCompletedWidth = 900;
constexpr float kCompletedY = -40;

// A landscape window is too short for the goals over the rewards: the goals stand in a column on
// the left, the rewards and the next-level button in one on the right, neither scaled down.
constexpr Vec2 kLandscapePanel{1760, 1200};
constexpr float kLandscapeGoalsX = -kLandscapePanel.x / 2 + 40 + 320;
constexpr int kLandscapeInfoColumns = 4;
constexpr float kLandscapeColumnGap = 10;
// The completed panel: every reward a level gives (up to 25) in three rows where the window is
// wide enough, the panel as low under the ribbon as the window lets it.
constexpr int kLandscapeCompletedColumns = 9;
constexpr float kLandscapeSideMargin = 40;
constexpr int kLandscapeCompletedRows = 3;
constexpr float kLandscapeCompletedY = (WindowFit::kMargin - kCompletedRibbonRoom) / 2;
// Beside the grid on the completed panel, both sides together.
constexpr float kCompletedGridMargin = kCompletedWidth - kRewardsWidth;

// The height of a frame showing rows whole rows of named icons.
constexpr float rewardsHeight(int rows, float row = kRewardRow) {
    return static_cast<float>(rows) * row + static_cast<float>(rows - 1) * kRewardSpacing + kRewardsPadding;
}

// The frame's inset around the grid's columns (the scroll's inset on both sides).
constexpr float kGridInset = 40;
// The scroll's own inset at the frame's sides, less than the grid's: the names of the outer
// columns reach past their icons by half a column gap.
constexpr float kScrollSideInset = 8;

// The reward grid for a shape of window: its columns, its cells and the frame's width.
struct RewardGrid {
    int columns;
    Vec2 cell;
    float gap;
    constexpr float width() const {
        return static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * gap + kGridInset;
    }
};

constexpr RewardGrid kPortraitGrid{kRewardColumns, {kRewardCell, kRewardRow}, kRewardColumnGap};
static_assert(kPortraitGrid.width() == kRewardsWidth);

constexpr RewardGrid landscapeGrid(int columns) {
    return {columns,
            {LevelRewardItem::kLandscapeWidth,
             LevelRewardItem::kLandscapeSize + LevelRewardItem::kLandscapeNameHeight},
            kLandscapeColumnGap};
}

constexpr float kLandscapeRewardsX =
    kLandscapePanel.x / 2 - 40 - landscapeGrid(kLandscapeInfoColumns).width() / 2;

// How many whole rows fit a frame of the given height (at least one).
int rowsIn(float height, float row = kRewardRow) {
    int rows = 1;
    while (rewardsHeight(rows + 1, row) <= height) ++rows;
    return rows;
}

int rowsOf(size_t icons, int columns = kRewardColumns) {
    const auto n = static_cast<size_t>(columns);
    return std::max(1, static_cast<int>((icons + n - 1) / n));
}

// The grid's cells and its icons for the window's shape.
void shapeGrid(GridLayoutGroup& grid, const RewardGrid& shape, bool landscape) {
    grid.setCellSize(shape.cell);
    grid.setSpacing({shape.gap, kRewardSpacing});
    grid.setConstraintCount(shape.columns);
    for (GameObject* c : grid.gameObject().children())
        if (auto* item = c->getComponent<LevelRewardItem>()) item->layOut(landscape);
}

void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

ImageLook lookOf(SpriteVariant v) {
    switch (v) {
        case SpriteVariant::Greyscale:
            return ImageLook::Greyscale;
        case SpriteVariant::Darkened:
            return ImageLook::Darkened;
        case SpriteVariant::Normal:
            break;
    }
    return ImageLook::Normal;
}

UiText* caption(Engine& engine, GameObject* parent, const char* name, Vec2 size, float y) {
    UiText* t = window_builder::label(engine, parent, name, "", 44, {0.5f, 1.0f}, size);
    rectOf(t->gameObject()).setAnchoredY(y);
    t->setColor(kLightInk);
    return t;
}

}  // namespace

// --- reward icon

LevelRewardItem* LevelRewardItem::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create("LevelRewardItem", parent);
    rectOf(*o).place({0.5f, 0.5f}, {kSize, kSize + kNameHeight});
    auto* item = o->addComponent<LevelRewardItem>();

    GameObject* frame = scene.create("FrameImage", o);
    rectOf(*frame).place({0.5f, 1.0f}, {kSize, kSize}, {0, 0});
    auto* frameImage = frame->addComponent<vh::Image>(engine.sprites());
    if (presentation::Global* g = presentation::Global::instance()) {
        frameImage->setSprite(g->BusItemIcon1.name, g->BusItemIcon1.width, g->BusItemIcon1.height);
    }
    frameImage->setRaycastTarget(false);
    item->FrameImage = frameImage;

    GameObject* icon = scene.create("IconImage", frame);
    rectOf(*icon).stretch(18, 18, 18, 18);
    auto* iconImage = icon->addComponent<vh::Image>(engine.sprites());
    iconImage->setRaycastTarget(false);
    item->IconImage = iconImage;

    UiText* name = window_builder::label(engine, o, "NameText", "", 17, {0.5f, 0.0f},
                                         {kSize + kRewardColumnGap - kNameClearance, kNameHeight});
    rectOf(name->gameObject()).setAnchoredY(kNameHeight / 2);
    name->setWrap(true);
    name->setColor(kLightInk);
    item->NameText = name;
    return item;
}

void LevelRewardItem::layOut(bool landscape) {
    const float icon = landscape ? kLandscapeSize : kSize;
    const float nameHeight = landscape ? kLandscapeNameHeight : kNameHeight;
    const float width = landscape ? kLandscapeWidth : kSize;
    const float gap = landscape ? kLandscapeColumnGap : kRewardColumnGap;
    rectOf(gameObject()).setSizeDelta({width, icon + nameHeight});
    if (vh::Image* frame = FrameImage.get()) rectOf(frame->gameObject()).setSizeDelta({icon, icon});
    if (UiText* name = NameText.get()) {
        name->setFontSize(landscape ? 24 : 17);
        RectTransform& r = rectOf(name->gameObject());
        r.setSizeDelta({width + gap - kNameClearance, nameHeight});
        r.setAnchoredY(nameHeight / 2);
    }
}

void LevelRewardItem::init(GameEntity& protoEntity) {
    if (!protoEntity.hasBuildingProto() || !protoEntity.buildingProto().data) return;
    const GBuilding& building = *protoEntity.buildingProto().data;
    deep = protoEntity.hasNextLevelReward() ? protoEntity.nextLevelReward().deep : 0;
    presentation::Global* g = presentation::Global::instance();
    if (!g) return;
    if (UiText* name = NameText.get()) name->setText(Localization::Localize("building." + building.id));
    if (vh::Image* icon = IconImage.get()) g->buildingIconAsset(building, 1).applyTo(*icon);
    if (deep <= 0) return;
    const presentation::SpriteAsset& frame = deep == 1 ? g->BusItemIcon2 : g->BusItemIcon3;
    if (vh::Image* f = FrameImage.get()) f->setSprite(frame.name, frame.width, frame.height);
    if (vh::Image* icon = IconImage.get())
        icon->setLook(lookOf(deep == 1 ? g->HSVMaterial1 : g->HSVMaterial2));
}

// --- the completed panel

LevelCompleted* LevelCompleted::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* root = scene.create(std::string(kName), parent);
    auto* canvas = root->addComponent<Canvas>(engine.uiCamera());
    canvas->setSortingLayer(kLayer);
    rectOf(*root).stretch();

    // Taps do not reach the map while the panel is up.
    GameObject* dim = scene.create("Dim", root);
    rectOf(*dim).stretch();
    dim->addComponent<vh::Image>(engine.sprites())->setColor(Color{20, 16, 30, 200});

    GameObject* burst = scene.create("Burst", root);
    // As wide as the screen: its rays fan out past the panel's sides, not as scraps at its edges.
    rectOf(*burst).place({0.5f, 0.5f}, {1060, 1060}, {0, 0});
    auto* burstImage = burst->addComponent<vh::Image>(engine.sprites());
    burstImage->setSprite(art::sprite("Sprites/ui/level_completed_burst"), 500, 500);
    burstImage->setRaycastTarget(false);

    GameObject* panel = scene.create("Panel", root);
    // A little below the middle: with five reward rows its ribbon stays under a phone's notch.
    rectOf(*panel).place({0.5f, 0.5f}, {kCompletedWidth, kCompletedChrome + rewardsHeight(2)},
                         {0, kCompletedY});
    // A landscape window lays the rewards out wider (layOutRewards); what is still too tall is
    // scaled to the window's height.
    auto* fit = panel->addComponent<WindowFit>();
    fit->setRoom(kCompletedRibbonRoom, WindowFit::kMargin);
    auto* back = panel->addComponent<vh::Image>(engine.sprites());
    back->setSprite(art::sprite("Sprites/ui/popup_panel"), 96, 96);
    back->setType(ImageType::Sliced);
    back->setBorders({30, 30, 30, 30});

    GameObject* ribbon = scene.create("Ribbon", panel);
    rectOf(*ribbon).place({0.5f, 1.0f}, {820, 220}, {0, 90});
    auto* ribbonImage = ribbon->addComponent<vh::Image>(engine.sprites());
    ribbonImage->setSprite(art::sprite("Sprites/ui/level_completed_ribbon"), 820, 220);
    ribbonImage->setRaycastTarget(false);
    // On the ribbon's gold plate (620 wide, its middle 12 above the art's), with a margin at either
    // end; ink on gold reads where white did not.
    UiText* title = window_builder::label(engine, ribbon, "TextTitle", "", 50, {0.5f, 0.5f}, {580, 110});
    rectOf(title->gameObject()).setAnchoredY(12);
    title->setColor(kInk);
    title->gameObject().addComponent<LocalizedText>("levelcompleted.title");

    UiText* rewardsTitle =
        caption(engine, panel, "TextRewards", {820, kCaptionHeight}, -kCompletedRewardsTop);
    rewardsTitle->gameObject().addComponent<LocalizedText>("levelcompleted.rewards");

    GameObject* holder = scene.create("Rewards", panel);
    rectOf(*holder).place({0.5f, 1.0f}, {kRewardsWidth, rewardsHeight(2)},
                          {0, -(kCompletedRewardsTop + kCaptionHeight)});

    auto* completed = root->addComponent<LevelCompleted>();
    completed->Panel = &rectOf(*panel);
    completed->TextRewards = rewardsTitle;
    completed->RewardsHolder = &rectOf(*holder);
    SimpleButton2* next = window_builder::button(
        engine, panel, "ButtonNext", presentation::ButtonColorType::Green, "-", {0.5f, 0.0f}, {560, 150});
    rectOf(next->gameObject()).setAnchoredY(50);
    next->setAndLocalizeText1("levelcompleted.next");
    completed->ButtonNext = next;
    Handle<LevelCompleted> self(completed);
    fit->onShapeChanged = [self](bool landscape) {
        if (LevelCompleted* c = self.get()) {
            c->landscape = landscape;
            c->layOutRewards();
        }
    };
    root->setActive(false);
    return completed;
}

void LevelCompleted::layOutRewards() {
    RectTransform* holder = RewardsHolder.get();
    RectTransform* panel = Panel.get();
    GameObject* gridObject = holder ? holder->gameObject().findDeep("ItemsGrid") : nullptr;
    auto* grid = gridObject ? gridObject->getComponent<GridLayoutGroup>() : nullptr;
    // Before the sequence the panel holds no grid and stands as built.
    if (!grid || !panel) return;
    RewardGrid shape = kPortraitGrid;
    if (landscape) {
        // As many columns as the window's width holds beside its margins.
        const RewardGrid one = landscapeGrid(1);
        const float room =
            rectOf(gameObject()).width() - 2 * kLandscapeSideMargin - kCompletedGridMargin - kGridInset;
        const int fit = static_cast<int>((room + one.gap) / (one.cell.x + one.gap));
        shape = landscapeGrid(std::clamp(fit, kRewardColumns, kLandscapeCompletedColumns));
    }
    shapeGrid(*grid, shape, landscape);
    // Every row shows on the panel up to a few; the panel grows with them.
    const size_t icons = gridObject->children().size();
    const int rows =
        std::min(rowsOf(icons, shape.columns), landscape ? kLandscapeCompletedRows : kCompletedRewardRows);
    const float height = rewardsHeight(rows, shape.cell.y);
    const float width = shape.width();
    holder->setSizeDelta({width, height});
    panel->setSizeDelta(
        {landscape ? width + kCompletedGridMargin : kCompletedWidth, kCompletedChrome + height});
    panel->setAnchoredY(landscape ? kLandscapeCompletedY : kCompletedY);
    for (GameObject* c : holder->gameObject().children())
        if (c->getComponent<CanvasGroup>()) rectOf(*c).setSizeDelta({width, height});
}

// --- the state

const GLevel* LevelInfoState::nextLevel() const {
    MapLogic* logic = Logic();
    const GLevel* current = logic ? logic->currentLevel() : nullptr;
    return current ? current->next : nullptr;
}

void LevelInfoState::setUpWindow(LevelInfoWindow& window) {
    MapLogic* logic = Logic();
    LevelInfoWindow* w = &window;
    if (!logic) return;
    w->relayout = [this, w] { layOut(*w, nextShown_); };

    if (vh::VerticalLayoutGroup* list = w->TasksList.get()) {
        GameObject& o = list->gameObject();
        utils::DestroyChildren(&o, true);
        for (ecs::Entity* e : logic->getOtherContext().GetGroup(OtherMatcher::Goal())) {
            TaskItem* row = w->TaskItemPrefab ? w->TaskItemPrefab(&o) : nullptr;
            if (row) row->init(*static_cast<OtherEntity*>(e));
        }
    }

    if (SimpleButton2* b = w->ButtonNextLevel.get()) {
        b->addClickListener([this, w] {
            const GLevel* next = nextLevel();
            if (!next || sequenceStarted_) return;
            sequenceStarted_ = true;
            if (SimpleButton2* button = w->ButtonNextLevel.get()) button->setInteractable(false);
            w->gameObject().startRoutine(coroNextLevel(next));
        });
    }

    rewards.clear();
    if (vh::GridLayoutGroup* grid = w->ItemsGrid.get()) {
        GameObject& o = grid->gameObject();
        utils::DestroyChildren(&o, true);
        std::vector<GameEntity*> protos;
        for (ecs::Entity* e : logic->getGameContext().GetGroup(GameMatcher::BuildingProto())) {
            auto* p = static_cast<GameEntity*>(e);
            if (p->buildingProto().data) protos.push_back(p);
        }
        std::stable_sort(protos.begin(), protos.end(), [](const GameEntity* a, const GameEntity* b) {
            const GBuilding& x = *a->buildingProto().data;
            const GBuilding& y = *b->buildingProto().data;
            if (x.type != y.type) return static_cast<int>(x.type) < static_cast<int>(y.type);
            return x.tier < y.tier;
        });
        for (GameEntity* p : protos) {
            if (!p->hasNextLevelReward()) continue;
            LevelRewardItem* item = w->LevelRewardItemPrefab ? w->LevelRewardItemPrefab(&o) : nullptr;
            if (!item) continue;
            item->init(*p);
            if (item->deep == 0) rewards.emplace_back(item);
        }
    }
}

void LevelInfoState::xOnEntered() {
    LevelInfoWindow* w = liveUI() ? ui->window.get() : nullptr;
    if (!w) return;
    if (BaseDialog* d = w->dialog.get()) {
        if (UiText* title = d->TextTitle.get()) {
            const GLevel* current = Logic() ? Logic()->currentLevel() : nullptr;
            const std::vector<GLevel*>& levels = GLevel::items();
            const auto at = std::find(levels.begin(), levels.end(), current);
            const std::string number = std::to_string(at - levels.begin() + 1);
            title->setText(Utils::replaceKey(Localization::Localize("levelinfo.title"), "{0}", number));
        }
    }
    if (BaseDialog* d = w->dialog.get()) d->gameObject().setActive(true);
    prepare(*w);
    sequenceStarted_ = false;
    if (SimpleButton2* b = w->ButtonNextLevel.get()) b->setInteractable(true);
    otherEntityListener().AddAnyCompletedListener(this);
    updateCompleted();
}

bool LevelInfoState::prepare(LevelInfoWindow& w) {
    MapLogic* logic = Logic();
    if (!logic || !logic->hasContexts()) return false;
    w.init(this, [this, &w] { setUpWindow(w); });
    return true;
}

void LevelInfoState::updateCompleted() {
    LevelInfoWindow* w = liveUI() ? ui->window.get() : nullptr;
    SimpleButton2* b = w ? w->ButtonNextLevel.get() : nullptr;
    if (!b) return;
    MapLogic* logic = Logic();
    OtherEntity* level = logic ? logic->getOtherContext().currentMapLevelEntity() : nullptr;
    const bool shown = nextLevel() != nullptr && level != nullptr && level->isCompleted();
    b->gameObject().setActive(shown);
    layOut(*w, shown);
}

void LevelInfoState::layOut(LevelInfoWindow& w, bool nextShown) {
    nextShown_ = nextShown;
    vh::VerticalLayoutGroup* list = w.TasksList.get();
    if (!list) return;
    std::vector<TaskItem*> rows;
    for (GameObject* c : list->gameObject().children())
        if (auto* row = c->getComponent<TaskItem>()) rows.push_back(row);
    const bool wide = w.landscape;
    const RewardGrid shape = wide ? landscapeGrid(kLandscapeInfoColumns) : kPortraitGrid;
    const float panelHeight = wide ? kLandscapePanel.y : kPanelHeight;
    const float goalsX = wide ? kLandscapeGoalsX : 0;
    const float rewardsX = wide ? kLandscapeRewardsX : 0;
    const float bottom = panelHeight - (nextShown ? kButtonRoom : kFootMargin);
    // Beside the rewards the goals reach the panel's foot; over them they leave a row of rewards.
    const float goalsRoom = wide ? panelHeight - kFootMargin - kGoalsTop
                                 : bottom - kGoalsTop - kCaptionGap - kCaptionHeight - rewardsHeight(1);
    const auto n = static_cast<float>(rows.size());
    float rowHeight = TaskItem::kHeight;
    if (!rows.empty())
        rowHeight = std::clamp((goalsRoom - kGoalGap * (n - 1)) / n, kGoalRowMin, TaskItem::kHeight);
    for (TaskItem* row : rows) row->setHeight(rowHeight);
    const float listHeight = rows.empty() ? 0 : n * rowHeight + kGoalGap * (n - 1);
    RectTransform& listRect = rectOf(list->gameObject());
    listRect.setSizeDelta({TaskItem::kWidth, listHeight});
    listRect.setAnchoredX(goalsX);
    constexpr float kCaptionWidth = 840;
    if (UiText* goals = w.TextGoals.get()) {
        RectTransform& r = rectOf(goals->gameObject());
        r.setAnchoredX(goalsX);
        r.setSizeDelta({wide ? TaskItem::kWidth + 40 : kCaptionWidth, kCaptionHeight});
    }
    if (SimpleButton2* b = w.ButtonNextLevel.get()) rectOf(b->gameObject()).setAnchoredX(rewardsX);

    const float captionTop = wide ? kGoalsCaptionTop : kGoalsTop + listHeight + kCaptionGap;
    const float frameTop = captionTop + kCaptionHeight;
    vh::GridLayoutGroup* grid = w.ItemsGrid.get();
    const size_t icons = grid ? grid->gameObject().children().size() : 0;
    if (UiText* caption = w.TextRewards.get()) {
        caption->gameObject().setActive(icons > 0);
        RectTransform& r = rectOf(caption->gameObject());
        r.setAnchoredPosition({rewardsX, -captionTop});
        r.setSizeDelta({wide ? shape.width() : kCaptionWidth, kCaptionHeight});
    }
    // The frame is laid out here only while it hangs on this window.
    CanvasGroup* group = w.RewardsCanvasGroup.get();
    BaseDialog* dialog = w.dialog.get();
    if (!group || !dialog || group->gameObject().parent() != &dialog->gameObject()) return;
    group->gameObject().setActive(icons > 0);
    if (grid) shapeGrid(*grid, shape, wide);
    const int shownRows = std::min(rowsIn(bottom - frameTop, shape.cell.y), rowsOf(icons, shape.columns));
    RectTransform& r = rectOf(group->gameObject());
    r.setAnchoredPosition({rewardsX, -frameTop});
    r.setSizeDelta({shape.width(), rewardsHeight(shownRows, shape.cell.y)});
}

void LevelInfoState::OnAnyCompleted(OtherEntity& entity) {
    if (entity.hasGoal()) return;
    updateCompleted();
}

Routine LevelInfoState::coroNextLevel(const GLevel* next) {
    LevelCompleted* panel = LevelCompleted::instance();
    if (!panel) {
        Log::error("level completed: no panel");
        co_return;
    }
    SimpleButton2* button = panel->ButtonNext.get();
    show(&panel->gameObject(), true);
    show(button ? &button->gameObject() : nullptr, false);
    // The panel shows what the level unlocks, named, from its first frame: the grid of the
    // info window fades in on it while the rewards fly. The info window's own panel goes, so the
    // completed panel stands alone over the map.
    moveRewardsOnto(*panel);
    if (LevelInfoWindow* w = liveUI() ? ui->window.get() : nullptr)
        if (BaseDialog* d = w->dialog.get()) d->gameObject().setActive(false);
    if (button && !panelWired_) {
        // One handler for the panel's life, beside the button's own click sound; its first click
        // disables it.
        panelWired_ = true;
        button->addClickListener([this, next] {
            if (nextClicked_) return;
            nextClicked_ = true;
            if (SimpleButton2* b =
                    LevelCompleted::instance() ? LevelCompleted::instance()->ButtonNext.get() : nullptr)
                b->setInteractable(false);
            nextLevelClicked(next);
        });
    }
    co_await waitSeconds(kStepSeconds);

    if (rewards.empty()) {
        // Nothing new to show: the way on appears all the same.
        show(button ? &button->gameObject() : nullptr, true);
        co_return;
    }

    for (size_t i = 0; i < rewards.size(); ++i) {
        LevelRewardItem* item = rewards[i].get();
        MapHud* hud = MapHud::instance();
        vh::Image* icon = item ? item->IconImage.get() : nullptr;
        if (hud && hud->fxPool && icon && icon->sprite()) {
            if (vh::RewardFxUI* fx = hud->fxPool->GetActive()) {
                fx->free = false;
                ++fx->flight;
                fx->gameObject().setAsLastSibling();
                fx->setSprite(icon->sprite(), static_cast<int>(i));
                fx->gameObject().setActive(true);
            }
        }
        if (presentation::ViewServices* s = presentation::ViewServices::current())
            s->sound().play2d(presentation::sounds::kPurchase);
        co_await waitSeconds(kStepSeconds);
        show(button ? &button->gameObject() : nullptr, true);
    }
}

void LevelInfoState::moveRewardsOnto(LevelCompleted& panel) {
    LevelInfoWindow* w = liveUI() ? ui->window.get() : nullptr;
    CanvasGroup* group = w ? w->RewardsCanvasGroup.get() : nullptr;
    RectTransform* holder = panel.RewardsHolder.get();
    if (!group || !holder) return;
    GameObject& o = group->gameObject();
    if (o.parent() == &holder->gameObject()) return;
    o.setParent(&holder->gameObject(), false);
    group->setAlpha(0);
    if (presentation::ViewServices* s = presentation::ViewServices::current())
        ui_tweens::groupAlphaTo(s->tweens(), group, 1, kRewardsFadeSeconds);
    if (vh::Image* back = o.getComponent<vh::Image>()) back->setEnabled(false);
    o.setActive(true);
    const vh::GridLayoutGroup* grid = w->ItemsGrid.get();
    const size_t icons = grid ? grid->gameObject().children().size() : 0;
    if (UiText* caption = panel.TextRewards.get()) caption->gameObject().setActive(icons > 0);
    RectTransform& r = rectOf(o);
    r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r.setPivot({0.5f, 0.5f});
    r.setAnchoredPosition({0, 0});
    panel.layOutRewards();
}

void LevelInfoState::nextLevelClicked(const GLevel* next) {
    if (!next) return;
    Analytics::Custom("next_level", "level", next->id);
    const std::vector<GLevel*>& levels = GLevel::items();
    const auto at = std::find(levels.begin(), levels.end(), next);
    PublisherAnalytics::levelCompleted(static_cast<int>(at - levels.begin()) + 1, 1);
    SceneTransition::fadeIn([next] {
        if (MapLogic* logic = MapLogic::instance) logic->openLevel(*next);
    });
}

// --- the window

LevelInfoWindow* LevelInfoWindow::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    window_builder::DialogParts parts =
        window_builder::dialog(engine, parent, kName, {kPanelWidth, kPanelHeight});
    if (vh::Image* back = parts.dialog->BackgroundImage.get()) {
        back->setSprite(art::sprite("Sprites/ui/popup_panel"), 96, 96);
        back->setBorders({30, 30, 30, 30});
    }
    auto* window = parts.window->addComponent<LevelInfoWindow>();
    window->dialog = parts.dialog;
    window->ButtonClose = parts.dialog->ButtonClose;
    // The dialog hangs the tall panel from the safe area's top, clear of the bottom bar.
    GameObject* panel = parts.panel;

    // The goals.
    UiText* goalsTitle = caption(engine, panel, "TextGoals", {840, kCaptionHeight}, -kGoalsCaptionTop);
    goalsTitle->gameObject().addComponent<LocalizedText>("levelinfo.goals");
    window->TextGoals = goalsTitle;
    GameObject* tasks = scene.create("TasksList", panel);
    rectOf(*tasks).place({0.5f, 1.0f}, {TaskItem::kWidth, 522}, {0, -kGoalsTop});
    auto* column = tasks->addComponent<vh::VerticalLayoutGroup>();
    column->setSpacing(kGoalGap);
    column->setChildAlignment(UiAlignment::UpperCenter);
    window->TasksList = column;
    window->TaskItemPrefab = [&engine](GameObject* p) { return TaskItem::create(engine, p); };

    // What the next level unlocks: a grid that scrolls when the level unlocks many tiers.
    UiText* rewardsTitle = caption(engine, panel, "TextRewards", {840, kCaptionHeight}, -770);
    rewardsTitle->gameObject().addComponent<LocalizedText>("levelinfo.rewards");
    window->TextRewards = rewardsTitle;
    GameObject* rewards = scene.create("RewardsCanvasGroup", panel);
    rectOf(*rewards).place({0.5f, 1.0f}, {kRewardsWidth, rewardsHeight(2)}, {0, -836});
    rewards->addComponent<vh::Image>(engine.sprites())->setColor(kInset);
    window->RewardsCanvasGroup = rewards->addComponent<CanvasGroup>();
    GameObject* scrollRoot = scene.create("RewardsScroll", rewards);
    ScrollView* scroll = buildVerticalScrollView(*scrollRoot);
    // Narrow at the sides: a name is wider than its icon, and the outer columns' names must not
    // meet the scroll's clip (the grid keeps its own columns within the frame's inset).
    rectOf(*scrollRoot).stretch(kScrollSideInset, 20, kScrollSideInset, 20);
    RectTransform* content = scroll->content();
    GameObject& grid = content->gameObject();
    grid.setName("ItemsGrid");
    if (auto* rows = grid.getComponent<VerticalLayoutGroup>()) grid.removeComponent(rows);
    auto* layout = grid.addComponent<vh::GridLayoutGroup>();
    layout->setCellSize({kRewardCell, kRewardRow});
    layout->setSpacing({kRewardColumnGap, kRewardSpacing});
    layout->setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    layout->setConstraintCount(kRewardColumns);
    layout->setChildAlignment(UiAlignment::UpperCenter);
    layout->setPadding({0, 0, 10, 10});
    window->ItemsGrid = layout;
    window->LevelRewardItemPrefab = [&engine](GameObject* p) { return LevelRewardItem::create(engine, p); };

    SimpleButton2* next =
        window_builder::button(engine, panel, "ButtonNextLevel", presentation::ButtonColorType::Green, "-",
                               {0.5f, 0.0f}, {640, 140});
    rectOf(next->gameObject()).setAnchoredY(35);
    next->setAndLocalizeText1("levelinfo.next");
    window->ButtonNextLevel = next;

    parts.fit->setLandscapeSize(kLandscapePanel);
    Handle<LevelInfoWindow> self(window);
    parts.fit->onShapeChanged = [self](bool landscape) {
        LevelInfoWindow* w = self.get();
        if (!w) return;
        w->landscape = landscape;
        if (w->relayout) w->relayout();
    };
    return window;
}

void LevelInfoUI::onCreate() {
    Engine& engine = presentation::ViewServices::current()->engine();
    window = LevelInfoWindow::create(engine, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<LevelInfoState>());
    HudHooks::current().levelInfo = [] { return static_cast<FSMState*>(States::State<LevelInfoState>()); };
}

void LevelInfoUI::onUpdate(float) {
    LevelInfoWindow* w = window.get();
    if (!w) return;
    if (!w->initialized) {
        LevelInfoState* state = States::State<LevelInfoState>();
        if (!state || !state->prepare(*w)) return;
        warmer_.start(w->gameObject());
        return;
    }
    warmer_.step();
}

void LevelInfoUI::onDestroy() {
    HudHooks::current().levelInfo = nullptr;
}

}  // namespace vh
