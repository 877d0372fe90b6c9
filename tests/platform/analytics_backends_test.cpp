/*
 * Drives the analytics back-ends through the shared Analytics::Custom and through calls of their
 * own, and checks what they keep in memory, log and append to a JSON-lines file. The record file
 * is named in the AppConfig of a ScopedPlatform, which is set before the back-ends are made. The
 * publisher's reports are static state, so the test that uses them resets them at both ends. The
 * last test works on a bare SettingsStore and checks which conversion data may overwrite what is
 * already stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics_backends.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace vh {
namespace {

// With a record file configured, every stand-in appends its events as JSON lines; the social
// back-end's spend carries its value to sum and reaches that back-end alone.
TEST(AnalyticsBackends, StandInsRecordLogAndAppendJsonLines) {
    ScopedPlatform p;
    AppConfig config;
    config.analyticsRecordFile = "analytics-events.jsonl";
    platform().setAppConfig(config);
    auto social = std::make_shared<SocialAnalyticsImplementation>();
    auto attribution = std::make_shared<AttributionAnalytics>();
    auto app = std::make_shared<PlatformAnalyticsImplementation>();
    // The order of this list is also the order of the three store_gold lines in the file below.
    Analytics::Init({social, attribution, app});
    PublisherAnalytics::reset();
    LogCapture log;

    // The pairs are item=plates_3, gold without a value, and item=again. The half pair is dropped,
    // and the repeated name tells the back-ends apart: two keep both items, while attribution
    // keeps plates_3 alone.
    Analytics::Custom("store_gold", "item", "plates_3", "gold", std::nullopt, "item", "again");
    // The number in second place selects the static overload for spending. It takes no instance,
    // so it has to find the registered social back-end itself.
    SocialAnalyticsImplementation::Custom("spent_credits", 30.0f, "content_id", "plates_3", "currency",
                                          "gold", "content_type", "store");
    PublisherAnalytics::levelCompleted(2, 1);

    // One event each: the spend above did not reach these two, while the social back-end has two.
    for (const SdkRecorder* r : std::initializer_list<const SdkRecorder*>{attribution.get(), app.get()})
        EXPECT_EQ(r->events().size(), 1u) << r->sdk();
    ASSERT_EQ(social->events().size(), 2u);
    EXPECT_EQ(social->events()[1].valueToSum, 30.0f);
    EXPECT_EQ(app->events()[0].pairs, (AnalyticsPairs{{"item", "plates_3"}, {"item", "again"}}));
    EXPECT_EQ(attribution->events()[0].pairs, (AnalyticsPairs{{"item", "plates_3"}}))
        << "a map keeps the first";
    EXPECT_TRUE(log.contains(LogLevel::Info, "social analytics: spent_credits content_id=plates_3"));
    const std::vector<PublisherAnalytics::Report> reports{{PublisherAnalytics::Kind::LevelComplete, 2, 1}};
    EXPECT_EQ(PublisherAnalytics::reports(), reports);

    // The whole file is compared, so line order and key order count too. Only the spend line has
    // value_to_sum, and the publisher's line has level and attempt in place of params.
    EXPECT_EQ(
        test::readFile(platform().dataDir() / "analytics-events.jsonl"),
        R"({"sdk":"social","event":"store_gold","params":["item","plates_3","item","again"]})"
        "\n"
        R"({"sdk":"attribution","event":"store_gold","params":["item","plates_3"]})"
        "\n"
        R"({"sdk":"platform","event":"store_gold","params":["item","plates_3","item","again"]})"
        "\n"
        R"({"sdk":"social","event":"spent_credits","params":["content_id","plates_3","currency","gold","content_type","store"],"value_to_sum":30.0})"
        "\n"
        R"({"sdk":"publisher","event":"level_complete","level":2,"attempt":1})"
        "\n");
    // Leaves no static reports behind for tests that run later in the same process.
    PublisherAnalytics::reset();
}

TEST(AnalyticsBackends, ARecordFileNameThatIsNotBareIsRefused) {
    // The names cover a parent path, a subfolder, an absolute path and the parent folder itself.
    for (const char* name : {"../outside.jsonl", "sub/events.jsonl", "/tmp/events.jsonl", ".."}) {
        // A new platform for each name, so that the check for an empty data folder speaks of this
        // name alone.
        ScopedPlatform p;
        AppConfig config;
        config.analyticsRecordFile = name;
        platform().setAppConfig(config);
        PlatformAnalyticsImplementation app;
        app.Custom("test", "p1", "v1", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        // Refusing the file name costs only the file: the event is still recorded in memory.
        EXPECT_EQ(app.events().size(), 1u) << name;
        EXPECT_TRUE(std::filesystem::is_empty(platform().dataDir())) << name;
    }
}

// No social back-end is registered here, so the static call finds no receiver. That is an info
// line and not an error.
TEST(AnalyticsBackends, TheSpendOverloadWithoutASocialSdkIsDropped) {
    ScopedPlatform p;
    LogCapture log;
    SocialAnalyticsImplementation::Custom("spent_credits", 5.0f, "content_id", "x", std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(log.contains(LogLevel::Info, "social analytics missing, dropped: spent_credits"));
    EXPECT_TRUE(log.errors().empty());
}

// Organic data is replaced by later data; once data of a campaign or a non-organic install is
// stored, it stays.
TEST(AnalyticsBackends, ConversionDataReplacesOnlyOrganicData) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        const char* incoming;
        bool kept;
    };
    // The third and fourth rows also vary the spelling: "Non-Organic" with a capital O and
    // "CAMPAIGN" in capitals must protect the stored data just as the lower-case forms would.
    const Case cases[] = {
        {nullptr, R"({"install_type":"Organic"})", true},
        {R"({"install_type":"Organic"})", R"({"install_type":"Non-organic","campaign":"x"})", true},
        {R"({"install_type":"Non-Organic"})", R"({"install_type":"Organic"})", false},
        {R"({"install_type":"x","CAMPAIGN":"spring"})", R"({"install_type":"Organic"})", false},
        {nullptr, "not json", false},
        {nullptr, R"(["an","array"])", false},
        {nullptr, nullptr, false},  // longer than the cap
    };
    for (const Case& c : cases) {
        SettingsStore settings;
        if (c.stored) settings.SetString(kAttributionDataKey, c.stored);
        // The wrapper adds 8 characters to kMaxConversionData letters, so the text is over the
        // cap. It is valid JSON, which leaves its length as the only ground for refusing it.
        const std::string incoming =
            c.incoming ? c.incoming
                       : R"({"x":")" + std::string(AttributionAnalytics::kMaxConversionData, 'a') + R"("})";
        LogCapture log;
        EXPECT_EQ(AttributionAnalytics::keepConversionData(settings, incoming), c.kept)
            << incoming.substr(0, 40);
        // Refused data must leave the store as it was: the old text, or an empty string where
        // nothing was stored.
        const std::string expected = c.kept ? incoming : (c.stored ? c.stored : "");
        EXPECT_EQ(settings.GetString(kAttributionDataKey), expected) << incoming.substr(0, 40);
    }
}

}  // namespace
}  // namespace vh
