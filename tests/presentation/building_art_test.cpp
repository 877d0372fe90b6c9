// The building art against the names the views ask for: every sequence a building's view can
// play exists in its clip, neighbouring tiers and stages show different art, every tier of a kind
// has an outline of its own, and every list icon is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "data/static_database.h"
#include "engine/clip.h"
#include "engine/sprite_atlas.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "presentation/assets.h"
#include "presentation/building_templates.h"
#include "presentation/building_view.h"
#include "presentation/global.h"
#include "presentation/ore_sales_building_view.h"
#include "presentation/style.h"

namespace vh::presentation {
namespace {

struct BuildingArtTest : ::testing::Test {
    void SetUp() override {
        const auto result = StaticDatabase::init();
        ASSERT_TRUE(result.ok) << result.error;
    }
    ScopedPlatform scopedPlatform;

    // The clip of the kinds whose view picks the sequence.
    std::shared_ptr<const Clip> clipOf(BuildingType type) {
        static const std::map<BuildingType, std::string> names = {
            {BuildingType::Energy, "buildings/miner"},
            {BuildingType::Research, "buildings/research"},
            {BuildingType::Battery, "buildings/battery"},
            {BuildingType::OreConverter, "buildings/factory"}};
        auto it = names.find(type);
        if (it == names.end()) return nullptr;
        auto& clip = clips[type];
        if (!clip) clip = Clip::load(it->second);
        return clip;
    }
    // The SVG text of the body a sequence shows on its first frame.
    std::optional<std::string> bodyArt(const Clip& clip, const std::string& sequence) {
        const ClipSequence* s = clip.find(sequence);
        if (!s) return std::nullopt;
        std::vector<PartPose> poses;
        clip.sample(*s, 0, poses);
        for (const PartPose& p : poses) {
            if (clip.parts()[p.part].name == "body")
                return platform().resources().readText(*p.sprite + ".svg");
        }
        return std::nullopt;
    }
    std::map<BuildingType, std::shared_ptr<const Clip>> clips;
};

TEST_F(BuildingArtTest, EverySequenceAViewPlaysIsInItsClipAndNeighbouringLooksDiffer) {
    const int levels[] = {0, 1, 5, 6, 11, 16, 21, 26, 31, 100, 299, 300, 5000};
    int checked = 0;
    for (const GBuilding* row : GBuilding::items()) {
        std::shared_ptr<const Clip> clip = clipOf(row->type);
        if (!clip) continue;
        std::optional<std::string> previous;
        std::string previousName;
        for (int level : levels) {
            const std::string name = BuildingView::lookSequence(*row, level);
            ASSERT_TRUE(clip->find(name)) << row->id << " at " << level << ": " << name;
            const std::optional<std::string> art = bodyArt(*clip, name);
            ASSERT_TRUE(art) << name;
            if (previous && name != previousName) {
                EXPECT_NE(*art, *previous) << previousName << " and " << name;
            }
            previous = art;
            previousName = name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);

    // Tiers side by side differ at the same stage (the miner's by its accent part).
    for (BuildingType type : {BuildingType::Research, BuildingType::Battery, BuildingType::OreConverter}) {
        std::optional<std::string> previous;
        for (const GBuilding* row : GBuilding::items()) {
            if (row->type != type) continue;
            const auto art = bodyArt(*clipOf(type), BuildingView::lookSequence(*row, 1));
            ASSERT_TRUE(art) << row->id;
            if (previous) {
                EXPECT_NE(*art, *previous) << row->id;
            }
            previous = art;
        }
    }
    std::optional<std::string> previousAccent;
    for (const GBuilding* row : GBuilding::items()) {
        if (row->type != BuildingType::Energy) continue;
        const auto accent = platform().resources().readText("Sprites/buildings/miner_accent_" +
                                                            twoDigits(row->tier) + ".svg");
        ASSERT_TRUE(accent) << row->id;
        if (previousAccent) {
            EXPECT_NE(*accent, *previousAccent) << row->id;
        }
        previousAccent = accent;
    }
}

// The sprites that draw a tier's first stage on the map, back to front.
std::vector<std::string> firstStageSprites(BuildingType type, int tier) {
    const std::string t = twoDigits(tier);
    const std::string root = "Sprites/buildings/";
    switch (type) {
        case BuildingType::Energy:
            return {root + "miner_accent_" + t, root + "miner_body_01"};
        case BuildingType::Research:
            return {root + "research_" + t + "_01"};
        case BuildingType::Battery:
            return {root + "battery_" + twoDigits(2 * tier - 1)};
        case BuildingType::OreConverter:
            return {root + "converter_" + t};
        case BuildingType::Office:
            return {root + "office_" + t + "_01"};
        case BuildingType::Ship:
            return {root + "robot_platform_" + t, root + "robot_platform_front_" + t};
        default:
            return {};
    }
}

// Tiers that differ only by colour or by a few per cent of size share their outline: the cells
// that two tiers' art covers overlap almost wholly. Every two tiers of a kind keep the overlap of
// their outlines (covered by both over covered by either) under 0.9; tiers of one outline in
// other colours come to 1, the same outline 4 % larger to about 0.93.
TEST_F(BuildingArtTest, EveryTierOfAKindHasAnOutlineOfItsOwn) {
    constexpr int kW = 160, kH = 224;
    SpriteAtlas atlas(1024);
    auto outline = [&](const std::vector<std::string>& sprites) {
        std::vector<bool> covered(static_cast<size_t>(kW * kH), false);
        for (const std::string& name : sprites) {
            const Sprite& s = atlas.load(name, kW, kH);
            EXPECT_FALSE(s.placeholder) << name;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (s.page->rgbaAt(s.rect.x + x, s.rect.y + y)[3] > 128)
                        covered[static_cast<size_t>(y * kW + x)] = true;
        }
        return covered;
    };
    int compared = 0;
    for (BuildingType type : {BuildingType::Energy, BuildingType::Research, BuildingType::Battery,
                              BuildingType::OreConverter, BuildingType::Office, BuildingType::Ship}) {
        std::vector<std::pair<std::string, std::vector<bool>>> tiers;
        for (const GBuilding* row : GBuilding::items()) {
            if (row->type == type) tiers.emplace_back(row->id, outline(firstStageSprites(type, row->tier)));
        }
        ASSERT_GE(tiers.size(), 2u);
        for (size_t i = 0; i < tiers.size(); ++i) {
            for (size_t j = i + 1; j < tiers.size(); ++j) {
                int both = 0, either = 0;
                for (size_t k = 0; k < tiers[i].second.size(); ++k) {
                    both += tiers[i].second[k] && tiers[j].second[k] ? 1 : 0;
                    either += tiers[i].second[k] || tiers[j].second[k] ? 1 : 0;
                }
                ASSERT_GT(either, 0) << tiers[i].first;
                EXPECT_LT(static_cast<double>(both) / either, 0.9)
                    << tiers[i].first << " and " << tiers[j].first;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

TEST_F(BuildingArtTest, EveryBuildingHasItsListIconAtEveryNeighbourStage) {
    int checked = 0;
    for (const GBuilding* row : GBuilding::items()) {
        ASSERT_NE(row->_type, nullptr) << row->id;
        for (int stage = 1; stage <= 5; ++stage) {
            const SpriteAsset icon{
                "Sprites/building_icons/" + Global::formatTierUpgradeName(row->_type->icon, row->tier, stage),
                style::kBuildingIconPixels, style::kBuildingIconPixels};
            EXPECT_TRUE(icon.exists()) << icon.name;
            ++checked;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(GBuilding::items().size()) * 5);
}

// The sequences the drones, the gate, the office ship, its crystals and the conveyors play, in
// the clips their templates load; every office tier's ship has a hull of its own.
TEST_F(BuildingArtTest, TheFlyingAndRunningPartsHaveEverySequenceTheirViewsPlay) {
    const std::pair<const char*, std::vector<std::string>> wanted[] = {
        {"units/refiller_drone", {"refueling_on", "refueling_flight", "refueling_charging"}},
        {"buildings/refiller_gate", {"Default"}},
        {"units/office_ship_crystals", {"crystals_input"}},
        {"views/conveyor", {"conveyor"}},
    };
    for (const auto& [name, sequences] : wanted) {
        const std::shared_ptr<const Clip> clip = Clip::load(name);
        ASSERT_TRUE(clip) << name;
        for (const std::string& s : sequences) EXPECT_TRUE(clip->find(s)) << name << ": " << s;
    }
    const std::shared_ptr<const Clip> ship = Clip::load("units/office_ship");
    ASSERT_TRUE(ship);
    std::map<std::string, std::string> hulls;  // hull sprite by tier sequence
    for (const GBuilding* row : GBuilding::items()) {
        if (row->type != BuildingType::Office) continue;
        for (const std::string& s :
             {OreSalesBuildingView::startSequence(row->tier), OreSalesBuildingView::flySequence(row->tier)}) {
            const ClipSequence* seq = ship->find(s);
            ASSERT_TRUE(seq) << row->id << ": " << s;
            std::vector<PartPose> poses;
            ship->sample(*seq, 0, poses);
            for (const PartPose& p : poses) {
                if (ship->parts()[p.part].name == "hull") hulls[s] = *p.sprite;
            }
        }
    }
    std::set<std::string> distinct;
    for (const auto& [s, sprite] : hulls) {
        if (s.starts_with("transport_start_")) distinct.insert(sprite);
        EXPECT_TRUE(platform().resources().readText(sprite + ".svg")) << sprite;
    }
    EXPECT_EQ(distinct.size(), hulls.size() / 2);
}

const ClipPart* partNamed(const Clip& clip, std::string_view name) {
    for (const ClipPart& p : clip.parts()) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// The first pose of a part in a sequence.
std::optional<PartPose> firstPose(const Clip& clip, const std::string& sequence, std::string_view part) {
    const ClipSequence* s = clip.find(sequence);
    if (!s) return std::nullopt;
    std::vector<PartPose> poses;
    clip.sample(*s, 0, poses);
    for (const PartPose& p : poses) {
        if (clip.parts()[p.part].name == part) return p;
    }
    return std::nullopt;
}

// Each office tier's roof stands at its own height: the take-off's dust starts at the foot of the
// ship resting there (in the lower half of its hull), not at one height for every tier, and under
// its hold (no wider than the hull).
TEST_F(BuildingArtTest, TheShipsDustStartsUnderTheHullOnEveryOfficeTiersRoof) {
    const std::shared_ptr<const Clip> ship = Clip::load("units/office_ship");
    const std::shared_ptr<const Clip> dust = Clip::load("fx/ship_dust");
    ASSERT_TRUE(ship && dust);
    int checked = 0;
    for (const GBuilding* row : GBuilding::items()) {
        if (row->type != BuildingType::Office) continue;
        const std::optional<PartPose> hull =
            firstPose(*ship, OreSalesBuildingView::startSequence(row->tier), "hull");
        ASSERT_TRUE(hull) << row->id;
        const ClipPart* hullPart = partNamed(*ship, "hull");
        ASSERT_NE(hullPart, nullptr);
        const std::string sequence = OreSalesBuildingView::dustSequence(row->tier);
        ASSERT_TRUE(dust->find(sequence)) << row->id << ": " << sequence;
        for (const ClipPart& puff : dust->parts()) {
            const std::optional<PartPose> p = firstPose(*dust, sequence, puff.name);
            ASSERT_TRUE(p) << row->id << ": " << puff.name;
            EXPECT_LE(p->position.y, hull->position.y) << row->id << ": " << puff.name;
            EXPECT_GE(p->position.y, hull->position.y - hullPart->size.y / 2) << row->id << ": " << puff.name;
            EXPECT_LE(std::fabs(p->position.x - hull->position.x), hullPart->size.x / 2)
                << row->id << ": " << puff.name;
            ++checked;
        }
    }
    EXPECT_GE(checked, 7 * 3);
}

// The office's pulsing window light is centred on a pane of glass at every tier and stage: its
// centre and the points a few pixels either side of it are all glass, lit or not.
TEST_F(BuildingArtTest, TheOfficesWindowLightSitsOnAPane) {
    const std::shared_ptr<const Clip> clip = Clip::load("buildings/office");
    ASSERT_TRUE(clip);
    const ClipPart* bodyPart = partNamed(*clip, "body");
    ASSERT_NE(bodyPart, nullptr);
    const int w = bodyPart->pixelWidth, h = bodyPart->pixelHeight;
    const float unitsPerPixel = bodyPart->size.x / static_cast<float>(w);
    // The panes' colours: the light and the deep blue of the glass, the gold of a lit stage.
    const std::array<uint8_t, 3> glass[] = {{0xa8, 0xd4, 0xff}, {0x4a, 0x8f, 0xe0}, {0xff, 0xe0, 0x8a}};
    auto isGlass = [&](const std::array<uint8_t, 4>& px) {
        return px[3] == 255 && std::any_of(std::begin(glass), std::end(glass), [&](const auto& g) {
                   return std::abs(px[0] - g[0]) <= 12 && std::abs(px[1] - g[1]) <= 12 &&
                          std::abs(px[2] - g[2]) <= 12;
               });
    };
    SpriteAtlas atlas(1024);
    int checked = 0;
    for (const GBuilding* row : GBuilding::items()) {
        if (row->type != BuildingType::Office) continue;
        for (int stage = 1; stage <= kOfficeStages; ++stage) {
            const std::string sequence = "office_" + twoDigits(row->tier) + "_" + twoDigits(stage);
            const std::optional<PartPose> body = firstPose(*clip, sequence, "body");
            const std::optional<PartPose> light = firstPose(*clip, sequence, "window");
            ASSERT_TRUE(body && light) << sequence;
            const Sprite& s = atlas.load(*body->sprite, w, h);
            ASSERT_FALSE(s.placeholder) << *body->sprite;
            const float cx =
                static_cast<float>(w) / 2 + (light->position.x - body->position.x) / unitsPerPixel;
            const float cy =
                static_cast<float>(h) / 2 - (light->position.y - body->position.y) / unitsPerPixel;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {-3, 0}, {3, 0}, {0, -3}, {0, 3}}) {
                const int x = static_cast<int>(std::floor(cx)) + dx,
                          y = static_cast<int>(std::floor(cy)) + dy;
                ASSERT_TRUE(x >= 0 && y >= 0 && x < w && y < h) << sequence;
                EXPECT_TRUE(isGlass(s.page->rgbaAt(s.rect.x + x, s.rect.y + y)))
                    << sequence << " at " << dx << "," << dy << " from the light's centre";
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 7 * kOfficeStages);
}

}  // namespace
}  // namespace vh::presentation
