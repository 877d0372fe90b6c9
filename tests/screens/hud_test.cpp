// The map window's HUD over a running level: numbers set at once during the catch-up and run
// over one step afterwards, the income texts, the sell bar's fill and blinking, the coin showers'
// spacing, the bottom bar's screen toggles, the tutorial level's bar, the reward icons and their
// pool, the ascension and overflow buttons, and the sell button while the train is away.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "screens/tween_value.h"
#include "simulation/offline_catch_up.h"
#include "simulation/time_utils.h"
#include "support/hud_fixture.h"
#include "ui/canvas.h"
#include "values/utils.h"

namespace vh {
namespace {

using test::HudFixture;

EconomicEntity& xBank(HudFixture& f) {
    return *f.contexts().economic().xEnergyBankEntity();
}

const std::string& text(const Handle<UiText>& t) {
    return t->text();
}

// Moves the level's clock back so the next catch-up simulates that long.
void awayFor(HudFixture& f, double seconds) {
    MapLogic& logic = f.m.level.logic();
    const int64_t now = f.m.level.utcClock().utcTicks();
    logic.getEconomicContext().ReplaceLastWorldTime(
        UtcTime(now - static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond))));
}

TEST(Hud, CatchUpShowsValuesAtOnceAndLaterChangesRunOverOneStepFromTheLastShown) {
    HudFixture f;
    f.bootNewGame("level1");
    TopMenuItem& credits = *f.top().CreditsItem.get();
    TopMenuItem& gold = *f.top().GoldItem.get();
    MapLogic& logic = f.m.level.logic();
    logic.getEconomicContext().ReplaceMoney(EngNotation(1500, 0));
    awayFor(f, 2 * 3600);
    const size_t tweensBefore = f.m.tweens.activeCount();
    const CatchUpReport result = OfflineCatchUp::resumeGame(logic, true);
    ASSERT_GT(result.steps, 100);
    // Every value is on screen without a tween having been started for it.
    EXPECT_EQ(text(credits.ValueText), logic.GetPlayerMoney().ToString());
    EXPECT_EQ(text(gold.ValueText), std::to_string(logic.GetPlayerGold()));
    EXPECT_LE(f.m.tweens.activeCount(), tweensBefore);

    // A change now runs from the value shown last to the new one over one step.
    const EngNotation shown = logic.GetPlayerMoney();
    const EngNotation target = shown + EngNotation(40, 3);
    logic.getEconomicContext().ReplaceMoney(target);
    f.step();
    f.run(TimeUtils::DELTA_TIME / 2);
    const std::string halfway = text(credits.ValueText);
    EXPECT_NE(halfway, shown.ToString());
    EXPECT_NE(halfway, target.ToString());
    f.run(TimeUtils::DELTA_TIME);
    EXPECT_EQ(text(credits.ValueText), logic.GetPlayerMoney().ToString());
    EXPECT_TRUE(EngNotation::ExactEqual{}(credits.currentValue, logic.GetPlayerMoney()));

    // Gold is a whole number.
    logic.getGameContext().ReplaceGold(1234);
    f.step();
    f.run(TimeUtils::DELTA_TIME + 0.1);
    EXPECT_EQ(text(gold.ValueText), "1234");
}

// Running numbers on two texts at once, a newer number on a text whose older one still runs, and a
// text that changes from a format string to a format function: each text shows only its own
// numbers, the newer number is what a text shows, and no format stays behind.
TEST(Hud, RunningNumbersKeepToTheirTextAndTheNewestWins) {
    HudFixture f;
    f.bootNewGame("level1");
    UiText* a = f.top().CreditsItem->ValueText.get();
    UiText* b = f.top().GoldItem->ValueText.get();
    ASSERT_TRUE(a && b);
    f.run(1);
    EngNotation shownA(0, 0);
    EngNotation shownB(0, 0);
    HudNumbers::TweenValue(shownA, EngNotation(100, 0), a, std::string("{} kWh"), true);
    HudNumbers::TweenValue2(shownB, EngNotation(7000, 0), b, nullptr, true);
    f.run(TimeUtils::DELTA_TIME + 0.1);
    EXPECT_EQ(a->text(), "100 kWh");
    EXPECT_EQ(b->text(), EngNotation(7000, 0).ToString());

    // Halfway through one number the next one starts from the target of the first.
    HudNumbers::TweenValue2(shownA, EngNotation(200, 0), a, nullptr, true);
    f.run(TimeUtils::DELTA_TIME / 2);
    HudNumbers::TweenValue2(
        shownA, EngNotation(400, 0), a, [](const EngNotation& v) { return std::to_string(v.ToInt()); }, true);
    f.run(TimeUtils::DELTA_TIME / 4);
    const int between = std::stoi(a->text());
    EXPECT_GT(between, 200);
    EXPECT_LT(between, 400);
    f.run(TimeUtils::DELTA_TIME + 0.1);
    EXPECT_EQ(a->text(), "400");
    EXPECT_EQ(b->text(), EngNotation(7000, 0).ToString());
}

TEST(Hud, IncomeTexts) {
    struct Case {
        EngNotation value;
        const char* text;
    };
    HudFixture f;
    f.bootNewGame("level1");
    for (const Case& c : {Case{EngNotation(1500, 0), "+1.50K/s"}, Case{EngNotation::zero, "0/s"},
                          Case{EngNotation(-2.5, 3), "-2.50K/s"}, Case{EngNotation(12, 0), "+12/s"},
                          // Below a thousand the whole number would misstate a rate.
                          Case{EngNotation(3.66, 0), "+3.66/s"}, Case{EngNotation(-0.5, 0), "-0.50/s"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HudNumbers::formatAddPerSeconds(c.value), c.text);
    }
    Localization::setLanguage("ru");
    EXPECT_EQ(HudNumbers::formatAddPerSeconds(EngNotation(3, 0)), "+3/с");
}

TEST(Hud, SellBarFillsWithTheBankAndBlinksWhileItIsFull) {
    HudFixture f;
    f.bootNewGame("level1");
    SellButton2& sell = f.sell();
    vh::Image& bar = *sell.ProgressImage.get();
    EconomicEntity& bank = xBank(f);
    const EngNotation max(200, 0);
    struct Case {
        double value;
        float fill;
    };
    for (const Case& c : {Case{0, 0.014f}, Case{200, 0.9868f}, Case{100, 0.5004f}}) {
        SCOPED_TRACE(c.value);
        f.hud->OnEnergy(bank, EngNotation(c.value, 0), max);
        f.run(TimeUtils::DELTA_TIME + 0.1);
        EXPECT_NEAR(bar.fillAmount(), c.fill, 1e-4);
    }
    // A bank without room leaves the bar as it is.
    f.hud->OnEnergy(bank, EngNotation(5, 0), EngNotation::zero);
    f.run(TimeUtils::DELTA_TIME + 0.1);
    EXPECT_NEAR(bar.fillAmount(), 0.5004f, 1e-4);

    // Full: the bar blinks, down to clear white and back.
    f.hud->OnEnergy(bank, max, max);
    EXPECT_TRUE(f.hud->blinking());
    f.run(0.3);
    EXPECT_LT(bar.color().a, 40);
    f.run(0.3);
    EXPECT_GT(bar.color().a, 215);
    // A sale stops it and puts the colour back.
    f.run(0.15);
    f.hud->OnAnySellEnergyEvent(f.contexts().game().CreateEntity(), max);
    EXPECT_FALSE(f.hud->blinking());
    EXPECT_EQ(bar.color(), (Color{255, 255, 255, 255}));
    // Full again, then below the top: stopped as well.
    f.hud->OnEnergy(bank, max, max);
    EXPECT_TRUE(f.hud->blinking());
    f.hud->OnEnergy(bank, EngNotation(150, 0), max);
    EXPECT_FALSE(f.hud->blinking());
}

// A sale as the simulation announces it: an event on a game entity for one step.
void sale(HudFixture& f) {
    f.contexts().game().CreateEntity().AddSellEnergyEvent(EngNotation(10, 0));
    f.step();
}

TEST(Hud, CoinShowersAreFortySecondsApartAndNoneDuringTheCatchUp) {
    HudFixture f;
    f.bootNewGame("level1");
    GameObject& shower = f.hud->CoinShowerFx->gameObject();
    // The clock the showers are spaced by starts at zero with the game.
    f.run(41, 0.25);
    sale(f);
    EXPECT_TRUE(shower.activeSelf());
    // The shower hides itself when its animation ends.
    f.run(CoinShowerFx::kSeconds + 0.5, 0.1);
    EXPECT_FALSE(shower.activeSelf());

    const auto now = [&f] { return f.m.engine.time().unscaledTime(); };
    const double first = now();
    struct Case {
        double after;  // seconds after the first shower
        bool shower;
    };
    for (const Case& c : {Case{30, false}, Case{41, true}}) {
        SCOPED_TRACE(c.after);
        while (now() < first + c.after) f.frame(0.25);
        sale(f);
        EXPECT_EQ(shower.activeSelf(), c.shower);
    }

    // Sales of the catch-up start nothing and leave the blinking alone.
    f.run(45, 0.25);
    const EngNotation max(200, 0);
    f.hud->OnEnergy(xBank(f), max, max);
    ASSERT_TRUE(f.hud->blinking());
    f.contexts().game().CreateEntity().AddSellEnergyEvent(EngNotation(10, 0));
    f.m.level.logic().ForcedTick();
    f.frame();
    EXPECT_FALSE(shower.activeSelf());
    EXPECT_TRUE(f.hud->blinking());
}

TEST(Hud, BottomButtonsOpenCloseAndSwitchScreens) {
    HudFixture f;
    f.bootNewGame("level1");
    struct Case {
        const char* tap;
        std::function<bool()> current;
        int depth;
    };
    const auto mapOnTop = [] { return screens_detail::stackDepth() == 0; };
    const Case cases[] = {
        {"SharedBottomUI/ButtonStore", [&f] { return f.isCurrent<StoreState>(); }, 1},
        {"SharedBottomUI/ButtonStore", mapOnTop, 0},
        {"SharedBottomUI/ButtonBuild", [&f] { return f.isCurrent<test::BuildPanelStandIn>(); }, 1},
        // The store from the build panel: the panel closes and the store opens.
        {"SharedBottomUI/ButtonStore", [&f] { return f.isCurrent<StoreState>(); }, 1},
        {"SharedBottomUI/ButtonMenu", [&f] { return f.isCurrent<MenuState>(); }, 1},
        {"SharedBottomUI/ButtonMenu", mapOnTop, 0},
        {"SharedBottomUI/ButtonErase", [&f] { return f.isCurrent<test::EraseStandIn>(); }, 1},
        {"SharedBottomUI/ButtonMap", [&f] { return f.isCurrent<WorldState>(); }, 1},
        {"SharedBottomUI/ButtonMap", mapOnTop, 0},
        {"SharedBottomUI/ButtonBuild", [&f] { return f.isCurrent<test::BuildPanelStandIn>(); }, 1},
        {"SharedBottomUI/ButtonBuild", mapOnTop, 0},
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(step++) + " " + c.tap);
        ASSERT_TRUE(f.tap(c.tap));
        f.run(0.2);
        EXPECT_TRUE(c.current());
        EXPECT_EQ(screens_detail::stackDepth(), c.depth);
    }
    EXPECT_EQ(f.buildPanelInits, 2) << "each opening of the build panel starts it afresh";
    EXPECT_FALSE(f.bottom().ButtonMapCompleted->gameObject().activeSelf());
}

TEST(Hud, TutorialLevelBarHasNoStoreOrMapButtonAndNoEnergyCounter) {
    HudFixture f;
    f.bootNewGame("level0");
    SharedBottomUI& b = f.bottom();
    EXPECT_FALSE(b.ButtonStore->gameObject().activeSelf());
    EXPECT_FALSE(b.ButtonMap->gameObject().activeSelf());
    EXPECT_EQ(b.ButtonsLayout->spacing(), SharedBottomUI::kTutorialSpacing);
    // The three left stand side by side without overlapping icons, centred on the bar.
    Canvas::updateAll(f.m.engine.scene());
    std::vector<UiRect> icons;
    for (vh::Button* btn : {b.ButtonBuild.get(), b.ButtonErase.get(), b.ButtonMenu.get()})
        icons.push_back(rectOf(*btn->gameObject().findDeep("Icon")).worldBounds());
    for (size_t i = 1; i < icons.size(); ++i) EXPECT_LT(icons[i - 1].max().x, icons[i].min().x);
    const UiRect bar = rectOf(b.ButtonsLayout->gameObject()).worldBounds();
    EXPECT_NEAR(icons[1].center().x, bar.center().x, 1.0f);
    EXPECT_FALSE(f.top().EnergyItem->gameObject().activeSelf());
    // Nor has the right panel a way into the store.
    EXPECT_FALSE(f.hud->rightUI->buttonShop->gameObject().activeSelf());
    EXPECT_FALSE(f.hud->rightUI->buttonBoost->gameObject().activeSelf());
    EXPECT_TRUE(f.hud->rightUI->buttonUpgrades->gameObject().activeSelf());

    // The next map entry on an ordinary level brings them back.
    HudFixture g;
    g.bootNewGame("level1");
    EXPECT_TRUE(g.bottom().ButtonStore->gameObject().activeSelf());
    EXPECT_TRUE(g.bottom().ButtonMap->gameObject().activeSelf());
    EXPECT_TRUE(g.hud->rightUI->buttonShop->gameObject().activeSelf());
    EXPECT_TRUE(g.hud->rightUI->buttonBoost->gameObject().activeSelf());
    EXPECT_EQ(g.bottom().ButtonsLayout->spacing(), SharedBottomUI::kSpacing);
}

// A store command as the store makes it, announced as applied.
InputEntityRef purchase(HudFixture& f, const GStore& item, BuyType price) {
    InputEntity& command = f.contexts().input().CreateEntity();
    command.AddInputPurchaseStore(&item, 0, 0);
    command.AddInputPurchasePrice(EngNotation(1, 0), price);
    return InputEntityRef(command);
}

const GStore* storeItem(bool gold) {
    for (const GStore* s : GStore::items())
        if ((s->type == "gold") == gold && !s->icon.empty()) return s;
    return nullptr;
}

TEST(Hud, BoughtItemsFlyTheirIconRestoredOnesShowNothing) {
    HudFixture f;
    f.bootNewGame("level1");
    const GStore* item = storeItem(false);
    const GStore* gold = storeItem(true);
    ASSERT_TRUE(item && gold);
    OtherEntity& carrier = f.contexts().other().CreateEntity();
    presentation::PoolMono<RewardFxUI>& pool = *f.hud->fxPool;
    const int free = pool.getSize();

    f.m.sound.clear();
    f.hud->OnAnyStorePurchasedEvent(carrier, purchase(f, *item, BuyType::Restore));
    f.frame();
    EXPECT_EQ(pool.getSize(), free);
    EXPECT_TRUE(f.m.sound.played().empty());

    f.hud->OnAnyStorePurchasedEvent(carrier, purchase(f, *item, BuyType::Gold));
    f.frame();
    ASSERT_EQ(pool.getSize(), free - 1);
    EXPECT_FALSE(f.hud->GoldRainFx->gameObject().activeSelf());
    ASSERT_EQ(f.m.sound.played().size(), 1u);
    EXPECT_EQ(f.m.sound.played()[0].name, "purchase");

    f.hud->OnAnyStorePurchasedEvent(carrier, purchase(f, *gold, BuyType::Credits));
    f.frame();
    EXPECT_TRUE(f.hud->GoldRainFx->gameObject().activeSelf());
    EXPECT_EQ(f.m.sound.played().back().name, "coins_max");
    // Both icons end their animation before the timed return; each goes back once.
    f.run(RewardFxUI::kSeconds + 0.1);
    EXPECT_EQ(pool.getSize(), free + 1);
    f.run(MapHud::kRewardIconSeconds);
    EXPECT_EQ(pool.getSize(), free + 1);
    // An icon taken again is not sent back by an earlier flight's late return.
    f.hud->OnAnyStorePurchasedEvent(carrier, purchase(f, *item, BuyType::Gold));
    f.frame();
    EXPECT_EQ(pool.getSize(), free);
}

TEST(Hud, AscensionButtonShowsOnceTheGoalsAreDoneAndOpensTheDialog) {
    HudFixture f;
    f.bootNewGame("level1");
    ASSERT_GT(f.m.level.logic().currentLevel()->ascension, 0);
    vh::Button& button = *f.top().ascensionButton.get();
    f.step();
    EXPECT_FALSE(button.gameObject().activeSelf());
    for (ecs::Entity* e : f.contexts().other().GetGroup(OtherMatcher::Goal())) {
        auto* goal = static_cast<OtherEntity*>(e);
        if (goal->hasGoalState()) goal->isCompleted(true);
    }
    f.step(2);
    EXPECT_TRUE(button.gameObject().activeSelf());
    EXPECT_TRUE(f.bottom().ButtonMapCompleted->gameObject().activeSelf());
    ASSERT_TRUE(f.tap("SharedTopUI/AscensionButton"));
    f.frame();
    EXPECT_TRUE(f.isCurrent<test::AscensionStandIn>());
}

TEST(Hud, SellButtonWhileTheTrainIsAwayAndWithoutATrain) {
    HudFixture f;
    f.bootNewGame("level1");
    GameEntity* train = f.m.level.logic().getTrainEntity();
    ASSERT_NE(train, nullptr);
    SellButton2& sell = f.sell();
    sell.gameObject().setActive(true);
    f.frame();
    // A tap asks the next step for a sale.
    const auto sales = [&f] {
        int n = 0;
        for (InputEntity* e : f.contexts().input().GetEntities())
            if (e->isInputSell()) ++n;
        return n;
    };
    ASSERT_TRUE(f.tap("SharedTopUI/SellButton2"));
    EXPECT_EQ(sales(), 1);
    EXPECT_TRUE(sell.TextSell->gameObject().activeSelf());
    EXPECT_FALSE(sell.TextLeftTime->gameObject().activeSelf());
    EXPECT_TRUE(sell.Button->isEnabled());

    // The timer's clock is the simulation's: an expiry at zero tells how late it is now.
    train->AddTimer(0);
    const double now = -f.m.level.services().entity.getTimerLeftSeconds(*train, 0);
    train->ReplaceTimer(now + 95.5);
    f.frame();
    EXPECT_FALSE(sell.TextSell->gameObject().activeSelf());
    EXPECT_TRUE(sell.TextLeftTime->gameObject().activeSelf());
    EXPECT_EQ(text(sell.TextLeftTime), Utils::formatLeftTime(95.0f));
    EXPECT_FALSE(sell.Button->isEnabled());
    train->RemoveTimer();
    f.frame();
    EXPECT_TRUE(sell.Button->isEnabled());

    // A level without a train: nothing to sell, the button goes.
    sell.gameObject().setActive(true);
    train->Destroy();
    f.frame();
    EXPECT_FALSE(sell.gameObject().activeSelf());
}

}  // namespace
}  // namespace vh

namespace vh {

// Whatever figure the counters reach (the last named suffix, the orders past the suffixes, the
// largest order there is, the largest gold), each text of the bar stays inside its box.
TEST(Hud, EveryFigureTheCountersCanReachFitsItsBox) {
    HudFixture f;
    f.bootNewGame("level1");
    SharedTopUI& top = f.top();
    for (const Handle<TopMenuItem>& item : {top.ScienceItem, top.EnergyItem})
        item->gameObject().setActive(true);
    top.sellButton2->gameObject().setActive(true);
    EconomicContext& eco = f.contexts().economic();
    struct Figure {
        EngNotation value;
        // Drawn at a size still read at a glance (the saturated order only has to fit).
        bool readable;
    };
    const Figure figures[] = {
        {EngNotation(999.99, 30), true},
        {EngNotation(-999.99, 30), true},
        {EngNotation(103.84, 18), true},
        {EngNotation(3.84, 20), true},
        {EngNotation(999.99, 33), true},
        {EngNotation(-999.99, 300), true},
        {EngNotation::make(-999.99, std::numeric_limits<int64_t>::max()), false},
    };
    for (const auto& [v, readable] : figures) {
        SCOPED_TRACE(v.ToString());
        eco.ReplaceMoney(v);
        eco.ReplaceScience(v);
        eco.ReplaceMinersProduction(v);
        eco.ReplaceScienceStats(v);
        f.contexts().game().ReplaceGold(std::numeric_limits<int32_t>::min());
        eco.energyBankEntity()->ReplaceEnergy(v, v);
        eco.energyBankEntity()->ReplaceEnergyProduction(v);
        eco.xEnergyBankEntity()->ReplaceEnergy(v, v);
        eco.xEnergyBankEntity()->ReplaceEnergyProduction(v);
        f.run(0.6);
        const Handle<UiText> texts[] = {
            top.CreditsItem->ValueText,  top.CreditsItem->IncomeText, top.ScienceItem->ValueText,
            top.ScienceItem->IncomeText, top.EnergyItem->ValueText,   top.EnergyItem->IncomeText,
            top.GoldItem->ValueText,     f.sell().TextMoney,          f.sell().TextProduction,
        };
        for (const Handle<UiText>& t : texts) {
            EXPECT_FALSE(t->overflowing()) << t->gameObject().name() << " \"" << t->text() << "\"";
            if (readable) {
                EXPECT_GE(t->fontSize(), 16.0f) << t->gameObject().name();
            }
        }
    }
    // A short figure again gets the full size back.
    eco.ReplaceMoney(EngNotation(12, 0));
    f.run(0.6);
    EXPECT_FLOAT_EQ(top.CreditsItem->ValueText->fontSize(),
                    top.CreditsItem->ValueText->gameObject().getComponent<FitToBox>()->baseSize());
}

}  // namespace vh

namespace vh {

namespace {
// The part two rectangles share, 0 when they only touch.
float sharedArea(const UiRect& a, const UiRect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

// The figures of the energy counter and of the sell button are read beside their fill bars, never
// across them: no text box shares any of its bar's box. The sell button's texts stay on its face.
TEST(Hud, TextsStandClearOfTheFillBars) {
    HudFixture f;
    f.bootNewGame("level1");
    SharedTopUI& top = f.top();
    top.EnergyItem->gameObject().setActive(true);
    top.sellButton2->gameObject().setActive(true);
    SellButton2& sell = f.sell();
    sell.TextLeftTime->gameObject().setActive(true);
    Canvas::updateAll(f.m.engine.scene());
    struct Case {
        const char* name;
        Handle<vh::Image> bar;
        std::vector<Handle<UiText>> texts;
    };
    const Case cases[] = {
        {"energy", top.EnergyItem->ProgressImage, {top.EnergyItem->ValueText, top.EnergyItem->IncomeText}},
        {"sell", sell.ProgressImage, {sell.TextSell, sell.TextLeftTime, sell.TextMoney, sell.TextProduction}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UiRect bar = rectOf(c.bar->gameObject()).worldBounds();
        const UiRect track = rectOf(*c.bar->gameObject().parent()).worldBounds();
        for (const Handle<UiText>& t : c.texts) {
            const UiRect box = rectOf(t->gameObject()).worldBounds();
            EXPECT_EQ(sharedArea(box, bar), 0.0f) << t->gameObject().name();
            EXPECT_EQ(sharedArea(box, track), 0.0f) << t->gameObject().name();
        }
    }
    const UiRect face = rectOf(sell.gameObject()).worldBounds();
    for (const Handle<UiText>& t : {sell.TextSell, sell.TextMoney, sell.TextProduction}) {
        const UiRect box = rectOf(t->gameObject()).worldBounds();
        EXPECT_FLOAT_EQ(sharedArea(box, face), box.width * box.height) << t->gameObject().name();
    }
}

}  // namespace vh
