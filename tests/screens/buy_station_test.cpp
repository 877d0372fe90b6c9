// The station purchase dialog: the discount multiplier and the gold price as tables of the
// designed values, what the dialog offers for each kind of area and configuration, and purchases
// by real taps on its buttons over a booted level.
#include "screens/buy_station.h"

#include <gtest/gtest.h>

#include "data/design_data.h"
#include "data/localization.h"
#include "popup_fixture.h"
#include "presentation/locked_areas.h"
#include "screens/store_hooks.h"
#include "screens/ui_names.h"
#include "simulation/map_logic.h"
#include "simulation/tutorial.h"
#include "ui/find.h"
#include "values/utils.h"

namespace vh {
namespace {

using test::PopupFixture;

TEST(StationGoldPrice, TheDesignedValues) {
    struct Case {
        int g;
        float m;
        int price;
        int badge;  // the badge's percent, 0 for none
    };
    const Case cases[] = {
        {100, 0.3f, 25, -75},
        {100, 0.4f, 50, -50},
        {100, 0.5f, 50, -50},
        {100, 0.7f, 75, -25},
        {100, 0.8f, 75, -25},
        {100, 0.9f, 99, 0},
        {400, 0.5f, 199, -51},
        {250, 0.9f, 225, -10},
        {20, 0.3f, 20, 0},
        {1, 0.9f, 1, 0},
        // A price at the end of the int range is held there, not taken past it.
        {2147483647, 0.9f, 1932735225, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.g) + " at " + std::to_string(c.m));
        const BuyStationState::GoldPrice p = BuyStationState::goldPrice(c.g, c.m);
        EXPECT_EQ(p.price, c.price);
        EXPECT_EQ(p.badge(), c.badge != 0);
        if (c.badge != 0) {
            EXPECT_EQ(p.shown - 100, c.badge);
        }
    }
}

struct Station : ::testing::Test {
    PopupFixture f;
    GConfig& config = const_cast<GConfig&>(*GGlobal::config);
    const bool goldBefore = config.singleStationPurchaseGold;

    ~Station() override {
        config.singleStationPurchaseGold = goldBefore;
        store_hooks::showGoldTab = nullptr;
    }

    // The first area of the level not open yet.
    StationInfo& closedArea() {
        for (StationInfo& s : f.level.layout().stations)
            if (s.data && !f.level.logic().IsStationBought(s.data)) return s;
        throw std::runtime_error("every area is open");
    }
    void setMaxCredits(const EngNotation& credits) {
        f.economic().ReplaceMaxMoney(credits, EngNotation::zero, credits, EngNotation::zero);
    }
    void open(const StationInfo& s) {
        BuyStationState::open(s);
        f.h.frame();
    }
    SimpleButton2& credits() { return *f.stationWindow().CreditsButton->getButton(); }
    SimpleButton2& gold() { return *f.stationWindow().GoldButton->getButton(); }
};

TEST_F(Station, TheMultiplierFollowsThePricesShareOfTheMostMoneyHeld) {
    struct Case {
        double maxCredits;
        double price;
        float m;
    };
    const Case cases[] = {
        {1000, 1000, 0.3f},
        {1000, 1001, 0.4f},
        {1000, 5000, 0.4f},
        {1000, 5001, 0.5f},
        {1000, 10001, 0.7f},
        {1000, 100001, 0.8f},
        {1000, 1000000, 0.8f},
        {1000, 1000001, 0.9f},
        {1000, 1, 0.3f},
        // Nothing held yet, or a damaged record: the very expensive branch, no division.
        {0, 50, 0.9f},
        {-10, 50, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " of " + std::to_string(c.maxCredits));
        setMaxCredits(EngNotation(c.maxCredits, 0));
        EXPECT_EQ(BuyStationState::getMult(EngNotation(c.price, 0)), c.m);
    }
    EXPECT_TRUE(f.log.contains(LogLevel::Info, "ss1: "));
}

TEST_F(Station, TheDialogOffersWhatTheAreaAndTheConfigurationAllow) {
    // Past the first level, whose own hint takes the tooltip's place.
    GLevel& level = GLevel::get(f.level.logic().currentLevel()->id);
    ASSERT_TRUE(level.tutorial);
    level.tutorial = false;
    struct Restore {
        GLevel& level;
        ~Restore() { level.tutorial = true; }
    } restore{level};
    const StationInfo& area = closedArea();
    const EngNotation price = f.level.logic().getNextStationPrice(*area.data);
    struct Case {
        const char* name;
        bool goldConfig;
        bool onlyGold;
        int goldPrice;
        double maxCreditsPerPrice;  // MaxMoney.credits as a share of the price; 0 for none held
        bool money;
        bool goldShown;
        int shownGold;
        const char* badge;  // null: no badge
        const char* error;  // null: no error line
    };
    const Case cases[] = {
        {"an ordinary area, gold off", false, false, 100, 1, true, false, 0, nullptr, nullptr},
        {"ratio exactly 1", true, false, 100, 1, true, true, 25, "-75%", nullptr},
        {"a very expensive area", true, false, 250, 1.0 / 2000, true, true, 225, "-10%", nullptr},
        {"a cheap gold price", true, false, 20, 1, true, true, 20, nullptr, nullptr},
        {"only gold, gold off", false, true, 120, 1, false, true, 120, nullptr, nullptr},
        {"no money held yet", true, false, 100, 0, true, true, 99, nullptr, nullptr},
        {"no gold price", true, false, 0, 1, true, false, 0, nullptr, "has no gold price"},
        {"only gold without a gold price", false, true, -5, 1, false, false, 0, nullptr, "has no gold price"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.singleStationPurchaseGold = c.goldConfig;
        GStation row = *area.data;
        row.onlyGold = c.onlyGold;
        row.goldPrice = c.goldPrice;
        StationInfo info = area;
        info.data = &row;
        setMaxCredits(price * c.maxCreditsPerPrice);
        f.log.clear();
        open(info);
        ASSERT_EQ(f.h.currentScreen(), "BuyStationState");
        BuyStationWindow& w = f.stationWindow();
        EXPECT_EQ(w.CreditsButton->gameObject().activeSelf(), c.money);
        EXPECT_EQ(w.GoldButton->gameObject().activeSelf(), c.goldShown);
        if (c.goldShown) {
            EXPECT_EQ(w.GoldButton->price(), c.shownGold);
        }
        // A lone offer sits midway between the art and the separator, not in the upper slot of two.
        if (c.money != c.goldShown) {
            Canvas::updateAll(f.h.engine.scene());
            GameObject* art = findWidget(f.h.engine.scene(), "BuyStationWindow/StationImage");
            ASSERT_NE(art, nullptr);
            GameObject& offer = c.money ? w.CreditsButton->gameObject() : w.GoldButton->gameObject();
            const float above = rectOf(*art).worldBounds().y - rectOf(offer).worldBounds().max().y;
            const float below = rectOf(offer).worldBounds().y - rectOf(*w.Separator).worldBounds().max().y;
            EXPECT_GT(below, 0.0f);
            EXPECT_NEAR(above, below, 0.05f * (above + below));
        }
        EXPECT_EQ(w.DiscountImage->activeSelf(), c.badge != nullptr);
        if (c.badge) {
            EXPECT_EQ(w.DiscountText->text(), c.badge);
        }
        if (c.error) {
            EXPECT_TRUE(f.log.contains(LogLevel::Error, c.error));
        } else {
            EXPECT_TRUE(f.log.errors().empty()) << f.log.errors().front();
        }
        if (c.goldShown && !c.onlyGold) {
            EXPECT_TRUE(f.log.contains(LogLevel::Info, "station gold price: $" + std::to_string(c.goldPrice) +
                                                           " $" + std::to_string(c.shownGold)));
        }
        EXPECT_EQ(w.dialog->TextTitle->text(),
                  Utils::replaceKey(Localization::Localize("open_station"), "{name}",
                                    presentation::areaName(&f.level.logic(), *area.data)));
        // The gold price's rule is told beside a gold price only.
        EXPECT_EQ(w.TooltipText->text(),
                  Localization::Localize(c.goldShown ? "BuyStation.Tooltip" : "BuyStation.Tooltip_credits"));
        States::Pop();
    }
}

TEST_F(Station, MoneyBuysTheAreaOnlyWhenThereIsEnough) {
    // The first level teaches the purchase: its hint replaces the tooltip and the separator goes.
    ASSERT_TRUE(f.level.logic().isTutorialLevel());
    const StationInfo& area = closedArea();
    const EngNotation price = f.level.logic().getNextStationPrice(*area.data);
    f.economic().ReplaceMoney(price * 0.5);
    open(area);
    EXPECT_EQ(f.stationWindow().TooltipText->text(), Localization::Localize("BuyStation.Tooltip_tutorial"));
    EXPECT_FALSE(f.stationWindow().Separator->activeSelf());
    EXPECT_FALSE(credits().isEnabled());
    ASSERT_TRUE(f.h.tap(ui_names::kBuyStationCredits));
    EXPECT_EQ(f.h.currentScreen(), "BuyStationState");
    EXPECT_FALSE(f.level.logic().IsStationBought(area.data));

    // Enough money now: the button follows on the next frame, and the tap opens the area once.
    f.economic().ReplaceMoney(price);
    f.h.frame();
    EXPECT_TRUE(credits().isEnabled());
    ASSERT_TRUE(f.h.tap(ui_names::kBuyStationCredits));
    EXPECT_EQ(f.h.currentScreen(), "PopupMapState");
    EXPECT_TRUE(f.level.logic().IsStationBought(area.data));
    EXPECT_TRUE(f.level.contexts().economic().money().value.isZero());
    EXPECT_FALSE(f.log.contains(LogLevel::Error, "pop this error"));
    EXPECT_FALSE(f.log.contains(LogLevel::Warning, "root"));
}

TEST_F(Station, GoldBuysTheAreaOrOpensTheStoresGoldTabBeneathWhichTheDialogWaits) {
    class StoreStandIn : public GameState<> {};
    States::Instance().AddState(std::make_unique<StoreStandIn>());
    int shown = 0;
    store_hooks::showGoldTab = [&] {
        ++shown;
        States::Push<StoreStandIn>();
    };
    config.singleStationPurchaseGold = true;
    const StationInfo& area = closedArea();
    setMaxCredits(f.level.logic().getNextStationPrice(*area.data));
    const int goldPrice = BuyStationState::goldPrice(area.data->goldPrice, 0.3f).price;

    f.level.contexts().game().ReplaceGold(goldPrice - 1);
    open(area);
    ASSERT_EQ(f.stationWindow().GoldButton->price(), goldPrice);
    EXPECT_FALSE(gold().isEnabled());
    ASSERT_TRUE(f.h.tap("BuyStationWindow/GoldButton"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f.h.currentScreen(), "StoreStandIn");
    EXPECT_TRUE(States::Instance().isPaused(States::State<BuyStationState>()));
    EXPECT_TRUE(f.level.contexts().input().GetGroup(InputMatcher::InputPurchaseStation()).count() == 0);

    // A purchase in the store while the dialog waits beneath: the dialog stays, with the error.
    OtherEntity& event = f.level.contexts().other().CreateEntity();
    event.AddStorePurchasedEvent(InputEntityRef());
    event.isEvent(true);
    f.level.step();
    EXPECT_TRUE(f.log.contains(LogLevel::Error, "pop this error BuyStationState -> StoreStandIn"));
    States::Pop();
    ASSERT_EQ(f.h.currentScreen(), "BuyStationState");

    f.level.contexts().game().ReplaceGold(goldPrice);
    f.h.frame();
    EXPECT_TRUE(gold().isEnabled());
    ASSERT_TRUE(f.h.tap("BuyStationWindow/GoldButton"));
    EXPECT_EQ(f.h.currentScreen(), "PopupMapState");
    EXPECT_EQ(shown, 1);
    f.level.step();
    EXPECT_TRUE(f.level.logic().IsStationBought(area.data));
    EXPECT_EQ(f.level.logic().GetPlayerGold(), 0);
}

TEST_F(Station, AStorePurchaseClosesTheDialogWhileItIsOnTop) {
    open(closedArea());
    OtherEntity& event = f.level.contexts().other().CreateEntity();
    event.AddStorePurchasedEvent(InputEntityRef());
    event.isEvent(true);
    f.level.step();
    EXPECT_EQ(f.h.currentScreen(), "PopupMapState");
    EXPECT_FALSE(f.log.contains(LogLevel::Error, "pop this error"));
}

// The first level's "station" thread from the dialog on: the map screen opens the dialog for the
// thread's cell, the thread then points at the credits button by its path, and a tap on that button
// buys the area and moves the thread on to its closing row.
TEST_F(Station, TheFirstLevelsStationThreadPlaysThroughTheCreditsButton) {
    Tutorial tutorial(f.level.logic());
    tutorial.OnTutorialStartedEvent(*f.level.contexts().other().tutorialEntity(), "station");
    ASSERT_TRUE(tutorial.isActive());
    tutorial.update();
    ASSERT_EQ(tutorial.current()->target.kind, TutorialTarget::Kind::Cell);
    const Point cell = tutorial.current()->target.cell;
    ASSERT_TRUE(tutorial.tapCell(cell, 1.0));
    tutorial.update();

    // What the map screen does with a tap on a cell of a closed area.
    const StationInfo* area = nullptr;
    for (const StationInfo& s : f.level.layout().stations)
        for (const CellData& c : s.cells)
            if (c.pos == cell) area = &s;
    ASSERT_TRUE(area);
    ASSERT_FALSE(f.level.logic().IsStationBought(area->data));
    f.economic().ReplaceMoney(f.level.logic().getNextStationPrice(*area->data));
    open(*area);

    const TutorialRow* row = tutorial.current();
    ASSERT_EQ(row->target.kind, TutorialTarget::Kind::Object);
    EXPECT_TRUE(namesMatch(row->target.path, ui_names::kBuyStationCredits));
    EXPECT_EQ(findWidget(f.h.engine.scene(), row->target.path), &credits().gameObject());
    ASSERT_TRUE(f.h.tap(row->target.path));
    ASSERT_TRUE(tutorial.tapTarget(2.0));
    tutorial.update();
    EXPECT_TRUE(f.level.logic().IsStationBought(area->data));
    EXPECT_EQ(f.h.currentScreen(), "PopupMapState");

    // The closing row waits for its next button.
    ASSERT_TRUE(tutorial.current()->nextButton);
    ASSERT_TRUE(tutorial.tapTarget(3.0));
    tutorial.update();
    EXPECT_FALSE(tutorial.isActive());
}

// The dialog opens on one area; every area name of the texts, in either language, goes into its
// title on one line.
TEST_F(Station, TheTitleHoldsEveryAreasNameOnOneLine) {
    open(closedArea());
    UiText* title = f.stationWindow().dialog->TextTitle.get();
    ASSERT_NE(title, nullptr);
    f.stationWindow().setTitle("Open");
    const float oneLine = title->textSize().y;
    const GDItem& open = GDItem::get("open_station");
    int names = 0;
    for (const GDItem* row : GDItem::items()) {
        if (!row->id.starts_with("station.")) continue;
        for (const auto& [format, name] : {std::pair{&open.en, &row->en}, std::pair{&open.ru, &row->ru}}) {
            const std::string shown = Utils::replaceKey(*format, "{name}", *name);
            f.stationWindow().setTitle(shown);
            EXPECT_LE(title->textSize().y, oneLine) << row->id << ": \"" << shown << "\"";
            EXPECT_FALSE(title->overflowing())
                << row->id << ": \"" << shown << "\" needs " << title->textSize().x << " in "
                << title->rectTransform().size().x;
            ++names;
        }
    }
    EXPECT_GT(names, 20);
    States::Pop();
}

}  // namespace
}  // namespace vh
