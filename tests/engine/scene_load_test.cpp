// Scene loads: asked for in one frame, carried out at the start of the next, keeping the roots
// marked to outlive loads with everything under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/log.h"

namespace vh::test {
namespace {

struct SceneLoad : EngineFixture {
    std::vector<std::string> built;

    SceneLoad() {
        for (const char* name : {"first", "second"}) {
            engine.registerScene(name, [this, name](Engine& e) {
                built.emplace_back(name);
                e.scene().create(std::string(name) + " object");
            });
        }
    }

    std::vector<std::string> rootNames() const {
        std::vector<std::string> names;
        for (GameObject* r : scene.roots()) {
            if (!r->destroying()) names.push_back(r->name());
        }
        return names;
    }
};

TEST_F(SceneLoad, ALoadKeepsMarkedRootsAndRunsTheBuilderAtTheNextFrame) {
    GameObject* kept = scene.create("kept");
    kept->keepAcrossSceneLoads();
    scene.create("child of kept", kept);
    GameObject* plain = scene.create("plain");
    // A marked child does not save an unmarked root.
    scene.create("marked child", plain)->keepAcrossSceneLoads();
    plain->addComponent<Recorder>(trace, "plain");

    ASSERT_TRUE(engine.loadScene("first"));
    EXPECT_TRUE(built.empty());  // nothing happens before the next frame
    EXPECT_EQ(engine.sceneName(), "");
    frame();
    EXPECT_EQ(built, std::vector<std::string>{"first"});
    EXPECT_EQ(engine.sceneName(), "first");
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"kept", "first object"}));
    EXPECT_EQ(kept->childCount(), 1u);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "plain:destroy"), trace.end());

    // The last request of a frame wins; the objects of the scene before go.
    engine.loadScene("first");
    engine.loadScene("second");
    frame();
    EXPECT_EQ(built, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(rootNames(), (std::vector<std::string>{"kept", "second object"}));
    EXPECT_EQ(engine.sceneLoads(), 2);
}

TEST_F(SceneLoad, AnUnknownSceneLoadsNothing) {
    scene.create("stays");
    LogCapture log;
    EXPECT_FALSE(engine.loadScene("nowhere"));
    frame();
    EXPECT_TRUE(log.contains(LogLevel::Error, "scene nowhere is not registered"));
    EXPECT_EQ(rootNames(), std::vector<std::string>{"stays"});
    EXPECT_FALSE(engine.sceneLoadPending());
}

}  // namespace
}  // namespace vh::test
