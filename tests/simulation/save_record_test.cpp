/*
 * Pins down the text form of a save in both directions, without a level or a file. Written text is
 * compared with a fixed string and with what the JSON library dumps for the same values, while
 * hand-written texts show what the reader accepts, fills in, normalises or refuses. A refusal is a
 * null record with a reason in the error string, if one was passed. The configuration is optional
 * and supplies starting values for the shared half. The writer tests mostly start from one filled
 * record and change only the fields they are about.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "data/records.h"
#include "platform/log.h"
#include "simulation/save/player_save.h"

namespace vh {
namespace {

// Every field away from its default, so a key that is dropped, renamed or moved shows.
PlayerSave fullRecord() {
    PlayerSave s;
    s.version = 3;
    s.spawnWeedSecondsLeft = 7199;
    // These floats are exact in binary, so widening them to double adds no digits. A value such as
    // 0.1f would be written as 0.10000000149011612.
    s.view = {true, 12.5f, -4.0f, 20.0f, 0.25f};
    s.shared.goldCoins = 31;
    s.shared.ascension = 2;
    s.shared.tools = 5;
    s.shared.plates = 6;
    s.shared.weedTools = 7;
    s.shared.skins = {"skin_0", "skin_2"};
    s.shared.currentSkin = "skin_2";
    s.shared.interstitialDisabled = true;
    s.shared.storePurchases = {{"boost_x2", 120, 1}};
    s.shared.completedLevels = {"level0"};
    s.shared.ascendedLevels = {"level0"};
    s.shared.currentLevel3 = "level1";
    // No double holds this: near 6.4e17 doubles are 128 ticks apart.
    s.economic.lastTime = 638712345678901233LL;
    s.economic.money = EngNotation(1.5, 3);
    s.economic.energy = EngNotation(2.0, 0);
    s.economic.xEnergy = EngNotation(3.0, 0);
    s.economic.science = EngNotation(4.0, 6);
    s.economic.maxCredits = EngNotation(5.0, 3);
    s.economic.maxScience = EngNotation(6.0, 0);
    s.economic.totalCredits = EngNotation(7.0, 9);
    s.economic.totalScience = EngNotation(8.0, 0);
    s.economic.lastActiveScience = EngNotation(9.0, 0);
    s.economic.lastActiveMoney = EngNotation(10.0, 0);
    s.economic.usedIncomeAdx = true;
    s.economic.usedIncomeX = true;
    s.economic.lastSeconds = 42;
    s.map.obstacles = {{{1, 2}, 1}};
    s.map.weeds = {{{3, 4}, 1, 600}};
    s.map.stations = {{"alpha", true}};
    s.map.buildings = {{"Energy1", {5, 6}, 30, 40, EngNotation(1.25, 0)}};
    // Engineers and built cells write their cell under "p", while obstacles, weeds and buildings
    // use "pos". The golden text holds both spellings.
    s.map.engineers = {{{1, 2}, 9}};
    s.map.researches = {{"research1"}};
    s.map.upgrades = {{"upgrade1", 2}};
    s.map.builtCells = {{{7, -8}, 1}};
    s.map.gameDuration = 1234.5;
    // No double is exactly 0.1, so this shows that the shortest form is written and reads back as
    // the same double.
    s.map.gameDurationOffline = 0.1;
    s.map.completedGoals = {"goal1"};
    s.tutorial.completed = {"intro"};
    s.proto.buildings = {{"Energy1", 2}};
    return s;
}

// Key order, the short keys and the number format are all part of the comparison, so a renamed
// field shows here even if writer and reader change together. configVersion is not set by
// fullRecord, so its 1 comes from the record's default or the writer.
constexpr const char* kGolden =
    R"({"version":3,"configVersion":1,"spawnWeedSecondsLeft":7199,)"
    R"("view":{"initialized":true,"x":12.5,"y":-4.0,"size":20.0,"busY":0.25},)"
    R"("shared":{"goldCoins":31,"ascension":2,"tools":5,"plates":6,"weedTools":7,"skins":["skin_0","skin_2"],)"
    R"("currentSkin":"skin_2","interstitialDisabled":true,"storePurchases":[{"id":"boost_x2","seconds":120,"level":1}],)"
    R"("completedLevels":["level0"],"ascendedLevels":["level0"],"currentLevel3":"level1"},)"
    R"("economic":{"lastTime":638712345678901233,"money":{"m":1.5,"o":3},"energy":{"m":2.0,"o":0},)"
    R"("xEnergy":{"m":3.0,"o":0},"science":{"m":4.0,"o":6},"maxCredits":{"m":5.0,"o":3},)"
    R"("maxScience":{"m":6.0,"o":0},"totalCredits":{"m":7.0,"o":9},"totalScience":{"m":8.0,"o":0},)"
    R"("lastActiveScience":{"m":9.0,"o":0},"lastActiveMoney":{"m":10.0,"o":0},"usedIncomeAdx":true,)"
    R"("usedIncomeX":true,"lastSeconds":42},)"
    R"("map":{"obstacles":[{"pos":{"x":1,"y":2},"damage":1}],"weeds":[{"pos":{"x":3,"y":4},"level":1,"secondsLeft":600}],)"
    R"("stations":[{"id":"alpha","isPaidWithHard":true}],)"
    R"("buildings":[{"id":"Energy1","pos":{"x":5,"y":6},"secondsLeft":30,"fuelSecondsLeft":40,"collected":{"m":1.25,"o":0}}],)"
    R"("engineers":[{"p":{"x":1,"y":2},"seconds":9}],"researches":[{"id":"research1"}],)"
    R"("upgrades":[{"id":"upgrade1","level":2}],"builtCells":[{"p":{"x":7,"y":-8},"station":1}],)"
    R"("gameDuration":1234.5,"gameDurationOffline":0.1,"completedGoals":["goal1"]},)"
    R"("tutorial":{"completed":["intro"]},"proto":{"buildings":[{"id":"Energy1","visualLevel":2}]}})";

TEST(SaveRecord, WritesEveryKeyInOrderCompactAndReadsItBack) {
    const PlayerSave s = fullRecord();
    EXPECT_EQ(s.ToJson(), kGolden);

    // Both layouts must read back to the same record. Only the compact text is compared with the
    // golden string here; the indented one is checked against the library's dump further down.
    for (const bool indented : {false, true}) {
        std::string error;
        const auto back = PlayerSave::FromJson(s.ToJson(indented), nullptr, &error);
        ASSERT_NE(back, nullptr) << error;
        EXPECT_EQ(*back, s) << "indented " << indented;
        // Through a double this count would come back as 638712345678901248, the nearest multiple
        // of 128 and 15 ticks too many.
        EXPECT_EQ(back->economic.lastTime, 638712345678901233LL);
        EXPECT_TRUE(back->economic.money.Equals(s.economic.money));
        EXPECT_EQ(back->map.gameDurationOffline, 0.1);
    }
}

TEST(SaveRecord, UnknownKeysAreSkippedAndAbsentOrNullKeysTakeDefaults) {
    GConfig config;
    // The four starting values differ from each other, so one landing in the wrong field would be
    // noticed.
    config.initialGold = 50;
    config.initialTools = 3;
    config.initialPlates = 2;
    config.initialWeedTools = 4;
    const auto s = PlayerSave::FromJson(
        R"({"version":3,"future":{"deep":[1,2,{"x":null}]},"view":null,)"
        R"("shared":{"ascension":1,"goldCoins":null,"extra":"x"},"economic":{"money":{"m":2,"o":0,"q":1}},)"
        R"("map":{"weeds":[null,{"pos":{"x":1}}],"buildings":null}})",
        &config, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->version, 3);
    EXPECT_EQ(s->view, ViewSave{});
    EXPECT_EQ(s->shared.ascension, 1);
    // A null counts as absent, so the configured 50 is used although the key is there. The
    // fallback works per field: ascension beside it keeps its 1.
    EXPECT_EQ(s->shared.goldCoins, 50);
    EXPECT_EQ(s->shared.tools, 3);
    EXPECT_EQ(s->shared.plates, 2);
    EXPECT_EQ(s->shared.weedTools, 4);
    EXPECT_EQ(s->shared.skins, std::vector<std::string>{"skin_0"});
    EXPECT_EQ(s->shared.currentLevel3, "level1");
    EXPECT_TRUE(s->shared.ascendedLevels.empty()) << "a save from before the levels were kept";
    EXPECT_TRUE(s->economic.money.Equals(EngNotation(2, 0)));
    // A null list element is not dropped but becomes a default weed, so the second entry keeps its
    // index. In that one, the missing y of the cell reads as 0.
    ASSERT_EQ(s->map.weeds.size(), 2u);
    EXPECT_EQ(s->map.weeds[0], WeedSave{});
    EXPECT_EQ(s->map.weeds[1].pos, Point(1, 0));

    // No shared half at all still gets the configuration's starting values.
    const auto bare = PlayerSave::FromJson("{}", &config, nullptr);
    ASSERT_NE(bare, nullptr);
    // A missing version reads as 0, not as the current 3, so such a save can be told apart.
    EXPECT_EQ(bare->version, 0);
    EXPECT_EQ(bare->shared.goldCoins, 50);
}

TEST(SaveRecord, RefusesTextThatIsNotASave) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The numbers sit where a plain cast would go wrong without notice: 4294967296 is 2^32 and
    // would wrap to 0 gold, 18446744073709551615 is 2^64 - 1 and would turn into -1, and 1e300 is
    // past the float limit of about 3.4 × 10^38. Reasons give the path of the field, with [] for a
    // list element and no index.
    const Case cases[] = {
        {"", "not JSON"},
        {R"({"version":3,"shared":{"goldCoins":1})", "not JSON"},  // cut short, as after a torn write
        {"[1,2]", "not a JSON object"},
        {R"({"version":"3"})", "version is not a whole number"},
        {R"({"version":3.5})", "version is not a whole number"},
        {R"({"shared":{"goldCoins":4294967296}})", "shared.goldCoins is not a 32-bit whole number"},
        {R"({"shared":{"goldCoins":-2147483649}})", "shared.goldCoins is not a 32-bit whole number"},
        // A tick count written through a double is refused rather than read a few ticks off.
        {R"({"economic":{"lastTime":6.387123456789012e17}})", "economic.lastTime is not a whole number"},
        {R"({"economic":{"lastTime":18446744073709551615}})",
         "economic.lastTime is not a 64-bit whole number"},
        {R"({"economic":{"money":5}})", "economic.money is not an amount"},
        {R"({"view":{"x":1e300}})", "view.x is not a number in float range"},
        {R"({"map":{"stations":{"id":"alpha"}}})", "map.stations is not a list"},
        {R"({"map":{"buildings":[{"pos":[1,2]}]}})", "map.buildings[].pos is not a cell"},
        {R"({"tutorial":{"completed":[1]}})", "tutorial.completed[] is not a string"},
        {R"({"shared":{"interstitialDisabled":1}})", "shared.interstitialDisabled is not a bool"},
        {R"({"shared":{"additionalSharedSave":"text"}})", "shared.additionalSharedSave is not an object"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a reason left by the previous one cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_EQ(PlayerSave::FromJson(c.text, nullptr, &error), nullptr) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

TEST(SaveRecord, NonFiniteValuesAreWrittenAsZeroAndTheFileStillReads) {
    LogCapture log;
    PlayerSave s = fullRecord();
    // fromFields stores the two fields as given, which lets the bad mantissa reach the writer.
    s.economic.money = EngNotation::fromFields(std::numeric_limits<double>::quiet_NaN(), 3);
    s.view.x = std::numeric_limits<float>::infinity();
    s.map.gameDuration = -std::numeric_limits<double>::infinity();

    const std::string json = s.ToJson();
    // JSON has no form for NaN or infinity, and the library would dump them as null. The filled
    // record has no other null, so searching the whole text is enough.
    EXPECT_EQ(json.find("null"), std::string::npos) << json;
    // One error for each of the three spoiled fields. The text is kept in a variable because a
    // second ToJson would log them again.
    EXPECT_EQ(log.count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.contains(LogLevel::Error, "economic.money is not finite"));

    const auto back = PlayerSave::FromJson(json, nullptr, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->economic.money.Equals(EngNotation::zero));
    EXPECT_EQ(back->view.x, 0.0f);
    EXPECT_EQ(back->map.gameDuration, 0.0);
    // A finite neighbour keeps its value, so the zeroing is per field.
    EXPECT_EQ(back->map.gameDurationOffline, 0.1);
}

TEST(SaveRecord, AmountsFromOtherWritersReadNormalised) {
    struct Case {
        const char* amount;
        double m;
        int o;
    };
    // Normalised means a mantissa from 1 to below 1000 and an exponent in steps of three. 1500
    // becomes 1.5 × 10^3, 0.002 × 10^3 becomes 2, and 25 × 10^4 becomes 250 × 10^3. A missing
    // mantissa is 0, and zero drops its exponent, so the 6 reads as 0.
    const Case cases[] = {
        {R"({"m":1500,"o":0})", 1.5, 3},
        {R"({"m":0.002,"o":3})", 2.0, 0},
        {R"({"m":25,"o":4})", 250.0, 3},
        {R"({"o":6})", 0.0, 0},
    };
    for (const Case& c : cases) {
        const auto s =
            PlayerSave::FromJson(std::string(R"({"economic":{"money":)") + c.amount + "}}", nullptr, nullptr);
        ASSERT_NE(s, nullptr) << c.amount;
        // Rescaling the mantissa can leave a rounding error, so it gets a tolerance; the exponent
        // must match exactly.
        EXPECT_NEAR(s->economic.money.m, c.m, 1e-9) << c.amount;
        EXPECT_EQ(s->economic.money.o, c.o) << c.amount;
    }
}

TEST(SaveRecord, CarriesAnotherPartsSharedRecordThroughUnread) {
    const auto s = PlayerSave::FromJson(
        R"({"shared":{"currentLevel3":"level2","additionalSharedSave":{"b":[1,{"c":null}],"a":2}}})", nullptr,
        nullptr);
    ASSERT_NE(s, nullptr);
    const std::string json = s->ToJson();
    // The record keeps its own key order, b before a, and its inner null, which is not treated as
    // an absent value here. It is written as the last key of the shared half.
    EXPECT_NE(json.find(R"("currentLevel3":"level2","additionalSharedSave":{"b":[1,{"c":null}],"a":2}})"),
              std::string::npos)
        << json;
    // Without one, nothing is written for it.
    EXPECT_EQ(PlayerSave{}.ToJson().find("additionalSharedSave"), std::string::npos);
}

// The tree the JSON library would dump for a record, built field by field as saves were written
// before the text was streamed: the streamed text must be byte for byte its dump.
nlohmann::ordered_json tree(const EngNotation& e) {
    // A braced list of pairs that start with a string becomes a JSON object, and ordered_json
    // keeps the order given here, where plain nlohmann::json would sort the keys.
    return {{"m", e.m}, {"o", e.o}};
}
nlohmann::ordered_json tree(const Point& p) {
    return {{"x", p.x}, {"y", p.y}};
}
nlohmann::ordered_json tree(const BuildingSave& b) {
    return {{"id", b.id},
            {"pos", tree(b.pos)},
            {"secondsLeft", b.secondsLeft},
            {"fuelSecondsLeft", b.fuelSecondsLeft},
            {"collected", tree(b.collected)}};
}

TEST(SaveRecord, StreamedTextIsTheLibrarysDumpOfTheSameTree) {
    // The fixed seed repeats the same rounds on each run with the same standard library, so the
    // round number in a failure leads back to its data.
    std::mt19937_64 rng(91);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* ids[] = {"Energy1",    "quote\"d", "back\\slash", "tab\there",
                         "line\nfeed", "\x01",     "caf\xc3\xa9", ""};
    for (int round = 0; round < 200; ++round) {
        PlayerSave s = fullRecord();
        s.map.buildings.clear();
        for (int i = 0; i < 20; ++i) {
            // Scaling by powers of two from -80 to 80 spreads the sizes up to about 1.2 × 10^24
            // and far down towards zero, so plain and exponent notation both occur.
            const double m = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng), pick(-80, 80));
            s.map.buildings.push_back({ids[pick(0, 7)],
                                       {pick(-5, 5), pick(-5, 5)},
                                       pick(-1000, 1000),
                                       pick(0, 1) ? 0 : pick(-100000, 100000),
                                       EngNotation::fromFields(m, 3 * pick(-9, 9))});
        }
        s.map.gameDuration = std::ldexp(std::uniform_real_distribution<double>(0, 1)(rng), pick(-30, 70));
        s.view.x = static_cast<float>(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
        // The cast takes all 64 random bits, so negative and very large tick counts are written
        // too.
        s.economic.lastTime = static_cast<int64_t>(rng());

        // The expected tree starts as a parse of the streamed text, so for the fields not replaced
        // below only the formatting is checked. The values of the randomised fields are put in
        // from the record itself. Assigning to an existing key keeps its place, so the order still
        // matches.
        nlohmann::ordered_json want = nlohmann::ordered_json::parse(s.ToJson());
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const BuildingSave& b : s.map.buildings) list.push_back(tree(b));
        want["map"]["buildings"] = list;
        want["map"]["gameDuration"] = s.map.gameDuration;
        want["view"]["x"] = static_cast<double>(s.view.x);
        want["economic"]["lastTime"] = s.economic.lastTime;
        ASSERT_EQ(s.ToJson(), want.dump()) << "round " << round;
        ASSERT_EQ(s.ToJson(true), want.dump(2)) << "round " << round;

        const auto back = PlayerSave::FromJson(s.ToJson(), nullptr, nullptr);
        ASSERT_NE(back, nullptr);
        for (size_t i = 0; i < s.map.buildings.size(); ++i) {
            const BuildingSave& b = s.map.buildings[i];
            // The writer puts out the fields as they stand and the reader normalises them, so the
            // expected amount goes through the normalising constructor: 0.5 with exponent 3 comes
            // back as 500 with exponent 0.
            EXPECT_TRUE(back->map.buildings[i].collected.Equals(EngNotation(b.collected.m, b.collected.o)));
            EXPECT_EQ(back->map.buildings[i].id, b.id);
        }
    }
}

// A text the streaming reader does not take as it stands still reads as the library's tree reads
// it: a repeated key keeps its last value, and the other record is rebuilt in the tree's order.
TEST(SaveRecord, RepeatedKeysAndTheOtherRecordReadAsTheTreeReadsThem) {
    const auto s = PlayerSave::FromJson(
        R"({"version":1,"shared":{"goldCoins":"x","additionalSharedSave":{"a":1,"b":{"c":[1,2.50,"\u00e9"]},"a":3}},)"
        R"("shared":{"goldCoins":7,"additionalSharedSave":{"z":[{"y":null}],"k":true,"z":-0}}})",
        nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->version, 1);
    // The first "shared" holds a string for goldCoins, which alone would be refused. It is
    // replaced whole by the second, so its wrong type does no harm and its fields are not merged
    // in.
    EXPECT_EQ(s->shared.goldCoins, 7);
    // A repeated key keeps the place of its first appearance and the value of its last, so z stays
    // ahead of k. The integer -0 is written as 0.
    EXPECT_EQ(s->shared.additionalSharedSave, R"({"z":0,"k":true})");

    const auto once = PlayerSave::FromJson(
        R"({"shared":{"additionalSharedSave":{"a":1,"b":{"c":[1,2.50,"\u00e9",{}]},"a":3e0}}})", nullptr,
        nullptr);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->shared.additionalSharedSave, "{\"a\":3.0,\"b\":{\"c\":[1,2.5,\"\xc3\xa9\",{}]}}");
}

}  // namespace
}  // namespace vh
