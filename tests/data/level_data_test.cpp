/*
 * Checks how a JSON level map becomes a LevelData: LevelMap::parse turns away text of the wrong
 * shape, then LevelData::build ties the stations to the published design tables and makes the
 * cells findable by position. The fixture therefore loads and publishes the design document before
 * a test body runs. Parse failures hand their reason back in a string, while build and fromMap
 * return null and log it, so the tests capture the log. The last test reads maps from a resource
 * folder instead of from text in memory.
 */
#include "data/level_data.h"

#include <gtest/gtest.h>

#include "data/loader.h"
#include "design_doc_fixture.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace vh {
namespace {

// Publishes the fixture document (stations alpha and beta, obstacle_tools 3).
class LevelDataTest : public ::testing::Test {
  protected:
    // The GGlobal calls read the loader's own tables, and assignStaticInstances then publishes
    // them, which GStation::get in the tests relies on. The loader is gone when this returns, so
    // the published tables have to outlive it.
    void SetUp() override {
        GLoader loader;
        loader.load(test::designDocument());
        GGlobal::init0(*loader.data());
        GGlobal::init(*loader.data());
        loader.assignStaticInstances();
    }
    // A parse failure is recorded with its reason and gives null instead of a null map being
    // dereferenced, so callers check the result with ASSERT_NE.
    static std::unique_ptr<LevelData> buildText(const std::string& json) {
        std::string why;
        auto map = LevelMap::parse(json, &why);
        EXPECT_TRUE(map) << why;
        return map ? LevelData::build(*map) : nullptr;
    }

    // As a member it is constructed before SetUp publishes and destroyed after the test body.
    test::PublishedDataGuard guard_;
};

TEST_F(LevelDataTest, BuildsStationsInMapOrderWithObstacleHitPoints) {
    auto level = buildText(R"({"stations": [
        {"id": "beta", "cells": [{"x": 3, "y": -2}, {"x": 4, "y": -2, "type": "ObstacleSmall"}]},
        {"id": "alpha", "cells": [{"x": 0, "y": 0, "type": "ObstacleNormal"}, {"x": -1, "y": 5, "type": "Empty"}]}
    ]})");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->stations.size(), 2u);
    // Addresses are compared because data points at the published row itself. The map lists beta
    // first, so beta is station 0.
    EXPECT_EQ(level->stations[0].data, &GStation::get("beta"));
    EXPECT_EQ(level->stations[1].data, &GStation::get("alpha"));
    const std::vector<CellData>& beta = level->stations[0].cells;
    ASSERT_EQ(beta.size(), 2u);
    EXPECT_EQ(beta[0].pos, Point(3, -2));
    // A cell without a type has no hit points, and ObstacleSmall has 1 whatever the configuration
    // says.
    EXPECT_EQ(beta[0].obstacleHP, 0);
    EXPECT_EQ(beta[1].obstacleHP, 1);
    EXPECT_EQ(level->stations[1].cells[0].obstacleHP, 3);  // the configuration's obstacle_tools
    // Column span 5 (-1 ... 4), row span 7 (-2 ... 5).
    EXPECT_EQ(level->maxRadius, 7);

    // The found cell points back into level->stations, so that container must not move its
    // elements once the cells are linked.
    MapCell* cell = level->getCell(Point(4, -2), false);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->station, &level->stations[0]);
    EXPECT_EQ(cell->authored.type, CellType::ObstacleSmall);
    EXPECT_EQ(cell->x, 4);
}

TEST_F(LevelDataTest, Lookups) {
    auto level = buildText(R"({"stations": [{"id": "alpha", "cells": [{"x": 0, "y": 0}]}]})");
    ASSERT_NE(level, nullptr);
    LogCapture log;
    // With true a missing cell is an expected answer and nothing is logged; with false the same
    // null also leaves one error. The quiet call comes first so that the empty log proves it.
    EXPECT_EQ(level->getCell(Point(3, -2), true), nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(level->getCell(Point(3, -2), false), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"missing cell with pos {3, -2}"});

    // Lookup by text is case sensitive, so Alpha finds nothing. GStation::get ignores case, so
    // ALPHA yields the alpha row and its pointer matches. The beta row exists but is not in this
    // level, which gives null.
    EXPECT_EQ(level->GetStation("alpha"), &level->stations[0]);
    EXPECT_EQ(level->GetStation("Alpha"), nullptr);
    EXPECT_EQ(level->GetStation(&GStation::get("ALPHA")), &level->stations[0]);
    EXPECT_EQ(level->GetStation(&GStation::get("beta")), nullptr);
}

TEST_F(LevelDataTest, BadMapsGiveAnErrorAndNoLevel) {
    struct Case {
        const char* name;
        const char* json;
        const char* error;
    };
    // These maps are well formed and fail only in build. The name gamma is known but has no
    // station row, which is a different error from an unknown name. A repeated cell is blamed on
    // the station where it is met again: {1, 2} in alpha and then beta names beta.
    const Case cases[] = {
        {"unknown station name", R"({"stations": [{"id": "omega", "cells": [{"x": 0, "y": 0}]}]})",
         "unknown station id 'omega'"},
        {"name in the wrong case", R"({"stations": [{"id": "Alpha", "cells": [{"x": 0, "y": 0}]}]})",
         "unknown station id 'Alpha'"},
        {"station without a row", R"({"stations": [{"id": "gamma", "cells": [{"x": 0, "y": 0}]}]})",
         "no station row for 'gamma'"},
        {"cell twice in one station",
         R"({"stations": [{"id": "alpha", "cells": [{"x": 1, "y": 2}, {"x": 1, "y": 2}]}]})",
         "cell {1, 2} appears twice (station alpha)"},
        {"cell in two stations",
         R"({"stations": [{"id": "alpha", "cells": [{"x": 1, "y": 2}]}, {"id": "beta", "cells": [{"x": 1, "y": 2}]}]})",
         "cell {1, 2} appears twice (station beta)"},
        {"no cells", R"({"stations": [{"id": "alpha", "cells": []}]})", "no cells"},
        {"no stations", R"({"stations": []})", "no cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto map = LevelMap::parse(c.json, &why);
        ASSERT_TRUE(map) << why;
        LogCapture log;
        EXPECT_EQ(LevelData::build(*map, "test map"), nullptr);
        // Comparing the whole list also shows that build logs exactly one error, prefixed with the
        // name passed to it.
        EXPECT_EQ(log.errors(), std::vector<std::string>{std::string("test map: ") + c.error});
    }

    // After the broken syntax come a missing stations, id, cells and y, then a fraction, a value
    // above the int limit of 2147483647, an unknown type name and a type that is not text.
    const char* malformed[] = {
        "{",
        R"({"cells": []})",
        R"({"stations": [{"cells": []}]})",
        R"({"stations": [{"id": "alpha"}]})",
        R"({"stations": [{"id": "alpha", "cells": [{"x": 0}]}]})",
        R"({"stations": [{"id": "alpha", "cells": [{"x": 0.5, "y": 0}]}]})",
        R"({"stations": [{"id": "alpha", "cells": [{"x": 0, "y": 3000000000}]}]})",
        R"({"stations": [{"id": "alpha", "cells": [{"x": 0, "y": 0, "type": "Rock"}]}]})",
        R"({"stations": [{"id": "alpha", "cells": [{"x": 0, "y": 0, "type": 1}]}]})",
    };
    for (const char* json : malformed) {
        std::string why;
        EXPECT_FALSE(LevelMap::parse(json, &why)) << json;
        EXPECT_FALSE(why.empty()) << json;
    }
}

TEST_F(LevelDataTest, MapResourcesStayInsideTheContentFolder) {
    test::TempDir root;
    std::filesystem::create_directories(root / "Maps");
    test::writeFile(root / "Maps/tiny", R"({"stations": [{"id": "alpha", "cells": [{"x": 0, "y": 0}]}]})");
    test::writeFile(root / "Maps/broken", "{");
    // This file holds a valid level, so a null for ../secret cannot come from bad content.
    test::writeFile(root / "secret", R"({"stations": [{"id": "alpha", "cells": [{"x": 0, "y": 0}]}]})");
    ScopedPlatform platform;
    // The root is spelled with a trailing parent step that leads back to the same folder, so
    // loading must cope with a root that is not normalised.
    vh::platform().setResources(std::make_shared<Resources>(root / "Maps/.."));

    // Proves that the resource setup works, so that the nulls below have other causes.
    EXPECT_NE(LevelData::fromMap("tiny"), nullptr);
    struct Case {
        const char* id;
        const char* error;
    };
    // The first three are refused for the id itself, and the message quotes that id. The last two
    // pass the id check and are reported by resource path.
    const Case cases[] = {
        {"../secret", "bad level id '../secret'"},
        {"sub/../../secret", "bad level id 'sub/../../secret'"},
        {"", "bad level id ''"},
        {"missing", "level map Maps/missing not found"},
        {"broken", "level map Maps/broken: malformed json"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(LevelData::fromMap(c.id), nullptr) << c.id;
        EXPECT_TRUE(log.contains(LogLevel::Error, c.error)) << c.id;
    }
}

}  // namespace
}  // namespace vh
