#include "screens/tasks.h"

#include <algorithm>
#include <string>

#include "data/localization.h"
#include "data/records.h"
#include "platform/log.h"
#include "presentation/art_names.h"
#include "presentation/view_services.h"
#include "screens/base_window.h"
#include "screens/hud_bars.h"
#include "screens/hud_hooks.h"
#include "screens/localized_text.h"
#include "screens/states.h"
#include "screens/ui_names.h"
#include "simulation/map_logic.h"
#include "values/utils.h"

namespace vh {

namespace {

constexpr Color kInk{42, 36, 56, 255};
// A met goal's figure: the green of the buy buttons, darkened to read at 4.5:1 on the white row.
constexpr Color kDoneInk{46, 125, 50, 255};

// The panel's height for a level's goals: room for the title, the info button and every row, never
// less than the panel's own height. A taller panel keeps its top edge (and the tab on it) and grows
// down, never past the bottom bar; in a window wider than tall, where no counter stands over the
// right edge, it then grows up to the screen's top. Past that the rows close up (down to what two
// lines of a goal need) rather than spill.
constexpr float kPanelHeight = 760;
constexpr float kBottomClear = 290;   // the bottom bar and a margin, from the screen's foot
constexpr float kTopClear = 20;       // a margin under the screen's top, where the panel may rise
constexpr float kChrome = 140 + 110;  // the frame's title and margins, and the info button
constexpr float kRowSpacing = 14;
constexpr float kMinRowHeight = 60;
constexpr float kRowMargin = 4;  // over and under a row's lines
constexpr float kPanelY = 80;

struct PanelFit {
    float panel;
    float row;
    float y;  // the panel's anchored height
};

// `screen` is the size of the canvas the panel stands on, `least` the row height the longest goal's
// lines need.
PanelFit fitPanel(size_t rows, Vec2 screen, float least) {
    const float top = screen.y / 2 + kPanelY + kPanelHeight / 2;  // the usual top, from the foot
    const float down = std::max(kPanelHeight, top - kBottomClear);
    const float up = screen.x > screen.y ? std::max(0.0f, screen.y - kTopClear - top) : 0.0f;
    const float n = static_cast<float>(rows);
    const float lowest = std::clamp(least, kMinRowHeight, TaskItem::kHeight);
    const float rowRoom = down - kChrome - kRowSpacing * (n + 1);
    float row = TaskItem::kHeight;
    if (rows > 0 && row * n > rowRoom) row = std::max(lowest, rowRoom / n);
    const float needed = kChrome + kRowSpacing * (n + 1) + row * n;
    const float panel = std::clamp(needed, kPanelHeight, down + up);
    // Down from the usual top first; what the bar leaves no room for rises over it.
    const float rise = std::max(0.0f, panel - down);
    return {panel, row, kPanelY - (panel - kPanelHeight) / 2 + rise};
}

Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}

std::string typeText(std::string_view typeId) {
    return Localization::Localize(Utils::replaceKey("building_type.{0}", "{0}", typeId));
}

// A building's name ends in its tier ("Freight train I"): the tier stays on the name's line, so a
// wrapped goal never shows the numeral alone.
std::string keepTierWithName(std::string name) {
    const size_t space = name.rfind(' ');
    if (space == std::string::npos || space + 1 >= name.size()) return name;
    const std::string_view tier = std::string_view(name).substr(space + 1);
    if (tier.find_first_not_of("IVXLCDM0123456789") != std::string_view::npos) return name;
    name.replace(space, 1, "\u00A0");
    return name;
}

std::string goalText(const OtherEntity& goal) {
    if (goal.hasGoalCollectCredits()) return Localization::localized("task.collect_credits");
    if (goal.hasGoalStations()) return Localization::localized("task.all_stations");
    if (goal.hasGoalBuildingType()) {
        const GBuildingType* type = goal.goalBuildingType().type;
        return Utils::replaceKey(Localization::localized("task.buildings_any_tier"), "{name}",
                                 type ? typeText(type->id) : std::string());
    }
    if (goal.hasGoalBuilding()) {
        const GBuilding* b = goal.goalBuilding().data;
        std::string type;
        std::string name;
        if (b) {
            if (b->type == BuildingType::Office || b->type == BuildingType::OreConverter ||
                b->type == BuildingType::Ship)
                type = typeText(buildingTypeName(b->type));
            name = keepTierWithName(Localization::Localize("building." + b->id));
        }
        std::string s = Utils::replaceKey(Localization::localized("task.buildings"), "{type}", type);
        return Utils::replaceKey(s, "{name}", name);
    }
    return {};
}

}  // namespace

// --- row

// The row's columns, from its left and right edges: the goal's text, its figures (right-aligned up
// to the tick) and the tick.
constexpr float kTextLeft = 20;
constexpr float kTextGap = 16;
constexpr float kFiguresRight = 82;
constexpr float kTextMostWidth = TaskItem::kWidth - kTextLeft - kFiguresRight - kTextGap;

TaskItem* TaskItem::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create("TaskItem", parent);
    rectOf(*o).place({0.5f, 1.0f}, {kWidth, kHeight});
    auto* back = o->addComponent<vh::Image>(engine.sprites());
    back->setSprite(art::sprite("Sprites/ui/hud/task_row"), 96, 96);
    back->setType(ImageType::Sliced);
    back->setBorders({24, 24, 24, 24});
    back->setRaycastTarget(false);
    auto* item = o->addComponent<TaskItem>();
    // The goal's text, its progress and the tick share the row side by side, none over another:
    // the progress takes two large figures ("12.50K/20.00M"), the text the longest word of a goal
    // on one line.
    UiText* text = hud_builder::text(engine, o, "Text", 24, {0.0f, 0.5f}, {272, 112}, {156, 0});
    text->setAlignment(TextAlign::Left, VerticalAlign::Middle);
    text->setWrap(true);
    text->setRichText(true);
    text->setColor(kInk);
    item->Text = text;
    UiText* progress = hud_builder::text(engine, o, "TextProgress", 26, {1.0f, 0.5f}, {224, 60}, {-194, 0});
    progress->setAlignment(TextAlign::Right, VerticalAlign::Middle);
    progress->setFixedDigits(true);
    progress->setColor(kInk);
    item->TextProgress = progress;
    vh::Image* tick = hud_builder::image(engine, o, "CompletedImage", art::sprite("Sprites/ui/hud/task_tick"),
                                         {64, 64}, {1.0f, 0.5f}, {-44, 0});
    tick->gameObject().setActive(false);
    item->CompletedImage = tick;
    return item;
}

void TaskItem::setHeight(float height) {
    RectTransform& rect = rectOf(gameObject());
    rect.setSizeDelta({rect.sizeDelta().x, height});
    if (UiText* t = Text.get()) {
        RectTransform& box = rectOf(t->gameObject());
        // A thin margin: a long goal takes three lines in a row of the panel's lowest height.
        box.setSizeDelta({box.sizeDelta().x, height - 4});
    }
}

void TaskItem::init(OtherEntity& goal) {
    goalEntity = OtherEntityRef(goal);
    shown_ = false;
    if (UiText* t = Text.get()) t->setText(Utils::prepare4TmpSprite(goalText(goal)));
    update();
}

void TaskItem::update() {
    const OtherEntity* goal = goalEntity.get();
    if (!goal || !goal->hasGoalState()) return;
    const GoalStateComponent& state = goal->goalState();
    const bool completed = goal->isCompleted();
    if (shown_ && completed == shownCompleted_ && EngNotation::ExactEqual{}(state.current, shownCurrent_) &&
        EngNotation::ExactEqual{}(state.total, shownTotal_))
        return;
    shown_ = true;
    shownCompleted_ = completed;
    shownCurrent_ = state.current;
    shownTotal_ = state.total;
    if (vh::Image* tick = CompletedImage.get()) tick->gameObject().setActive(completed);
    UiText* progress = TextProgress.get();
    if (!progress) return;
    // The goal's text takes the row but for the room its figures can grow to (the total over the
    // total), so a count of a few buildings leaves the words a wide line and they do not reflow as
    // the count grows.
    float figures = 0;
    if (!(completed && state.current.isZero())) {
        progress->setText(state.total.ToString() + "/" + state.total.ToString());
        figures = progress->textSize().x;
    }
    if (UiText* t = Text.get()) {
        RectTransform& box = rectOf(t->gameObject());
        const float width = std::min(kTextMostWidth, kWidth - kTextLeft - kFiguresRight - figures - kTextGap);
        box.setSizeDelta({width, box.sizeDelta().y});
        box.setAnchoredX(kTextLeft + width / 2);
    }
    if (completed && state.current.isZero()) {
        progress->setText("");
    } else {
        progress->setText(state.current.min(state.total).ToString() + "/" + state.total.ToString());
    }
    progress->setColor(completed ? kDoneInk : kInk);
}

// --- panel

Tasks* Tasks::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create(std::string(kName), parent);
    RectTransform& rect = rectOf(*o);
    rect.place({1.0f, 0.5f}, {kWidth, kPanelHeight}, {-kWidth, kPanelY});
    rect.setPivot({0.0f, 0.5f});
    auto* tasks = o->addComponent<Tasks>();

    // The tab that stays on screen while the panel is away.
    GameObject* tab = scene.create(std::string(ui_names::kButtonClose), o);
    hud_builder::placeCentre(rectOf(*tab), {0.0f, 1.0f}, {120, 150}, {-62, -95});
    auto* tabImage = tab->addComponent<vh::Image>(engine.sprites());
    tabImage->setSprite(art::sprite("Sprites/ui/hud/task_tab"), 120, 150);
    tasks->ButtonClose = tab->addComponent<vh::Button>();

    GameObject* frame = scene.create("TasksRect", o);
    rectOf(*frame).stretch();
    auto* back = frame->addComponent<vh::Image>(engine.sprites());
    back->setSprite(art::sprite("Sprites/ui/hud/task_frame"), 96, 96);
    back->setType(ImageType::Sliced);
    back->setBorders({32, 32, 32, 32});
    tasks->TasksRect = &rectOf(*frame);

    UiText* title = hud_builder::text(engine, frame, "Title", 44, {0.5f, 1.0f}, {kWidth - 60, 80}, {0, -56});
    title->setColor(kInk);
    title->gameObject().addComponent<LocalizedText>("hud.tasks");

    GameObject* list = scene.create("List", frame);
    rectOf(*list).stretch(30, 30, 30, 110);
    auto* layout = list->addComponent<vh::VerticalLayoutGroup>();
    layout->setSpacing(14);
    layout->setChildAlignment(UiAlignment::UpperCenter);
    tasks->VerticalLayoutGroup = layout;

    SimpleButton2* info =
        window_builder::button(engine, list, ui_names::kButtonInfo, presentation::ButtonColorType::Blue, "",
                               {0.5f, 1.0f}, {600, 110});
    hud_builder::image(engine, &info->gameObject(), "Icon", art::sprite("Sprites/ui/hud/info"), {72, 72},
                       {0.0f, 0.5f}, {60, 0});
    UiText* infoText =
        hud_builder::text(engine, &info->gameObject(), "Text", 38, {0.5f, 0.5f}, {420, 100}, {30, 0});
    infoText->gameObject().addComponent<LocalizedText>("hud.level_info");
    tasks->ButtonInfo = info;

    vh::Image* done =
        hud_builder::image(engine, frame, "CompletedAll", art::sprite("Sprites/ui/hud/completed_mark"),
                           {96, 96}, {1.0f, 1.0f}, {-60, -56});
    done->gameObject().setActive(false);
    tasks->CompletedAll = done;

    tasks->taskItemPrefab = [&engine](GameObject* p) { return TaskItem::create(engine, p); };
    // Drawn on a layer of its own, with pointer input of its own, over the shortcut buttons.
    o->addComponent<Canvas>(engine.uiCamera())->setSortingOrder(kSortingOrder);
    return tasks;
}

void Tasks::init() {
    RectTransform& rect = rectOf(gameObject());
    if (!initialised_) {
        openedPos = rect.anchoredPosition();
        initialised_ = true;
    }
    if (Tweens* t = tweens()) t->killTarget(&rect);
    opened = false;
    rect.setAnchoredX(0);
    if (!wired_) {
        wired_ = true;
        if (vh::Button* b = ButtonClose.get()) b->addListener([this] { toggle(); });
        if (SimpleButton2* b = ButtonInfo.get()) {
            b->addClickListener([this] {
                close();
                FSMState* info = HudHooks::current().levelInfo ? HudHooks::current().levelInfo() : nullptr;
                if (!info) {
                    Log::warning("no level info screen");
                    return;
                }
                States::Instance().Push(info);
            });
        }
    }
    // The list keeps only the info button; the rows are made anew for this level.
    if (vh::VerticalLayoutGroup* list = VerticalLayoutGroup.get()) {
        SimpleButton2* info = ButtonInfo.get();
        std::vector<GameObject*> children = list->gameObject().children();
        for (GameObject* c : children) {
            if (info && c == &info->gameObject()) continue;
            c->scene().destroyNow(c);
        }
    }
    items_.clear();
    carriers_.destroy();
    MapLogic* logic = MapLogic::instance;
    if (!logic || !logic->hasContexts()) return;
    OtherContext& other = logic->getOtherContext();
    if (vh::VerticalLayoutGroup* list = VerticalLayoutGroup.get(); list && taskItemPrefab) {
        for (ecs::Entity* e : other.GetGroup(OtherMatcher::Goal())) {
            TaskItem* item = taskItemPrefab(&list->gameObject());
            if (!item) continue;
            item->init(*static_cast<OtherEntity*>(e));
            items_.emplace_back(item);
        }
        fit();
    }
    carriers_.other().AddAnyCompletedListener(this);
    if (RectTransform* r = TasksRect.get()) r->gameObject().setActive(false);
    const OtherEntity* level = other.currentMapLevelEntity();
    if (vh::Image* done = CompletedAll.get()) done->gameObject().setActive(level && level->isCompleted());
    if (SimpleButton2* b = ButtonInfo.get()) {
        const GLevel* current = logic->currentLevel();
        // On the last level the button is disabled; a grey button would still look tappable, so
        // it is not shown at all.
        b->SetEnabled1(current && current->next);
        b->gameObject().setActive(current && current->next);
    }
}

void Tasks::slideTo(float x, bool hideAtEnd) {
    RectTransform& rect = rectOf(gameObject());
    Tweens* t = tweens();
    if (!t) {
        rect.setAnchoredX(x);
        if (hideAtEnd)
            if (RectTransform* r = TasksRect.get()) r->gameObject().setActive(false);
        return;
    }
    t->killTarget(&rect);
    TweenRef tween = t->anchoredTo(&rect, {x, rect.anchoredPosition().y}, kSlideSeconds);
    if (hideAtEnd) {
        tween.onComplete([h = Handle<RectTransform>(TasksRect.get())] {
            if (RectTransform* r = h.get()) r->gameObject().setActive(false);
        });
    }
}

void Tasks::fit() {
    RectTransform& panel = rectOf(gameObject());
    const RectTransform* parent = panel.parentRect();
    if (!parent) return;
    float least = 0;
    for (const Handle<TaskItem>& h : items_)
        if (TaskItem* item = h.get())
            if (UiText* t = item->Text.get()) least = std::max(least, t->textSize().y + 2 * kRowMargin);
    const PanelFit f = fitPanel(items_.size(), parent->size(), least);
    for (const Handle<TaskItem>& h : items_)
        if (TaskItem* item = h.get()) item->setHeight(f.row);
    panel.setSizeDelta({panel.sizeDelta().x, f.panel});
    panel.setAnchoredY(f.y);
}

void Tasks::toggle() {
    const bool wasOpen = opened;
    opened = !opened;
    if (wasOpen) {
        close();
        return;
    }
    fit();  // the window may have turned since the rows were made
    if (RectTransform* r = TasksRect.get()) r->gameObject().setActive(true);
    slideTo(openedPos.x, false);
}

void Tasks::close() {
    opened = false;
    slideTo(0, true);
}

void Tasks::OnAnyCompleted(OtherEntity& entity) {
    if (!entity.isCurrentMapLevel()) return;
    if (vh::Image* done = CompletedAll.get()) done->gameObject().setActive(true);
}

}  // namespace vh
