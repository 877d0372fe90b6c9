/*
 * Builds the store window and drives its tabs, cards and skin inventory. StoreUI registers the
 * state and the ways in, then prepares the hidden window over several frames so the first opening
 * has less to do. The set-up turns the item catalogue into one tab per seller with its own scroll
 * list, and each entry refreshes the cards, applies a requested tab and subscribes to purchase and
 * skin events. Sale cards live in items and bought skins in skins: the former stay after set-up,
 * the latter are rebuilt on a full refresh. Handles are checked before use because scene objects
 * can go away before the state does.
 */
#include "screens/store_state.h"

#include <algorithm>
#include <exception>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/log.h"
#include "platform/shell.h"
#include "presentation/art_names.h"
#include "presentation/global.h"
#include "presentation/map_view.h"
#include "presentation/view_services.h"
#include "screens/hud_bars.h"
#include "screens/states.h"
#include "screens/store_hooks.h"
#include "simulation/map_logic.h"
#include "simulation/systems/store_system.h"
#include "ui/scene_utils.h"
#include "values/utils.h"

namespace vh {

namespace {

using presentation::ButtonColorType;
using presentation::SpriteAsset;

// Vertical offsets count down from the panel's top edge. The strip is 150 high and centred at 285,
// so it spans 210 to 360 and overlaps the frame, which starts at 348, by 12. The tabs then look
// joined to the frame.
constexpr Vec2 kPanelSize{1000, 1620};
constexpr Vec2 kTabSize{176, 150};
constexpr float kTabSpacing = 15;
constexpr float kTabsTop = 285;  // centre of the strip below the panel's top edge
constexpr float kFrameTop = 348;
constexpr float kScrollTop = 366;
constexpr float kSide = 30;
constexpr int kTabIconPixels = 112;
constexpr Color kTitleInk{255, 255, 255, 255};
constexpr Color kTransparent{255, 255, 255, 0};
// From the safe area's top to the panel: the counters' strip and a margin.
constexpr float kCountersClearance = SharedTopUI::kBackHeight + 8;

Engine* engine() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->engine() : nullptr;
}

Tweens* tweens() {
    presentation::ViewServices* s = presentation::ViewServices::current();
    return s ? &s->tweens() : nullptr;
}

// An empty sprite name leaves the image without art for the caller to fill in later, as the tab
// icon does. Raycasts are off so that the art does not take taps meant for the hit area behind it.
vh::Image* image(Engine& engine, GameObject* parent, std::string_view name, std::string_view sprite,
                 Vec2 size) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    RectTransform& r = rectOf(*o);
    r.place({0.5f, 0.5f}, size);
    auto* img = o->addComponent<vh::Image>(engine.sprites());
    if (!sprite.empty()) img->setSprite(sprite, static_cast<int>(size.x), static_cast<int>(size.y));
    img->setRaycastTarget(false);
    return img;
}

Tab* buildTab(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* o = scene.create("Tab", parent);
    rectOf(*o).place({0.5f, 0.5f}, kTabSize);
    // The hit area: the tab's own art moves away from it (Back) or is hidden (Front).
    auto* hit = o->addComponent<vh::Image>(engine.sprites());
    hit->setColor(kTransparent);
    auto* tab = o->addComponent<Tab>();
    tab->Back = image(engine, o, "Back", art::sprite("Sprites/ui/store_tab_back"), kTabSize);
    tab->Front = image(engine, o, "Front", art::sprite("Sprites/ui/store_tab_front"), kTabSize);
    vh::Image* icon = image(engine, o, "Icon", "", {kTabIconPixels, kTabIconPixels});
    rectOf(icon->gameObject()).setAnchoredY(4);
    tab->IconImage = icon;
    tab->Button = o->addComponent<vh::Button>();
    // The press shows on the icon; the hit area stays invisible.
    tab->Button->setTargetGraphic(icon);
    hit->setColor(kTransparent);
    return tab;
}

// Moves the object under parent as its first child, where it stays on screen as it was.
void moveUnderAsFirst(GameObject& object, GameObject& parent) {
    // Size and screen bounds are read before the reparenting, which changes what the object's
    // position is relative to.
    RectTransform& r = rectOf(object);
    const Vec2 size = r.size();
    const UiRect world = r.worldBounds();
    object.setParent(&parent, false);
    object.setAsFirstSibling();
    r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r.setPivot({0.5f, 0.5f});
    // With both anchors on one point, the size delta is the size itself.
    r.setSizeDelta(size);
    const Vec3 local = parent.inverseTransformPoint({world.center().x, world.center().y, 0});
    // The local point is measured from the parent's pivot, but the anchored position from its
    // centre, where the anchors are. A local point of (100, 50) in a parent whose centre is (0,
    // -20) gives (100, 70).
    const Vec2 centre = rectOf(parent).rect().center();
    r.setAnchoredPosition({local.x - centre.x, local.y - centre.y});
}

template <typename C>
void show(const Handle<C>& c, bool shown) {
    if (C* p = c.get()) p->gameObject().setActive(shown);
}

// The panel hangs below the top bar's counters, so a player sees their credits and gold while
// buying: its foot stays where a tall panel's foot is, and nothing covers or dims the counters. In
// a landscape window it gets shorter to end above the bottom bar (its cards scroll).
void hangBelowCounters(Engine& engine, const window_builder::DialogParts& parts) {
    GameObject* area = parts.panel->parent();
    if (GameObject* cover = area->findDeep("TopCover")) engine.scene().destroyNow(cover);
    // The dim moves out of the window root into the panel's area, where it can stop below the
    // counters; as first child it stays behind the panel.
    if (GameObject* dim = parts.window->findDeep("Dim")) {
        dim->setParent(area, false);
        dim->setAsFirstSibling();
        rectOf(*dim).stretch(0, 0, 0, SharedTopUI::kBackHeight);
    }
    RectTransform& panel = rectOf(*parts.panel);
    // What the top edge loses, the height loses too, so the foot stays put. With a clearance of
    // 100 and a margin of 20, the height drops by 80 to 1540, and 100 + 1540 equals the former 20
    // + 1620.
    const float lowered = kCountersClearance - window_builder::kSafeTopMargin;
    panel.place({0.5f, 1.0f}, {kPanelSize.x, kPanelSize.y - lowered}, {0, -kCountersClearance});
    parts.fit->setMode(WindowFit::Mode::Shrink);
    parts.fit->setRoom(kCountersClearance, WindowFit::kBarClearance);
}

}  // namespace

// --- window

StoreWindow* StoreWindow::create(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    GameObject* root = scene.create(std::string(kName), parent);
    rectOf(*root).stretch();
    window_builder::DialogParts parts = window_builder::dialog(engine, root, "Dialog", kPanelSize);
    parts.dialog->TextTitle->setColor(kTitleInk);
    hangBelowCounters(engine, parts);

    GameObject* frame = scene.create("Frame", parts.panel);
    rectOf(*frame).stretch(kSide, kSide, kSide, kFrameTop);
    auto* frameArt = frame->addComponent<vh::Image>(engine.sprites());
    frameArt->setSprite(art::sprite("Sprites/ui/store_frame"), 96, 96);
    frameArt->setType(ImageType::Sliced);
    frameArt->setBorders({36, 36, 36, 36});
    frameArt->setRaycastTarget(false);

    // This scroll view is a template: createTab() clones it for each tab and setUp() then destroys
    // it, so spacing and padding set here reach the tabs' lists through the clones.
    GameObject* scrollRoot = scene.create("ScrollRect", parts.panel);
    ScrollView* scroll = buildVerticalScrollView(*scrollRoot);
    rectOf(*scrollRoot).stretch(kSide + 10, kSide + 12, kSide + 10, kScrollTop);
    if (RectTransform* content = scroll->content()) {
        if (auto* column = content->gameObject().getComponent<VerticalLayoutGroup>()) {
            column->setSpacing(18);
            column->setPadding({0, 0, 8, 24});
        }
    }
    scroll->setHorizontal(false);

    GameObject* tabs = scene.create(std::string(kTabsName), parts.panel);
    rectOf(*tabs).place({0.5f, 1.0f}, {kPanelSize.x - 2 * kSide, kTabSize.y},
                        {0, -kTabsTop + kTabSize.y / 2});
    // With the pivot in the middle, the position below sets the strip's centre, which is what
    // kTabsTop measures.
    rectOf(*tabs).setPivot({0.5f, 0.5f});
    rectOf(*tabs).setAnchoredPosition({0, -kTabsTop});
    auto* layout = tabs->addComponent<HorizontalLayoutGroup>();
    layout->setSpacing(kTabSpacing);
    layout->setChildAlignment(UiAlignment::MiddleCenter);

    auto* window = root->addComponent<StoreWindow>();
    window->dialog = parts.dialog;
    window->Tabs = tabs;
    window->ScrollRect = scroll;
    window->TabsLayout = layout;
    Engine* e = &engine;
    // The prefabs are functions that build a fresh object under the given parent. They keep the
    // engine's address, so the engine must outlive the window.
    window->TabPrefab = [e](GameObject* p) { return buildTab(*e, p); };
    window->storeItemPrefab = [e](GameObject* p) { return store_builder::card(*e, p, false); };
    // Icons are stored from index 0 while sellers count from 1, so seller 3 finds its icon at
    // index 2. createTab() relies on this order.
    for (int seller = 1; seller <= StoreState::kSkinsSeller; ++seller) {
        window->TabIcons.push_back(
            {std::string(art::kStoreTabIcons) + std::to_string(seller), kTabIconPixels, kTabIconPixels});
    }
    window->TabIconPlaceholder = {art::sprite("Sprites/ui/store_tab_unknown"), kTabIconPixels,
                                  kTabIconPixels};
    return window;
}

void StoreUI::onCreate() {
    States& states = States::Instance();
    // The stack can outlive this component, so a second store UI must reuse the state already
    // there and not add another.
    const bool registered = std::any_of(states.states().begin(), states.states().end(),
                                        [](const auto& s) { return dynamic_cast<StoreState*>(s.get()); });
    if (!registered) states.AddState(std::make_unique<StoreState>());
    // Screens that sell for gold send a player short of it here.
    store_hooks::showGoldTab = &StoreState::showGoldTab;
    // The sellers on the map open their own tab.
    presentation::MapView::openStore = &StoreState::openSeller;
    // The state and the hooks are in place before this point, so they exist even when there is no
    // engine to build a window with.
    Engine* e = engine();
    if (!e) return;
    window = StoreWindow::create(*e, &gameObject());
    onWindowCreated();
}

void StoreUI::onUpdate(float) {
    StoreWindow* w = window.get();
    // One stage runs per frame: the set-up first, once the level has settled, then the warm-up in
    // steps. A failed prepare() changes nothing and is tried again on the next update.
    if (!w || warmer_.done()) return;
    if (!w->initialized) {
        StoreState* state = States::State<StoreState>();
        if (!warmer_.levelPastFirstFrames(state ? state->Logic() : nullptr) || !state->prepare(*this)) return;
        warmer_.start(w->gameObject());
        return;
    }
    // Reached with the warm-up not started when the player opened the store before prepare() had
    // its turn; the entry did the set-up then.
    if (!warmer_.started()) warmer_.start(w->gameObject());
    warmer_.step();
}

// --- ways in

void StoreState::showGoldTab() {
    auto* store = States::State<StoreState>();
    if (!store) return;
    // The tab is chosen after the entry because a first opening creates its tabs and cards there.
    // No pop happens, so closing the store returns to the screen that asked for gold.
    store->postEnterActionOnce = [store] {
        store->highlight([](const GStore& item) { return item.type == StoreItemTypes::Gold; });
        store->selectTabByID(kGoldSeller);
    };
    States::Instance().Push(store);
}

void StoreState::openFromBottomBar() {
    auto* store = States::State<StoreState>();
    if (!store) return;
    States& states = States::Instance();
    // The bar's button works as a toggle: it closes a store that is on top, and otherwise clears
    // the stack down to the map before opening it.
    if (states.currentState() == store) {
        states.Pop();
        return;
    }
    States::PopToMapState();
    states.Push(store);
}

void StoreState::openSeller(int seller) {
    auto* store = States::State<StoreState>();
    if (!store) return;
    States::PopToMapState();
    // Has to be set before the push, since xOnEntered() reads it to choose the tab.
    store->selectedTabId = seller;
    States::Instance().Push(store);
}

// --- entry and set-up

StoreWindow* StoreState::window() const {
    return ui ? ui->window.get() : nullptr;
}

void StoreState::xOnEntered() {
    StoreWindow* w = window();
    if (!w) return;
    // Comes before the refresh and the tab choice, which both work on the cards and tabs that
    // setUp() creates.
    w->init(this, [this, w] { setUp(*w); });
    // The strip settles in the frames after the first showing (a routine needs a shown window).
    if (!tabsSettled_) {
        // Marked at once, so later entries do not start the routine again and move the tab backs
        // twice.
        tabsSettled_ = true;
        w->startRoutine(settleTabs());
    }
    updateState();
    // Zero means that no tab was asked for, and the one selected last stays open. Clearing the
    // request keeps it from deciding the next entry too.
    if (selectedTabId != 0) {
        selectTabByID(selectedTabId);
        selectedTabId = 0;
    }
    otherEntityListener().AddAnyStorePurchasedEventListener(this);
    economicEntityListener().AddAnyCurrentSkinListener(this);
}

Tab* StoreState::createTab(int seller) {
    StoreWindow* w = window();
    GameObject* strip = w ? w->Tabs.get() : nullptr;
    ScrollView* scrollTemplate = w ? w->ScrollRect.get() : nullptr;
    // Checked before anything is built. The template is gone once setUp() ends, so tabs can be
    // created only during the set-up.
    if (!strip || !scrollTemplate || !w->TabPrefab) return nullptr;
    Tab* tab = w->TabPrefab(strip);
    if (!tab) return nullptr;
    tab->seller = seller;
    tab->gameObject().setName(std::string(StoreWindow::kTabNamePrefix) + std::to_string(seller));
    // Each tab scrolls its own list, which keeps its position while another tab is shown. It
    // starts hidden until selectTab() shows it.
    ScrollView* view = cloneScrollView(*scrollTemplate, scrollTemplate->gameObject().parent());
    if (view) {
        view->gameObject().setName("ScrollRect" + std::to_string(seller));
        view->gameObject().setActive(false);
        view->addValueChangedListener([](Vec2) { Shell::activateHighFps(); });
        tab->ScrollRect = view;
    }
    show(tab->Back, true);
    show(tab->Front, false);
    // For seller 0 the index wraps round to a huge value, so the test below checks the seller
    // before it uses the index.
    const size_t index = static_cast<size_t>(seller - 1);
    const SpriteAsset* icon = seller >= 1 && index < w->TabIcons.size() ? &w->TabIcons[index] : nullptr;
    if (!icon) {
        Log::warning("no tab icon for seller " + std::to_string(seller));
        icon = &w->TabIconPlaceholder;
    }
    if (vh::Image* img = tab->IconImage.get()) img->setSprite(icon->name, icon->width, icon->height);
    tabs.emplace_back(tab);
    return tab;
}

StoreItem* StoreState::addCard(StoreWindow& w, Tab& tab, const GStore& item) {
    ScrollView* view = tab.ScrollRect.get();
    RectTransform* content = view ? view->content() : nullptr;
    if (!content || !w.storeItemPrefab) return nullptr;
    StoreItem* card = w.storeItemPrefab(&content->gameObject());
    if (!card) return nullptr;
    card->gameObject().setName(item.id);
    // This is the item's own seller, even for a card placed in the gold tab: an item of seller 2
    // listed there still has tab 2, and highlight() passes that number on.
    card->tab = item.seller;
    card->init(&item, false);
    // Both copies of an item shown in two tabs are recorded, so refreshes reach the two of them.
    items.emplace_back(card);
    return card;
}

void StoreState::setUp(StoreWindow& w) {
    if (ScrollView* scroll = w.ScrollRect.get())
        scroll->addValueChangedListener([](Vec2) { Shell::activateHighFps(); });
    // The strip and both lists are emptied first, so the set-up starts without tabs or cards left
    // from before.
    if (GameObject* strip = w.Tabs.get()) utils::DestroyChildren(strip, true);
    tabs.clear();
    items.clear();
    // These two are made without looking at the catalogue: the gold tab also takes the ranked
    // items, and the skins tab gets its cards later, in updateState().
    goldTab = createTab(kGoldSeller);
    inventoryTab = createTab(kSkinsSeller);

    const bool weedsHidden = GGlobal::config && GGlobal::config->weedsUiHidden;
    for (GStore* item : GStore::items()) {
        // Seller 0 has no tab of its own; such an item can still appear in the gold tab through
        // its priority.
        if (item->seller == 0) continue;
        if (weedsHidden &&
            (item->type == StoreItemTypes::Pesticides || item->type == StoreItemTypes::Chainsaw))
            continue;
        auto found = std::find_if(tabs.begin(), tabs.end(),
                                  [&](const Handle<Tab>& t) { return t.get() && t->seller == item->seller; });
        // A seller's tab is made when its first item turns up, and later items of that seller find
        // it in the list.
        Tab* tab = found != tabs.end() ? found->get() : createTab(item->seller);
        if (tab) addCard(w, *tab, *item);
    }

    std::vector<GStore*> ranked;
    for (GStore* item : GStore::items()) {
        if (item->priority != 0) ranked.push_back(item);
    }
    // Lower numbers come first and ties keep the catalogue's order: A, B and C with priorities 2,
    // 1 and 2 become B, A, C. Priority 0 means unranked.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const GStore* a, const GStore* b) { return a->priority < b->priority; });
    if (Tab* gold = goldTab.get()) {
        for (GStore* item : ranked) addCard(w, *gold, *item);
    }

    // The sort and the loop after it dereference the handles unchecked, so dead ones have to go
    // first.
    std::erase_if(tabs, [](const Handle<Tab>& t) { return !t; });
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const Handle<Tab>& a, const Handle<Tab>& b) { return a->seller < b->seller; });
    // Tabs were created in catalogue order, so the strip is rearranged by seller. Going upwards
    // keeps a later move from shifting a tab already placed.
    for (const Handle<Tab>& t : tabs) t->gameObject().setSiblingIndex(t->seller - 1);

    // The template is no longer needed after the last clone, and left in place it would be an
    // extra, empty list in the panel.
    if (ScrollView* scroll = w.ScrollRect.get()) w.gameObject().scene().destroy(&scroll->gameObject());
    w.ScrollRect = {};

    for (const Handle<Tab>& t : tabs) {
        if (vh::Button* b = t->Button.get()) {
            // The listener holds a handle and not a pointer, so a tap after the tab is destroyed
            // does nothing.
            b->addListener([this, tab = t] {
                if (Tab* target = tab.get()) selectTab(target);
            });
        }
    }
    if (!tabs.empty()) selectTab(tabs.front().get());
}

bool StoreState::prepare(StoreUI& owner) {
    MapLogic* logic = Logic();
    StoreWindow* w = owner.window.get();
    if (!logic || !logic->hasContexts() || !w) return false;
    // The set-up reaches the window through the screen's interface, which the entry binds.
    StoreUI* bound = ui;
    // createTab() and selectTab() find the window through ui, which may not be bound before the
    // first entry. The old value is put back so that preparing does not count as an entry.
    ui = &owner;
    w->init(this, [this, w] { setUp(*w); });
    ui = bound;
    return true;
}

Routine StoreState::settleTabs() {
    // Waits a frame so that the strip is shown and can be laid out before its positions are read.
    co_await nextFrame();
    StoreWindow* w = window();
    if (w) {
        if (HorizontalLayoutGroup* layout = w->TabsLayout.get()) {
            // The strip keeps the places of its last pass, so that pass must have run.
            ui::forceLayout(layout->gameObject());
            // The layout is switched off before the backs move, because their new places are
            // computed from where the tabs stand now and must not shift afterwards.
            layout->setEnabled(false);
        }
        BaseDialog* d = w->dialog.get();
        if (d) {
            // Tabs not selected are drawn behind the panel's content frame, the selected one over it.
            for (const Handle<Tab>& t : tabs) {
                // Only the parent changes: the tab's Back handle still points at the image, so
                // selectTab() goes on showing and hiding it.
                if (vh::Image* back = t ? t->Back.get() : nullptr)
                    moveUnderAsFirst(back->gameObject(), d->gameObject());
            }
        }
    }
    co_await nextFrame();
}

// --- tabs

void StoreState::selectTab(Tab* tab) {
    // The old tab is reset before the new one is shown, so selecting the same tab again leaves it
    // visible. A null tab just clears the selection.
    if (Tab* previous = selectedTab.get()) {
        show(previous->ScrollRect, false);
        show(previous->Front, false);
        show(previous->Back, true);
    }
    selectedTab = tab;
    if (!tab) return;
    show(tab->ScrollRect, true);
    show(tab->Front, true);
    show(tab->Back, false);
    StoreWindow* w = window();
    BaseDialog* d = w ? w->dialog.get() : nullptr;
    // The title key is built from the seller, so seller 2 shows the text of "storetab.2".
    if (UiText* title = d ? d->TextTitle.get() : nullptr)
        title->setText(Localization::Localize("storetab." + std::to_string(tab->seller)));
}

void StoreState::selectTabByID(int seller) {
    auto found = std::find_if(tabs.begin(), tabs.end(),
                              [seller](const Handle<Tab>& t) { return t.get() && t->seller == seller; });
    // An unknown seller leaves the current tab as it is.
    if (found == tabs.end()) return;
    Tab* tab = found->get();
    selectTab(tab);
    ScrollView* view = tab->ScrollRect.get();
    Tweens* t = tweens();
    // Position 1 is the top of the list. Without tweens the tab is still selected, but keeps its
    // scroll position.
    if (view && t) view->tweenVerticalTo(*t, 1, kScrollToTopSeconds);
}

void StoreState::highlight(const std::function<bool(const GStore&)>& predicate) {
    for (const Handle<StoreItem>& h : items) {
        StoreItem* card = h.get();
        if (!card || !card->data) continue;
        // Cards that do not match are deselected, so an earlier highlight goes away. The seller of
        // the last match stays in selectedTabId, where xOnEntered() picks it up.
        const bool sel = predicate(*card->data);
        card->select(sel);
        if (sel) selectedTabId = card->tab;
    }
}

// --- refresh

void StoreState::updateState() {
    for (const Handle<StoreItem>& h : items) {
        if (StoreItem* card = h.get()) card->updateState();
    }
    updateValues();

    for (const Handle<StoreItem>& h : skins) {
        // Destroyed at once, so old skin cards do not share the list with the new ones until the
        // end of the frame.
        if (StoreItem* card = h.get()) card->gameObject().scene().destroyNow(&card->gameObject());
    }
    skins.clear();
    StoreWindow* w = window();
    Tab* inventory = inventoryTab.get();
    ScrollView* view = inventory ? inventory->ScrollRect.get() : nullptr;
    RectTransform* content = view ? view->content() : nullptr;
    if (w && content && w->storeItemPrefab && screens_detail::hasLevelContexts()) {
        EconomicContext& economic = screens_detail::levelContexts().economic();
        if (economic.hasPlayerInventory() && economic.playerInventory().boughtSkins) {
            for (const std::string& skin : *economic.playerInventory().boughtSkins) {
                StoreItem* card = w->storeItemPrefab(&content->gameObject());
                if (!card) continue;
                card->initAsInventory(skin);
                // Kept apart from items, so highlighting, rewind values and the purchase lookup
                // pass over inventory cards.
                skins.emplace_back(card);
            }
        }
    }
    // Runs last because the cards just made still need their button state and label.
    updateSkinsState();
}

void StoreState::updateValues() {
    if (!screens_detail::hasLevelContexts()) return;
    EconomicContext& economic = screens_detail::levelContexts().economic();
    for (const Handle<StoreItem>& h : items) {
        StoreItem* card = h.get();
        if (!card || !card->data) continue;
        // Production is multiplied by seconds: 30 minutes are 1800 seconds, so a production of 5
        // shows 9000. A card whose figure is not available yet keeps what it showed.
        const double seconds = card->data->durationMinuts * 60.0;
        if (card->data->type == StoreItemTypes::RewindMoney && economic.hasMinersProduction()) {
            card->showRewindValue(art::textSprite("money"), economic.minersProduction().value * seconds);
        } else if (card->data->type == StoreItemTypes::RewindScience && economic.hasScienceStats()) {
            card->showRewindValue(art::textSprite("science"), economic.scienceStats().production * seconds);
        }
    }
}

void StoreState::updateSkinsState() {
    std::string current;
    if (screens_detail::hasLevelContexts()) {
        EconomicContext& economic = screens_detail::levelContexts().economic();
        if (economic.hasCurrentSkin()) current = economic.currentSkin().value;
    }
    for (const Handle<StoreItem>& h : skins) {
        StoreItem* card = h.get();
        StoreButton* b = card ? card->Button.get() : nullptr;
        SimpleButton2* sb = b ? b->getButton() : nullptr;
        if (!sb) continue;
        // A card is matched to the current skin by its object's name. With no current skin the
        // text stays empty, so named cards remain selectable.
        const bool selected = card->gameObject().name() == current;
        // The skin in use has its button disabled through Flag1 alone, so other reasons on the
        // button are left as they were.
        sb->SetEnabled1(!selected);
        sb->setText1(selected ? Localization::Localize("Selected") + " " +
                                    Utils::createTMPSprite(art::textSprite("completed"))
                              : Localization::Localize("Select"));
    }
}

// --- model events

void StoreState::OnAnyStorePurchasedEvent(OtherEntity&, const InputEntityRef& inputEntity) {
    Log::info("OnAnyStorePurchasedEvent");
    // An exception is logged here and does not reach the code that raised the event.
    try {
        InputEntity* command = inputEntity.get();
        if (!command || !command->hasInputPurchaseStore()) return;
        const GStore* item = command->inputPurchaseStore().data;
        if (!item) return;
        // Items are compared by address, which works because cards keep pointers to the
        // catalogue's own entries. The search stops at the first card, and own-tab cards were
        // added before the ranked copies.
        auto found = std::find_if(items.begin(), items.end(),
                                  [item](const Handle<StoreItem>& h) { return h.get() && h->data == item; });
        if (found == items.end()) {
            Log::error("not found item " + item->id);
            return;
        }
        (*found)->setEntity();
        // Purchases with one of these flags refresh the whole store, inventory included; for
        // others, updating the card found is enough.
        if (Utils::containsAnyFlag(item->flags, StoreFlags::PCM)) updateState();
    } catch (const std::exception& e) {
        Log::error(std::string("OnAnyStorePurchasedEvent failed: ") + e.what());
    }
}

// A change of skin alters labels and buttons but not what is owned, so the inventory cards are
// kept and not rebuilt.
void StoreState::OnAnyCurrentSkin(EconomicEntity&, const std::string&) {
    updateSkinsState();
}

}  // namespace vh
