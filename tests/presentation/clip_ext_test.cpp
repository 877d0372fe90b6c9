// The clip glue: a pass's duration from frame count, frame rate and rate scale; the callback after
// one pass that also ends looping; backward play from the last frame; waiting while a clip plays;
// a tween over a clip's frames.
#include <gtest/gtest.h>

#include <memory>

#include "engine/clip.h"
#include "engine/scene.h"
#include "presentation/clip_ext.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

constexpr const char* kClip = R"({
  "frameRate": 30,
  "parts": [{"name": "body", "sprite": "Sprites/fx/spark"}],
  "sequences": [
    {"name": "walk", "frames": 30, "parts": {"body": {"position": [[0, 0, 0], [29, 1, 0]]}}},
    {"name": "blink", "frames": 6, "parts": {"body": {}}}
  ]
})";

struct ClipExtTest : test::ViewFixture {
    std::shared_ptr<const Clip> clip = std::make_shared<const Clip>(*Clip::parse(kClip, "test"));
    GameObject* object = scene.create("clip");
    ClipController* controller = object->addComponent<ClipController>(clip);
};

TEST_F(ClipExtTest, DurationIsFrameCountOverFrameRateTimesRateScale) {
    EXPECT_FLOAT_EQ(ClipExt::getDuration(*controller), 0);  // no sequence yet
    controller->setSequence("walk");
    EXPECT_FLOAT_EQ(ClipExt::getDuration(*controller), 1.0f);
    controller->setRateScale(2);
    EXPECT_FLOAT_EQ(ClipExt::getDuration(*controller), 0.5f);
    controller->setSequence("blink");
    EXPECT_FLOAT_EQ(ClipExt::getDuration(*controller), 0.1f);
}

TEST_F(ClipExtTest, PlayAdvBackwardStartsOnTheLastFrame) {
    ClipExt::PlayAdv(*controller, "walk", false, false);
    EXPECT_EQ(controller->currentFrame(), 29);
    EXPECT_EQ(controller->loopMode(), LoopMode::Once);
    EXPECT_TRUE(controller->isPlaying());
    frames(25);  // 0.5 s: half way down
    EXPECT_NEAR(controller->currentFrame(), 14, 1);

    ClipExt::PlayAdv(*controller, "walk", true, true);
    EXPECT_EQ(controller->currentFrame(), 0);
    EXPECT_EQ(controller->loopMode(), LoopMode::Loop);
}

TEST_F(ClipExtTest, WhenDoneByDurationEndsALoopAfterItsPassAndCallsBackAfterTheDuration) {
    ClipExt::PlayAdv(*controller, "walk", true, true);
    frames(15);  // 0.3 s into the pass (the first frame only starts the tweens' clock)
    int calls = 0;
    ClipExt::whenDoneByDuration(*controller, [&] { ++calls; });
    EXPECT_EQ(controller->loopMode(), LoopMode::Once);
    frames(36);  // to 1.02 s: past the end of the pass
    EXPECT_FALSE(controller->isPlaying());
    EXPECT_EQ(controller->currentFrame(), 29);
    EXPECT_EQ(calls, 0);  // a whole duration after the call, not at the end of the pass
    frames(15);
    EXPECT_EQ(calls, 1);
    frames(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(ClipExtTest, WhenDoneByDurationIsDroppedWithTheClipsObject) {
    controller->play("blink");
    int calls = 0;
    ClipExt::whenDoneByDuration(*controller, [&] { ++calls; });
    scene.destroy(object);
    frames(20);
    EXPECT_EQ(calls, 0);
}

TEST_F(ClipExtTest, WaitWhileIsPlayingEndsWhenTheClipStops) {
    ClipExt::PlayAdv(*controller, "blink", false, true);
    bool done = false;
    GameObject* host = scene.create("host");
    scene.routines().start(*host, [](Handle<ClipController> c, bool& flag) -> Routine {
        co_await ClipExt::coroWaitWhileIsPlaying(c);
        flag = true;
    }(controller, done));
    frames(3);
    EXPECT_FALSE(done);
    frames(10);  // 6 frames at 30 fps are over after 0.2 s
    EXPECT_TRUE(done);
}

TEST_F(ClipExtTest, DoPlayFramesShowsTheWholePartOfTheTweenedFrame) {
    controller->setSequence("walk");
    controller->setCurrentFrame(4);
    std::vector<int> seen;
    ClipExt::DoPlayFrames(*controller, 20, 0.4f);
    for (int i = 0; i < 25; ++i) {
        frame();
        seen.push_back(controller->currentFrame());
    }
    EXPECT_FALSE(controller->isPlaying());  // the clip itself does not play
    EXPECT_EQ(seen.back(), 20);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 4);
}

}  // namespace
}  // namespace vh::presentation
