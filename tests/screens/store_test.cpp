// The store screen through real taps on a running level: tabs and the ways in, gold and
// advertisement purchases as the simulation applies them, the gold tab when gold is short, skins,
// owned items, and the carousel under the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "presentation/map_view.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "simulation/systems/ad_reward_system.h"
#include "support/level_harness.h"
#include "support/screen_harness.h"
#include "ui/find.h"
#include "values/utils.h"

namespace vh {
namespace {

class PlainUI : public StateUI {};
class MapState : public GameState<PlainUI> {};

using Names = std::vector<std::string>;

// The map screen with the store over a headless level.
struct Store {
    // The defaults suit tests that only tap and read: no drawing backend and a small canvas.
    explicit Store(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : h(kind, width, height) {
        h.addUI<PlainUI>("MapUI");
        ui = h.addUI<StoreUI>("StoreUI");
        States::Instance().AddState(std::make_unique<MapState>());
        States::Instance().StartFrom("MapState");
        GameContext& game = level.contexts.game();
        // Everything countable starts at zero, so a test states what the player owns, and with no
        // gold a price in gold cannot be paid until setGold is called.
        game.ReplaceGold(0);
        game.ReplaceTools(0);
        game.ReplacePlates(0);
        game.ReplaceWeedTools(0);
        EconomicContext& economic = level.contexts.economic();
        // One owned skin, which is also the current one, so the skin tab starts with the single
        // card skin_0.
        economic.ReplacePlayerInventory(std::make_shared<std::vector<std::string>>(Names{"skin_0"}));
        economic.ReplaceCurrentSkin("skin_0");
        // Hands the outcome of an advertisement to the simulation as input, so a reward arrives
        // with the next step and not inside the tap. The lambda keeps this, so a Store must stay
        // where it was built.
        h.ads.setResultSink([this](const std::string& placement, bool rewarded) {
            postAdViewResult(level.contexts.input(), placement, rewarded);
        });
    }
    // The screens' listener carriers live in the level's contexts: the stack goes first.
    ~Store() { States::reset(); }

    StoreState& store() { return *States::State<StoreState>(); }
    void setGold(int gold) { level.contexts.game().ReplaceGold(gold); }
    int gold() { return level.contexts.game().gold().value; }
    // The simulation step that applies what the taps made and tells the screens.
    void step() {
        // The simulation goes first and the frame second; labels read without that frame could
        // still show the state before the step.
        level.step();
        h.frame();
    }
    size_t commands() {
        size_t n = 0;
        // Counts purchases waiting for the simulation. A tap that is accepted raises the count at
        // once, and the step brings it back to zero.
        for (InputEntity* e : level.contexts.input().GetEntities()) n += e->hasInputPurchaseStore() ? 1 : 0;
        return n;
    }
    int selectedSeller() {
        Tab* t = store().selectedTab.get();
        // Sellers start at 1, so 0 can stand for no selected tab.
        return t ? t->seller : 0;
    }
    std::string title() { return store().window()->dialog->TextTitle->text(); }
    GameObject* widget(const std::string& path) { return findWidget(h.engine.scene(), path); }
    // The cards of a seller's tab, by name, in order.
    Names cards(int seller) {
        Names out;
        GameObject* content = widget("StoreWindow/ScrollRect" + std::to_string(seller) + "/Content");
        // A missing tab gives an empty list, so the comparison in the test fails instead of the
        // helper crashing.
        if (!content) return out;
        for (GameObject* c : content->children()) {
            // An object marked for destruction can still be among the children, so a card being
            // replaced would otherwise be listed along with its successor.
            if (!c->destroying()) out.push_back(c->name());
        }
        return out;
    }
    StoreButton* priceButton(const std::string& path) {
        GameObject* o = widget(path);
        // Null both for a path that finds nothing and for an object without a StoreButton.
        return o ? o->getComponent<StoreButton>() : nullptr;
    }
    std::string buttonText(const std::string& path) {
        StoreButton* b = priceButton(path);
        // Text[0] is the button's main line, the price or a state such as "purchased"; Text[1],
        // read by other tests, is the smaller line under it.
        return b ? b->getButton()->Text[0]->text() : "";
    }

    test::ScreenHarness h;
    test::LevelHarness level;
    StoreUI* ui = nullptr;
    // Members are built before the constructor's body runs, so lines logged while the screens are
    // set up are captured too.
    LogCapture log;
};

// buyPath(2, "tools_3") gives "StoreWindow/ScrollRect2/tools_3/ButtonBuy". The seller has to be
// named because one item can have a card in two tabs.
std::string buyPath(int seller, const std::string& id) {
    return "StoreWindow/ScrollRect" + std::to_string(seller) + "/" + id + "/ButtonBuy";
}

TEST(Store, SellerTabsTheGoldAndSkinsTabsAndTheWaysIn) {
    Store s;
    StoreState::openFromBottomBar();
    ASSERT_EQ(s.h.currentScreen(), "StoreState");
    std::vector<int> sellers;
    for (const Handle<Tab>& t : s.store().tabs) sellers.push_back(t->seller);
    EXPECT_EQ(sellers, (std::vector<int>{1, 2, 3, 4, 5}));
    for (int seller = 1; seller <= 5; ++seller) {
        GameObject* tab = s.widget("StoreWindow/Tab" + std::to_string(seller));
        ASSERT_TRUE(tab);
        // The list above gives the order of the tabs in the store's own data; this checks their
        // order in the scene, where seller 1 is child 0.
        EXPECT_EQ(tab->siblingIndex(), seller - 1);
    }
    EXPECT_EQ(s.selectedSeller(), 1) << "the first entry opens the first seller";
    EXPECT_EQ(s.title(), Localization::Localize("storetab.1"));

    // Seller tabs list their rows in design order; the gold tab its own rows, then every row with
    // a priority in priority order (a row with a seller and a priority has a card in both).
    EXPECT_EQ(s.cards(2), (Names{"tools_3", "tools_10", "remove_all_junk", "chainsaw_5", "pesticides",
                                 "plates_3", "plates_10"}));
    // all_stations and skin_meadow turn up again in the gold tab below, since they have a priority
    // as well as a seller.
    EXPECT_EQ(s.cards(3), (Names{"all_stations", "skin_meadow", "skin_dusk"}));
    EXPECT_EQ(s.cards(4), (Names{"gold_ad", "boost_x2", "remove_all_junk", "all_stations", "skin_meadow"}));
    EXPECT_EQ(s.cards(5), (Names{"skin_0"}));

    ASSERT_TRUE(s.h.tap("StoreWindow/Tab3"));
    EXPECT_EQ(s.selectedSeller(), 3);
    EXPECT_EQ(s.title(), Localization::Localize("storetab.3"));
    // Tabs that are not selected keep their content in the scene but inactive, so the path still
    // finds seller 1's list.
    EXPECT_TRUE(s.widget("StoreWindow/ScrollRect3")->activeInHierarchy());
    EXPECT_FALSE(s.widget("StoreWindow/ScrollRect1")->activeInHierarchy());
    ASSERT_TRUE(s.h.tap("StoreWindow/ButtonClose"));
    EXPECT_EQ(s.h.currentScreen(), "MapState");

    StoreState::openFromBottomBar();
    EXPECT_EQ(s.selectedSeller(), 3) << "a later opening keeps the tab the player left";
    // Called with the store already current, the same entry point closes it.
    StoreState::openFromBottomBar();
    EXPECT_EQ(s.h.currentScreen(), "MapState") << "the store button closes the store it opened";

    // A hook that has to be set before it can be called, so the test stops here if the store has
    // not filled it in.
    ASSERT_TRUE(presentation::MapView::openStore) << "the map's sellers reach the store";
    presentation::MapView::openStore(2);
    EXPECT_EQ(s.h.currentScreen(), "StoreState");
    EXPECT_EQ(s.selectedSeller(), 2) << "a seller on the map opens its own tab";
    // Only the map is paused below, so this way in pushes the store once, as the bottom bar does.
    EXPECT_EQ(s.h.depth(), 1u);

    // A seller without a tab changes nothing.
    s.store().selectTabByID(9);
    EXPECT_EQ(s.selectedSeller(), 2);
}

// What the first opening would draw, and what of it is not drawn yet.
struct Undrawn {
    // The totals are kept beside the undrawn counts so that the test can tell a window with
    // everything drawn from a window with nothing in it.
    int images = 0, texts = 0, undrawnImages = 0, undrawnTexts = 0;
};
// Adds up the object and all its descendants in out, so the caller passes a zeroed struct.
// Activity is not checked on purpose of the count: hidden tabs are included along with the open
// one.
void countUndrawn(GameObject& o, Undrawn& out) {
    for (vh::Image* image : o.getComponents<vh::Image>()) {
        // An image without a sprite, like an empty text below, has nothing to draw and would count
        // as undrawn for ever.
        if (!image->hasSprite()) continue;
        ++out.images;
        out.undrawnImages += image->drawnSprite() ? 0 : 1;
    }
    for (UiText* text : o.getComponents<UiText>()) {
        if (text->text().empty()) continue;
        ++out.texts;
        out.undrawnTexts += text->image() ? 0 : 1;
    }
    for (GameObject* c : o.children()) countUndrawn(*c, out);
}

TEST(Store, AHiddenStoreIsBuiltAfterTheLevelsFirstFramesAndDrawnAheadThenOpensAsOneBuiltOnEntry) {
    Store s;
    // Runs exactly the number of frames the store waits; the single frame after the check is the
    // one in which the tabs must appear.
    for (int i = 0; i < StoreUI::kPrepareAfterFrames; ++i) s.h.frame();
    EXPECT_TRUE(s.store().tabs.empty()) << "nothing is built in the level's first frames";
    s.h.frame();
    ASSERT_EQ(s.store().tabs.size(), 5u);
    EXPECT_EQ(s.h.currentScreen(), "MapState");
    // Drawing ahead goes on over later frames, so the hidden window gets plenty of them before its
    // images and texts are counted.
    for (int i = 0; i < 600; ++i) s.h.frame();
    Undrawn before;
    countUndrawn(s.ui->window->gameObject(), before);
    // Without these lower bounds the two zero checks below would also pass for an empty window.
    EXPECT_GT(before.images, 10);
    EXPECT_GT(before.texts, 10);
    EXPECT_EQ(before.undrawnImages, 0);
    EXPECT_EQ(before.undrawnTexts, 0);

    StoreState::openFromBottomBar();
    ASSERT_EQ(s.h.currentScreen(), "StoreState");
    // From here on the checks match those of a store built on entry: first seller, its title, the
    // skin cards and the order of the tabs.
    EXPECT_EQ(s.selectedSeller(), 1);
    EXPECT_EQ(s.title(), Localization::Localize("storetab.1"));
    EXPECT_EQ(s.cards(5), (Names{"skin_0"}));
    for (int seller = 1; seller <= 5; ++seller)
        EXPECT_EQ(s.widget("StoreWindow/Tab" + std::to_string(seller))->siblingIndex(), seller - 1);
    // The strip settles in the frames after the first showing, as on a store built on entry.
    s.h.frame();
    s.h.frame();
    s.h.frame();
    HorizontalLayoutGroup* strip = s.ui->window->TabsLayout.get();
    ASSERT_TRUE(strip);
    // Once the strip has settled its layout group is switched off; the tap that follows shows that
    // the tabs still react.
    EXPECT_FALSE(strip->enabled());
    ASSERT_TRUE(s.h.tap("StoreWindow/Tab3"));
    EXPECT_EQ(s.selectedSeller(), 3);
}

TEST(Store, ASellerWithoutATabIconShowsThePlaceholder) {
    Store s;
    // Leaves icons for sellers 1 and 2, so seller 3 is the first without one. It has to come
    // before the opening, which builds the tabs and picks their icons; no frame has run that could
    // have built them earlier.
    s.ui->window->TabIcons.resize(2);
    StoreState::openSeller(3);
    Tab* tab = s.widget("StoreWindow/Tab3")->getComponent<Tab>();
    EXPECT_EQ(tab->IconImage->spriteName(), s.ui->window->TabIconPlaceholder.name);
    EXPECT_TRUE(s.log.contains(LogLevel::Warning, "no tab icon for seller 3"));
}

TEST(Store, AGoldPurchaseChangesTheModelOncePerTap) {
    struct Case {
        double gap;
        size_t commands;
    };
    // The two gaps lie on either side of the button's half-second guard: at 0.3 the second tap is
    // swallowed, at 0.6 it makes a second command.
    for (const Case c : {Case{0.3, 1}, Case{0.6, 2}}) {
        SCOPED_TRACE(c.gap);
        Store s;
        s.setGold(100);
        StoreState::openSeller(1);
        s.h.frame();
        const std::string path = buyPath(1, "boost_x2");
        // The tap itself takes two frames, so they are taken off the wait to make the gap run from
        // one click to the next.
        const double tapSeconds = 2 * test::ScreenHarness::kFrame;
        ASSERT_TRUE(s.h.tap(path));
        s.h.advance(c.gap - tapSeconds);
        ASSERT_TRUE(s.h.tap(path));
        EXPECT_EQ(s.commands(), c.commands);
        EXPECT_EQ(s.log.contains(LogLevel::Info, "disabled StoreButton fast double click"), c.commands == 1);
        EXPECT_EQ(s.gold(), 100) << "the step pays";
        s.step();
        // Each command costs 25, so 100 becomes 75 after one and 50 after two.
        EXPECT_EQ(s.gold(), 100 - 25 * static_cast<int>(c.commands));
        EXPECT_EQ(s.commands(), 0u);
        EXPECT_EQ(s.buttonText(path), Localization::Localize("purchased")) << "a running map item";
    }
}

TEST(Store, AnAdvertisementPriceMakesItsCommandOnlyWhenAnAdvertisementIsReady) {
    struct Case {
        const char* name;
        std::vector<AdOutcome> script;
        size_t made;
        // A closed advertisement still makes a command, but after the step it has paid nothing:
        // made is 1 and gold stays 0.
        int gold;
    };
    const Case cases[] = {
        {"rewarded", {AdOutcome::Rewarded}, 1, 5},
        {"closed", {AdOutcome::Closed}, 1, 0},
        {"none ready", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        // Outcomes are queued in the advertisement backend; with an empty script no advertisement
        // is ready.
        for (AdOutcome o : c.script) s.h.ads.script(o);
        StoreState::openSeller(4);
        s.h.frame();
        const std::string path = buyPath(4, "gold_ad");
        StoreButton* button = s.priceButton(path);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->getButton()->hasDisabledFlag(SimpleButtonFlags::AdState), c.script.empty());
        ASSERT_TRUE(s.h.tap(path));
        // Past the interface's own check: the click itself asks again.
        button->lastClickTime = -1e9;
        if (c.script.empty()) button->onClick2();
        EXPECT_EQ(s.commands(), c.made);
        s.step();
        EXPECT_EQ(s.gold(), c.gold);
        EXPECT_EQ(s.commands(), 0u) << "nothing is left waiting";
    }
}

// Grey says the player cannot pay; a video offer whose video has not loaded looks waiting instead,
// and each says why on its second line.
TEST(Store, APriceThatCannotBePaidNowSaysWhy) {
    // The fixture starts with no gold and no advertisement queued, so both kinds of price are
    // blocked at the start.
    Store s;
    StoreState::openSeller(4);
    s.h.frame();
    auto note = [&](StoreButton* b) {
        UiText* second = b->getButton()->Text[1].get();
        // A hidden second line counts as empty, whatever text it still holds.
        return second->gameObject().activeSelf() ? second->text() : std::string();
    };
    auto sprite = [](StoreButton* b) { return b->getButton()->getImage()->spriteName(); };

    StoreButton* video = s.priceButton(buyPath(4, "gold_ad"));
    // Taken from the same tab as the video offer, so one opening shows both reasons side by side.
    StoreButton* gold = s.priceButton(buyPath(4, "remove_all_junk"));
    ASSERT_TRUE(video && gold);
    EXPECT_TRUE(video->getButton()->waitingForVideo());
    EXPECT_EQ(sprite(video), "Sprites/ui/button_video_wait");
    EXPECT_EQ(note(video), Localization::Localize("store.NoVideo"));
    EXPECT_FALSE(gold->getButton()->waitingForVideo());
    EXPECT_EQ(sprite(gold), "Sprites/ui/button_gray");
    EXPECT_EQ(note(gold), Localization::Localize("store.NotEnoughGold"));

    // A video loads and the gold arrives: both show their own colour and the owner's line.
    s.h.ads.script(AdOutcome::Rewarded);
    s.setGold(1000);
    s.h.frame();
    s.h.frame();
    EXPECT_FALSE(video->getButton()->waitingForVideo());
    EXPECT_NE(sprite(video), "Sprites/ui/button_video_wait");
    EXPECT_EQ(note(video), Localization::Localize("store.WatchAD"));
    EXPECT_NE(sprite(gold), "Sprites/ui/button_gray");
    // A price in gold that can be paid has nothing to explain, so its second line is gone.
    EXPECT_EQ(note(gold), "");
}

// A video boost the player has running says so alone: the "watch a video" line goes with the
// offer and comes back with it.
TEST(Store, ARunningVideoBoostSaysPurchasedAndNothingUnderIt) {
    Store s;
    // With a video ready from the start, the first note is the "watch" line and not the "no video"
    // one.
    s.h.ads.script(AdOutcome::Rewarded);
    StoreState::openSeller(1);
    s.h.frame();
    s.h.frame();
    const std::string path = buyPath(1, "boost_ad");
    StoreButton* video = s.priceButton(path);
    ASSERT_NE(video, nullptr);
    auto note = [&] {
        UiText* second = video->getButton()->Text[1].get();
        return second->gameObject().activeSelf() ? second->text() : std::string();
    };
    EXPECT_EQ(note(), Localization::Localize("store.WatchAD"));
    // Puts the running boost into the model directly, without a tap or an advertisement, so only
    // the button's refresh is tested.
    s.level.addStoreItem("boost_ad");
    s.h.frame();
    s.h.frame();
    EXPECT_EQ(s.buttonText(path), Localization::Localize("purchased"));
    EXPECT_EQ(note(), "");
}

TEST(Store, AGoldPriceThePlayerCannotPayOpensTheGoldTabWithTheGoldItemsFlashing) {
    Store s;
    StoreState::openSeller(1);
    s.h.frame();
    // The fixture's gold is 0, so the tap makes no command and leads to the gold tab, seller 4.
    ASSERT_TRUE(s.h.tap(buyPath(1, "boost_x2")));
    EXPECT_EQ(s.commands(), 0u);
    EXPECT_EQ(s.h.currentScreen(), "StoreState");
    EXPECT_EQ(s.selectedSeller(), 4);
    EXPECT_TRUE(s.log.contains(LogLevel::Info, "State Enter StoreState"));
    auto frame = [&](int seller, const char* id) {
        return s.widget("StoreWindow/ScrollRect" + std::to_string(seller) + "/" + id + "/ImageSelected")
            ->getComponent<vh::Image>();
    };
    vh::Image* flash = frame(4, "gold_ad");
    EXPECT_TRUE(flash->gameObject().activeSelf());
    EXPECT_FALSE(frame(4, "boost_x2")->gameObject().activeSelf()) << "only gold items flash";
    s.h.advance(1.9);
    EXPECT_FLOAT_EQ(flash->alpha(), 1) << "held for two seconds";
    // 2.5 seconds after the tap the fade is half done, so alpha should be near 0.5; the wide
    // bounds leave room for frame steps.
    s.h.advance(0.6);
    EXPECT_LT(flash->alpha(), 0.75f);
    EXPECT_GT(flash->alpha(), 0.25f);
    // 3.1 seconds in all, just past the two of holding and the one of fading.
    s.h.advance(0.6);
    EXPECT_FLOAT_EQ(flash->alpha(), 0) << "faded out in one more";

    // The player looks elsewhere and leaves; the next opening picks the flashed card's tab.
    ASSERT_TRUE(s.h.tap("StoreWindow/Tab2"));
    ASSERT_TRUE(s.h.tap("StoreWindow/ButtonClose"));
    StoreState::openFromBottomBar();
    // The player left on tab 2, and normally that tab would be kept; here the flashed card decides
    // instead.
    EXPECT_EQ(s.selectedSeller(), 4);
}

TEST(Store, SkinsAreBoughtAndSwitchedAndTheCurrentOneCannotBePressed) {
    Store s;
    s.setGold(500);
    StoreState::openSeller(3);
    s.h.frame();
    const std::string skinPrice = buyPath(3, "skin_meadow");
    ASSERT_TRUE(s.h.tap(skinPrice));
    s.step();  // paid and granted; the skin is put on in the next step
    s.step();
    // The skin costs 200 of the 500.
    EXPECT_EQ(s.gold(), 300);
    EXPECT_EQ(s.buttonText(skinPrice), Localization::Localize("purchased"));
    ASSERT_TRUE(s.h.tap(skinPrice));
    EXPECT_EQ(s.commands(), 0u) << "an owned permanent item ignores clicks";

    ASSERT_TRUE(s.h.tap("StoreWindow/Tab5"));
    // The shop's row and the skin it grants have different ids: buying skin_meadow adds skin_1 to
    // this tab.
    EXPECT_EQ(s.cards(5), (Names{"skin_0", "skin_1"}));
    const std::string selected =
        Localization::Localize("Selected") + " " + Utils::createTMPSprite("completed");
    // Looks the button up anew at each call, so the checks hold even if the cards are rebuilt when
    // the skin changes.
    auto skin = [&](const char* id) { return s.priceButton(buyPath(5, id))->getButton(); };
    EXPECT_EQ(skin("skin_1")->Text[0]->text(), selected);
    EXPECT_FALSE(skin("skin_1")->isEnabled());
    EXPECT_EQ(skin("skin_0")->Text[0]->text(), Localization::Localize("Select"));
    EXPECT_TRUE(skin("skin_0")->isEnabled());

    ASSERT_TRUE(s.h.tap(buyPath(5, "skin_0")));
    // The tap only asks for the change; the simulation's step sets the current skin, and both
    // buttons swap their lines.
    s.step();
    EXPECT_EQ(s.level.contexts.economic().currentSkin().value, "skin_0");
    EXPECT_EQ(skin("skin_0")->Text[0]->text(), selected);
    EXPECT_EQ(skin("skin_1")->Text[0]->text(), Localization::Localize("Select"));
    ASSERT_TRUE(s.h.tap(buyPath(5, "skin_0")));
    s.step();
    EXPECT_EQ(s.level.contexts.economic().currentSkin().value, "skin_0") << "the current skin takes no tap";
}

TEST(Store, OwnedItemsShowPurchasedOnlyWhenPermanentAndNotCollectible) {
    struct Case {
        const char* id;
        // Read with the last column, "p" alone shows as purchased, "pc" does not, "m" does, and a
        // row without flags does not.
        const char* flags;  // the row's flags for the case
        int seller;
        bool purchased;
    };
    const Case cases[] = {
        {"skin_dusk", "p", 3, true},
        {"research_boost", "pc", 1, false},
        {"boost_x2", "m", 1, true},
        {"tools_3", "", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Store s;
        // Enough gold for the items that can still be bought, so a missing command means the item
        // counts as owned and not that the price was too high.
        s.setGold(1000);
        GStore& row = GStore::get(c.id);
        const std::string flags = row.flags;
        // The row is shared design data, taken by reference, so it is changed before the store is
        // opened and put back at the end of the pass; otherwise later tests would see the altered
        // flags.
        row.flags = c.flags;
        s.level.addStoreItem(c.id);
        StoreState::openSeller(c.seller);
        s.h.frame();
        const std::string path = buyPath(c.seller, c.id);
        EXPECT_EQ(s.buttonText(path) == Localization::Localize("purchased"), c.purchased);
        ASSERT_TRUE(s.h.tap(path));
        // An item shown as purchased ignores the tap, while the others can be bought again.
        EXPECT_EQ(s.commands(), c.purchased ? 0u : 1u);
        row.flags = flags;
    }
}

TEST(Store, CardsFollowTheModel) {
    Store s;
    s.setGold(100);
    // The setting is global and is needed only while the tab is being built, so it goes back right
    // after the opening and the cards keep what they were built with.
    GGlobal::config->weedsUiHidden = true;
    StoreState::openSeller(2);
    GGlobal::config->weedsUiHidden = false;
    const Names supplies = s.cards(2);
    EXPECT_EQ(std::count(supplies.begin(), supplies.end(), "pesticides"), 0);
    EXPECT_EQ(std::count(supplies.begin(), supplies.end(), "chainsaw_5"), 0);
    EXPECT_EQ(std::count(supplies.begin(), supplies.end(), "tools_3"), 1) << "only weed items are hidden";

    // Value and state lines of a count item, refreshed as the count changes.
    GameObject* plates = s.widget("StoreWindow/ScrollRect2/plates_3");
    s.level.contexts.game().ReplacePlates(7);
    s.h.frame();
    const std::string plate = Utils::createTMPSprite("plate");
    // The 3 is what the card sells, the 7 below what the player holds; only the second follows the
    // model.
    EXPECT_EQ(findPath(plates, "TextValue")->getComponent<UiText>()->text(), plate + " 3");
    EXPECT_EQ(findPath(plates, "TextState")->getComponent<UiText>()->text(),
              Localization::Localize("you_have") + " " + plate + " 7");
    EXPECT_TRUE(findPath(plates, "RectState")->activeSelf()) << "a display-count row keeps its stock line";

    // A rewind card shows only while there is production to rewind, and what it earns.
    GameObject* rewind = s.widget("StoreWindow/ScrollRect1/rewind_money");
    ASSERT_TRUE(s.h.tap("StoreWindow/Tab1"));
    EXPECT_FALSE(rewind->activeSelf());
    s.level.contexts.economic().ReplaceMinersProduction(EngNotation(12, 0));
    // Production alone does not bring the card out at this point; the store is closed and opened
    // again before it is expected to show.
    ASSERT_TRUE(s.h.tap("StoreWindow/ButtonClose"));
    StoreState::openFromBottomBar();
    EXPECT_TRUE(rewind->activeSelf());
    UiText* value = findPath(rewind, "TextValue")->getComponent<UiText>();
    const std::string money = Utils::createTMPSprite("money");
    // Production times 7200: 12 gives 86400 here, and 30 gives 216000 below.
    EXPECT_EQ(value->text(), money + " " + (EngNotation(12, 0) * 7200.0).ToString());
    s.level.contexts.economic().ReplaceMinersProduction(EngNotation(30, 0));
    s.h.advance(0.1);  // refreshed on the fixed step while the store is current
    EXPECT_EQ(value->text(), money + " " + (EngNotation(30, 0) * 7200.0).ToString());

    // A row with a seller and a priority has two cards; a purchase reaches one of them, and a
    // purchase of a row without a card is reported.
    s.setGold(500);
    ASSERT_TRUE(s.h.tap("StoreWindow/Tab3"));
    ASSERT_TRUE(s.h.tap(buyPath(3, "skin_meadow")));
    EXPECT_EQ(s.commands(), 1u);
    // Built by hand because income_x has no card in the store to tap. It waits beside the tapped
    // skin purchase, and one step applies both.
    InputEntity& income = s.level.contexts.input().CreateEntity();
    income.AddInputPurchasePrice(EngNotation(20, 0), BuyType::Gold);
    income.AddInputPurchaseStore(&GStore::get("income_x"), 0, 1);
    income.isApplyReward(true);
    s.step();
    EXPECT_EQ(s.buttonText(buyPath(3, "skin_meadow")), Localization::Localize("purchased"));
    ASSERT_TRUE(s.h.tap("StoreWindow/Tab4"));
    // The notice reaches only one of the row's two cards, yet both must read as purchased, since
    // they show the same owned item.
    EXPECT_EQ(s.buttonText(buyPath(4, "skin_meadow")), Localization::Localize("purchased"));
    EXPECT_TRUE(s.log.contains(LogLevel::Error, "not found item income_x"));
    EXPECT_FALSE(s.log.contains(LogLevel::Error, "not found item skin_meadow"));
}

TEST(Store, AnUnknownItemHidesItsPriceButton) {
    Store s;
    StoreButton* b = store_builder::priceButton(s.h.engine, &s.h.mainCanvas->gameObject(), "Lone",
                                                {0.5f, 0.5f}, store_builder::kPriceButtonSize);
    // An unknown id hides the button and leaves it without data instead of showing a price for
    // nothing. The second init shows that the hiding is not final: a known id brings the same
    // button back.
    b->init(std::string_view("no_such_item"));
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(b->getData(), nullptr);
    EXPECT_TRUE(s.log.contains(LogLevel::Error, "store item not found no_such_item"));
    b->init(std::string_view("tools_3"));
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_FALSE(b->isAdButton());
}

// --- carousel

struct Carousel {
    Carousel() {
        // Built straight on the main canvas, outside the store's window, so the store need not be
        // open. The Store member comes first because its harness supplies the scene.
        carousel = store_builder::carousel(s.h.engine, &s.h.mainCanvas->gameObject());
        s.h.frame();
    }
    Names cardItems() {
        Names out;
        // A card without data shows as "?", so it fails the comparison instead of crashing it.
        for (const Handle<StoreItem>& c : carousel->items) out.push_back(c->data ? c->data->id : "?");
        return out;
    }
    // An empty string stands for no centred card, as in the cases without items.
    std::string centred() { return carousel->centred() ? carousel->centred()->id : ""; }

    Store s;
    CarouselStore* carousel = nullptr;
};

TEST(StoreCarousel, CardsDotsAndAutoScrollUnderTheManualClock) {
    struct Case {
        const char* name;
        Names items;  // "-": an item without an icon
        Names cards;
        std::string centred;
        int dot;
        bool arrows;
        std::string centredLater;  // after 6 s
        int dotLater;
    };
    // The items repeat along the strip, starting with the last one, so there are neighbours on
    // both sides. With three items the card at index 2, tools_10, is centred first with dot 0 lit;
    // one step later it is index 3, chainsaw_5, with dot 1.
    const Case cases[] = {
        {"three items",
         {"tools_3", "tools_10", "chainsaw_5"},
         {"chainsaw_5", "tools_3", "tools_10", "chainsaw_5", "tools_3", "tools_10"},
         "tools_10",
         0,
         true,
         "chainsaw_5",
         1},
        {"one item", {"tools_3"}, Names(8, "tools_3"), "tools_3", 0, false, "tools_3", 0},
        {"no items", {}, {}, "", -1, false, "", -1},
        {"no item with an icon", {"-"}, {}, "", -1, false, "", -1},
    };
    // Declared outside the loop because the carousel is given its address and not a copy.
    GStore noIcon;
    noIcon.id = "no_icon";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Carousel t;
        std::vector<const GStore*> items;
        for (const std::string& id : k.items) items.push_back(id == "-" ? &noIcon : &GStore::get(id));
        t.carousel->init(items);
        EXPECT_EQ(t.cardItems(), k.cards);
        EXPECT_EQ(t.centred(), k.centred);
        EXPECT_EQ(t.carousel->litPoint(), k.dot);
        EXPECT_EQ(t.carousel->ButtonLeft->gameObject().activeSelf(), k.arrows);
        EXPECT_EQ(t.carousel->ButtonRight->gameObject().activeSelf(), k.arrows);
        const bool any = !k.cards.empty();
        EXPECT_EQ(t.carousel->Movable->gameObject().activeSelf(), any);
        EXPECT_EQ(t.carousel->ButtonPurchase->gameObject().activeSelf(), any);
        EXPECT_EQ(bool(t.carousel->coro), k.arrows) << "only a strip that can move scrolls by itself";
        const float x = t.carousel->Movable->anchoredPosition().x;
        // 5.9 seconds and then 0.2 put the two readings just before and just after the first
        // automatic step at six.
        t.s.h.advance(5.9);
        EXPECT_EQ(t.centred(), k.centred) << "nothing moves in the first six seconds";
        t.s.h.advance(0.2);
        EXPECT_EQ(t.centred(), k.centredLater);
        EXPECT_EQ(t.carousel->litPoint(), k.dotLater);
        if (!k.arrows) {
            EXPECT_FLOAT_EQ(t.carousel->Movable->anchoredPosition().x, x);
        }
        if (any) {
            // The purchase button must follow the strip, or a tap would buy an item other than the
            // one in the middle.
            EXPECT_EQ(t.carousel->ButtonPurchase->getData()->id, k.centredLater);
            EXPECT_EQ(t.carousel->TextItemName->text(),
                      StoreItem::getItemTitle(*t.carousel->ButtonPurchase->getData()));
        }
    }
}

TEST(StoreCarousel, TheStripGlidesEachStepAndAnArrowStopsTheAutoScrollUntilShownAgain) {
    Carousel t;
    t.carousel->init({&GStore::get("tools_3"), &GStore::get("tools_10"), &GStore::get("chainsaw_5")});
    const float step = t.carousel->step;
    // With a step of zero the position checks below would hold without any movement.
    ASSERT_GT(step, 0);
    EXPECT_FLOAT_EQ(t.carousel->Movable->anchoredPosition().x, -2 * step);
    t.s.h.advance(6.1);
    t.s.h.advance(0.5);
    // The step began at six seconds, and by 6.6 the glide is over; the strip is then within one
    // unit of its third place.
    EXPECT_NEAR(t.carousel->Movable->anchoredPosition().x, -3 * step, 1);
    // This reaches 8.6 seconds, past the second automatic step at eight.
    t.s.h.advance(2);
    EXPECT_EQ(t.carousel->current, -4) << "then every two seconds";

    ASSERT_TRUE(t.s.h.tap("Carousel/ButtonLeft"));
    EXPECT_EQ(t.carousel->current, -3);
    // Long enough for several automatic steps, had the arrow not stopped them.
    t.s.h.advance(10);
    EXPECT_EQ(t.carousel->current, -3) << "an arrow stops the automatic steps";

    t.carousel->gameObject().setActive(false);
    t.carousel->gameObject().setActive(true);
    // The full first wait applies again, not the two seconds between later steps. The place is
    // kept: the strip goes on from -3 to -4.
    t.s.h.advance(6.1);
    EXPECT_EQ(t.carousel->current, -4) << "shown again, it starts over";
}

}  // namespace
}  // namespace vh
