// The consent window: the marked spans of its text become links to the configured pages, and a
// tap on a link (through the real event path) opens its page while a tap beside the links opens
// nothing. Also its pictures at the phone size, in both languages.
#include "screens/gdpr_window.h"

#include <gtest/gtest.h>

#include <map>

#include "data/design_data.h"
#include "data/localization.h"
#include "data/static_database.h"
#include "engine/input_events.h"
#include "engine/rich_text.h"
#include "platform/platform.h"
#include "support/screen_harness.h"
#include "ui/canvas.h"

namespace vh {
namespace {

TEST(GdprWrap, MarkedSpansBecomeLinksAndTheMarkersGo) {
    const std::string t = "https://example.org/terms", p = "https://example.org/privacy";
    struct Case {
        const char* name;
        std::string text;
        std::string url;
        std::string expected;
    };
    const Case cases[] = {
        {"one word", "Read the <1>terms<1> first.", t,
         "Read the <u><link=\"https://example.org/terms\">terms</link></u> first."},
        {"at both ends", "<1>All of it<1>", t, "<u><link=\"https://example.org/terms\">All of it</link></u>"},
        {"no marker", "Read the terms.", t, "Read the terms."},
        // A translation that lost one marker keeps its text and gets no link.
        {"one marker", "Read the <1>terms first.", t, "Read the terms first."},
        {"three markers", "<1>a<1>b<1>", t, "ab"},
        {"empty address", "Read the <1>terms<1>.", "", "Read the terms."},
        {"refused scheme", "Read the <1>terms<1>.", "javascript:alert(1)", "Read the terms."},
        {"space in address", "Read the <1>terms<1>.", "https://example.org/a b", "Read the terms."},
        {"quote in address", "Read the <1>terms<1>.", "https://example.org/\"x", "Read the terms."},
        {"markup in address", "Read the <1>terms<1>.", "https://example.org/<b>", "Read the terms."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GDPRWindow::wrap("<1>", c.text, c.url), c.expected);
    }

    // Both pairs, as the window wraps them: two links, the rest of the text as it was.
    const std::string both =
        GDPRWindow::wrap("<2>", GDPRWindow::wrap("<1>", "Our <1>terms<1> and <2>privacy policy<2>.", t), p);
    const RichText rich = parseRichText(both);
    EXPECT_EQ(rich.links, (std::vector<std::string>{t, p}));
    std::string plain;
    for (const RichRun& run : rich.runs) plain += run.text;
    EXPECT_EQ(plain, "Our terms and privacy policy.");

    // Pairs that cross or nest would put a link inside a link: the second gets none.
    for (const char* text : {"<1>a <2>b<1> c<2>", "<2>a <1>b<1> c<2>"}) {
        SCOPED_TRACE(text);
        const RichText r = parseRichText(GDPRWindow::wrap("<2>", GDPRWindow::wrap("<1>", text, t), p));
        EXPECT_EQ(r.links, std::vector<std::string>{t});
    }
}

class GdprWindowTest : public ::testing::Test {
  protected:
    explicit GdprWindowTest(BackendKind kind = BackendKind::Null) : h(kind, 540, 960) {
        EXPECT_TRUE(StaticDatabase::init().ok);
        // The publisher's pages, as a release sets them in the design data.
        config_ = *GGlobal::config;
        config_.termsOfServiceUrl = "https://colony.test/terms";
        config_.privacyPolicyUrl = "https://colony.test/privacy";
        keptConfig_ = GGlobal::config;
        GGlobal::config = &config_;
        window = GDPRWindow::create(h.engine);
    }
    ~GdprWindowTest() override {
        GGlobal::config = keptConfig_;
        DesignData::publish(published_);
    }

    void showWindow() {
        window->show();
        h.frame();
        Canvas::updateAll(h.engine.scene());
    }

    // A point of the text (target pixels) well inside every link under it, found on a grid over
    // the label.
    struct Points {
        std::map<std::string, Vec2> links;
    };
    Points scanText() {
        UiText& text = *window->textLine1;
        const Camera& camera = h.engine.uiCamera();
        const UiRect world = rectOf(text.gameObject()).worldBounds();
        const Vec2 a = camera.worldToScreen(Vec2{world.x, world.y});
        const Vec2 b = camera.worldToScreen(Vec2{world.x + world.width, world.y + world.height});
        auto linkAt = [&](Vec2 screen) { return text.linkAt(camera.screenToWorld(screen)); };
        constexpr float kStep = 3;
        Points out;
        for (float y = std::min(a.y, b.y) + kStep; y < std::max(a.y, b.y) - kStep; y += kStep) {
            for (float x = std::min(a.x, b.x) + kStep; x < std::max(a.x, b.x) - kStep; x += kStep) {
                const Vec2 screen{x, y};
                const auto link = linkAt(screen);
                if (!link) continue;
                bool inside = true;
                for (const Vec2 d : {Vec2{kStep, 0}, Vec2{-kStep, 0}, Vec2{0, kStep}, Vec2{0, -kStep}})
                    inside = inside && linkAt(Vec2{x + d.x, y + d.y}) == link;
                if (inside) out.links.try_emplace(*link, screen);
            }
        }
        return out;
    }

    void tapAt(Vec2 p) {
        synthetic::pointerDown(p.x, p.y);
        h.frame();
        synthetic::pointerUp(p.x, p.y);
        h.frame();
    }

    test::ScreenHarness h;
    GDPRWindow* window = nullptr;
    GConfig config_;

  private:
    std::shared_ptr<DesignData> published_ = DesignData::currentShared();
    GConfig* keptConfig_ = nullptr;
};

TEST_F(GdprWindowTest, ATapOnEachLinkOpensItsPageAndATapBesideThemNothing) {
    EXPECT_FALSE(window->isShown());
    showWindow();
    ASSERT_TRUE(window->isShown());
    const std::string terms = GGlobal::config->termsOfServiceUrl;
    const std::string privacy = GGlobal::config->privacyPolicyUrl;
    const std::string& shown = window->textLine1->text();
    EXPECT_EQ(shown.find("<1>"), std::string::npos);
    EXPECT_EQ(shown.find("<2>"), std::string::npos);

    const Points points = scanText();
    ASSERT_EQ(points.links.size(), 2u) << shown;
    ASSERT_TRUE(points.links.count(terms));
    ASSERT_TRUE(points.links.count(privacy));
    // On the words just before the second link, on its line.
    const Vec2 beside{points.links.at(privacy).x - 30, points.links.at(privacy).y};
    ASSERT_FALSE(window->textLine1->linkAt(h.engine.uiCamera().screenToWorld(beside)));

    tapAt(beside);
    EXPECT_TRUE(h.opener->opened().empty());
    // The dim around the panel takes taps too, and has no link.
    tapAt({5, 5});
    EXPECT_TRUE(h.opener->opened().empty());

    tapAt(points.links.at(terms));
    tapAt(points.links.at(privacy));
    EXPECT_EQ(h.opener->opened(), (std::vector<std::string>{terms, privacy}));
}

// Pages the publisher has not set yet are no links: the text reads as it is, and a tap on it opens
// nothing.
TEST_F(GdprWindowTest, PagesNotSetOrStillPlaceholdersAreNoLinks) {
    const std::pair<std::string, std::string> unset[] = {
        {"", ""},
        {"https://example.org/terms", "https://www.example.com/privacy"},
        {"https://example.org/terms", "https://colony.test/privacy"},
    };
    for (const auto& [terms, privacy] : unset) {
        SCOPED_TRACE(terms + " " + privacy);
        config_.termsOfServiceUrl = terms;
        config_.privacyPolicyUrl = privacy;
        const RichText rich = parseRichText(GDPRWindow::consentText());
        std::vector<std::string> expected;
        if (GConfig::isPublishedAddress(privacy)) expected.push_back(privacy);
        EXPECT_EQ(rich.links, expected);
        std::string plain;
        for (const RichRun& run : rich.runs) plain += run.text;
        EXPECT_EQ(plain.find('<'), std::string::npos) << plain;
    }
}

class GdprWindowPictures : public GdprWindowTest {
  protected:
    GdprWindowPictures() : GdprWindowTest(BackendKind::Offscreen) {}
};

TEST_F(GdprWindowPictures, BothLanguagesFitThePhoneSize) {
    for (const char* lang : {"en", "ru"}) {
        SCOPED_TRACE(lang);
        Localization::setLanguage(lang);
        // The window takes its texts when it is built and when it starts.
        h.engine.scene().destroyNow(&window->gameObject());
        window = GDPRWindow::create(h.engine);
        window->notClosable();
        showWindow();
        EXPECT_FALSE(window->textLine1->overflowing());
        EXPECT_FALSE(window->acceptButton->Text[0]->overflowing());
        EXPECT_EQ(scanText().links.size(), 2u);
        const auto png = h.screenshot(std::string("consent_540x960_") + lang);
        ASSERT_TRUE(png);
    }
}

}  // namespace
}  // namespace vh
