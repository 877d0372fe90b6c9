// Clips: the file format and its faults, sampling, generated variant names, and the controller's
// frame stepping in every mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "engine/render_queue.h"
#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;

// Ten frames a second; "walk" has five frames, "big" thirty.
constexpr const char* kClip = R"({
  "frameRate": 10,
  "parts": [
    {"name": "body", "sprite": "Sprites/body", "size": [2, 1], "pixels": [64, 32]},
    {"name": "hat", "sprite": "Sprites/hat"}
  ],
  "sequences": [
    {"name": "walk", "frames": 5,
     "parts": {
       "hat": {"sprite": [[0, "Sprites/hat_a"], [3, "Sprites/hat_b"]]},
       "body": {"position": [[0, 0, 0], [4, 4, -8]], "rotation": [[2, 90]], "alpha": [[0, 0], [2, 1]]}
     }},
    {"name": "big", "frames": 30, "parts": {"body": {}}},
    {"name": "robot_front_goes_{TT}", "frames": 2, "variants": {"TT": [1, 14]},
     "parts": {"hat": {"sprite": [[0, "Sprites/hat_{TT}"]]}}},
    {"name": "building_research_{T}_up_{L}", "frames": 1, "variants": {"T": [1, 2], "L": [0, 1]}}
  ]
})";

// Each call parses a fresh clip, then moves it into a shared const pointer, the form
// ClipController takes. Tests can therefore hold several controllers without one changing
// another's clip.
std::shared_ptr<const Clip> testClip() {
    auto clip = Clip::parse(kClip, "test");
    EXPECT_TRUE(clip);
    return std::make_shared<const Clip>(std::move(*clip));
}

TEST(ClipFile, SamplesKeysPerFrame) {
    const auto clip = testClip();
    const ClipSequence* walk = clip->find("walk");
    ASSERT_TRUE(walk);
    std::vector<PartPose> poses;
    // Frame 1 of walk lies between keys on every track except rotation, so this one sample covers
    // blending, holding and the defaults of a part.
    clip->sample(*walk, 1, poses);
    ASSERT_EQ(poses.size(), 2u);
    // Back to front in the clip's part order, not the file's order within the sequence.
    EXPECT_EQ(poses[0].part, 0);
    // A quarter of the way from the key at frame 0 to the key at frame 4: 4 x 0.25 = 1 and -8 x
    // 0.25 = -2.
    EXPECT_EQ(poses[0].position, (Vec2{1, -2}));
    EXPECT_FLOAT_EQ(poses[0].rotation, 90);  // before the only key: that key's value
    // Halfway between alpha 0 at frame 0 and alpha 1 at frame 2.
    EXPECT_FLOAT_EQ(poses[0].alpha, 0.5f);
    EXPECT_EQ(poses[0].scale, (Vec2{1, 1}));
    // The body has no sprite track in walk, so its pose falls back to the sprite given in the
    // clip's part list.
    EXPECT_EQ(*poses[0].sprite, "Sprites/body");
    // Sprite keys hold instead of blending: hat_a stays from frame 0 until the key at frame 3
    // takes over on that very frame.
    EXPECT_EQ(*poses[1].sprite, "Sprites/hat_a");
    // The same vector is passed again. Entry 1 must now show hat_b, so sampling replaces the old
    // poses and does not append to them.
    clip->sample(*walk, 3, poses);
    EXPECT_EQ(*poses[1].sprite, "Sprites/hat_b");
    clip->sample(*walk, 99, poses);  // clamped to the last frame
    EXPECT_EQ(poses[0].position, (Vec2{4, -8}));
    EXPECT_EQ(clip->parts()[0].pixelWidth, 64);
    // The hat gives no size in the file, so it gets one unit each way.
    EXPECT_EQ(clip->parts()[1].size, (Vec2{1, 1}));
}

TEST(ClipFile, VariantsGenerateNamesAndArt) {
    const auto clip = testClip();
    // Two plain sequences (walk and big), 14 from TT running 1 to 14, and 2 x 2 from every pairing
    // of T with L. Both ends of a range count.
    EXPECT_EQ(clip->sequences().size(), 2u + 14u + 4u);
    for (const char* name : {"robot_front_goes_01", "robot_front_goes_09", "robot_front_goes_14",
                             "building_research_01_up_00", "building_research_02_up_01"}) {
        EXPECT_TRUE(clip->find(name)) << name;
    }
    EXPECT_FALSE(clip->find("robot_front_goes_15"));
    // Only the generated names can be found; the pattern they came from is not kept as a sequence.
    EXPECT_FALSE(clip->find("robot_front_goes_{TT}"));
    std::vector<PartPose> poses;
    clip->sample(*clip->find("robot_front_goes_12"), 0, poses);
    // The placeholder is filled in inside sprite keys too. Entry 0 is the hat here because this
    // sequence names no other part: poses are listed per part used, so an index into them is not
    // an index into the clip's parts.
    EXPECT_EQ(*poses[0].sprite, "Sprites/hat_12");
    EXPECT_EQ(twoDigits(7), "07");
    // Two digits is a minimum width: shorter numbers are padded with a zero, longer ones are left
    // whole.
    EXPECT_EQ(twoDigits(123), "123");
}

// Each text has one fault, and the parser must give no clip and log one error naming both the clip
// and that fault.
TEST(ClipFile, MalformedFilesAreRefusedWithTheirFault) {
    const std::string part = R"("parts": [{"name": "a", "sprite": "Sprites/a"}])";
    // Wraps the given sequences in an otherwise valid file with a frame rate and the single part
    // "a", so that a refusal can only come from the sequences.
    auto doc = [&](const std::string& sequences) {
        return std::string(R"({"frameRate": 10, )") + part + R"(, "sequences": [)" + sequences + "]}";
    };
    // The fault is a fragment of the expected message, not all of it. Frames count from 0, which
    // is why a key at frame 2 is outside a sequence of two frames.
    const struct {
        std::string text;
        const char* fault;
    } cases[] = {
        {"{", "malformed JSON"},
        {R"({"parts": [], "sequences": []})", "frameRate is missing"},
        {R"({"frameRate": 0, "parts": [], "sequences": []})", "frameRate must be above 0"},
        {R"({"frameRate": 10, "parts": [], "sequences": []})", "at least one part"},
        {doc(""), "at least one sequence"},
        {doc(R"({"name": "s", "frames": 0})"), "at least one frame"},
        {doc(R"({"name": "s", "frames": 2, "parts": {"b": {}}})"), "part b is not a part of the clip"},
        {doc(R"({"name": "s", "frames": 2, "parts": {"a": {"alpha": [[2, 1]]}}})"), "outside the sequence"},
        {doc(R"({"name": "s", "frames": 3, "parts": {"a": {"alpha": [[1, 1], [1, 0]]}}})"),
         "rising frame order"},
        {doc(R"({"name": "s", "frames": 3, "parts": {"a": {"position": [[0, 1]]}}})"),
         "not [frame, 2 value(s)]"},
        {doc(R"({"name": "s", "frames": 3, "parts": {"a": {"colour": [[0, 1]]}}})"), "is not a track"},
        {doc(R"({"name": "s_{N}", "frames": 1})"), "placeholder without a variant"},
        {doc(R"({"name": "s_{N}", "frames": 1, "variants": {"N": [3, 1]}})"), "bad range"},
        {doc(R"({"name": "s", "frames": 1}, {"name": "s", "frames": 2})"), "sequence s is there twice"},
        {doc(R"({"name": "s", "frames": 1, "parts": {"a": {"alpha": [[0, 1e999]]}}})"), "malformed JSON"},
    };
    for (const auto& c : cases) {
        // A capture per case starts the count afresh. Declared outside the loop, it would add up
        // the errors of earlier cases and the count of one would fail from the second case on.
        LogCapture log;
        EXPECT_FALSE(Clip::parse(c.text, "Clips/bad")) << c.text;
        EXPECT_EQ(log.count(LogLevel::Error), 1) << c.text;
        EXPECT_TRUE(log.contains(LogLevel::Error, "clip Clips/bad")) << c.text;
        EXPECT_TRUE(log.contains(LogLevel::Error, c.fault)) << c.text << " / " << c.fault;
    }
}

// One run of the five-frame walk. The three vectors are read with the same index, so frames and
// playing need an entry for every step.
struct StepCase {
    const char* name;
    PlayMode playMode;
    LoopMode loopMode;
    float rateScale;
    std::vector<double> steps;
    std::vector<int> frames;    // frame shown after each step
    std::vector<bool> playing;  // playing flag after each step
};

// The platform is a fixture member, so it exists before the test body makes its controller and
// outlives it.
class ClipStepping : public ::testing::TestWithParam<StepCase> {
  protected:
    ScopedPlatform platform;
};

TEST_P(ClipStepping, FramesFollowModeAndRate) {
    const StepCase& c = GetParam();
    ClipController clip(testClip());
    // The mode is set before play(), because the direction decides the starting frame: 0 going
    // forward, 4 going backward. Turning round later would keep the frame already shown.
    clip.setPlayMode(c.playMode);
    clip.setLoopMode(c.loopMode);
    clip.setRateScale(c.rateScale);
    clip.play("walk");
    EXPECT_EQ(clip.currentFrame(), c.playMode == PlayMode::Forward ? 0 : 4);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        clip.advance(c.steps[i]);
        EXPECT_EQ(clip.currentFrame(), c.frames[i]) << "after step " << i;
        // The frame alone cannot tell that a Once run has ended. In forward_once frame 4 shows
        // after both the fourth and the fifth step, but only the fifth clears the flag.
        EXPECT_EQ(clip.isPlaying(), c.playing[i]) << "after step " << i;
    }
}

constexpr bool T = true, F = false;
// At ten frames a second a step of 1.25 s covers 12 whole frames. Forward from 0 that is 12 mod 5
// = 2; backward from 4 it is 4 - 12 = -8, which wraps to 2 as well. At half rate a step of 0.1 s
// is half a frame, so the remainder has to carry over: the frame changes on the second step, not
// the first. Case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Clips, ClipStepping,
    ::testing::Values(
        // Once: the last frame is shown for its whole time, then playing stops on it.
        StepCase{"forward_once",
                 PlayMode::Forward,
                 LoopMode::Once,
                 1,
                 {0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
                 {1, 2, 3, 4, 4, 4},
                 {T, T, T, T, F, F}},
        StepCase{"forward_loop",
                 PlayMode::Forward,
                 LoopMode::Loop,
                 1,
                 {0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
                 {1, 2, 3, 4, 0, 1},
                 {T, T, T, T, T, T}},
        StepCase{"backward_once",
                 PlayMode::Backward,
                 LoopMode::Once,
                 1,
                 {0.1, 0.1, 0.1, 0.1, 0.1},
                 {3, 2, 1, 0, 0},
                 {T, T, T, T, F}},
        StepCase{"backward_loop",
                 PlayMode::Backward,
                 LoopMode::Loop,
                 1,
                 {0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
                 {3, 2, 1, 0, 4, 3},
                 {T, T, T, T, T, T}},
        StepCase{"double_rate",
                 PlayMode::Forward,
                 LoopMode::Loop,
                 2,
                 {0.1, 0.1, 0.1, 0.1},
                 {2, 4, 1, 3},
                 {T, T, T, T}},
        StepCase{"half_rate",
                 PlayMode::Forward,
                 LoopMode::Once,
                 0.5f,
                 {0.1, 0.1, 0.1, 0.5, 0.5},
                 {0, 1, 1, 4, 4},
                 {T, T, T, T, F}},
        StepCase{"zero_rate", PlayMode::Forward, LoopMode::Loop, 0, {1, 1}, {0, 0}, {T, T}},
        StepCase{"long_step_loops", PlayMode::Forward, LoopMode::Loop, 1, {1.25}, {2}, {T}},
        StepCase{"long_step_backward", PlayMode::Backward, LoopMode::Loop, 1, {1.25}, {2}, {T}},
        StepCase{"long_step_once", PlayMode::Backward, LoopMode::Once, 1, {1.25}, {0}, {F}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipControl, SequencesFramesAndModes) {
    ScopedPlatform platform;
    ClipController clip(testClip());
    // With no sequence chosen yet, the counts read as zero.
    EXPECT_EQ(clip.frameCount(), 0);
    EXPECT_EQ(clip.duration(), 0);

    clip.setSequence("walk");  // rests on its first frame
    EXPECT_EQ(clip.sequenceName(), "walk");
    EXPECT_FALSE(clip.isPlaying());
    // A second would be ten frames of walk, but a sequence that was only set does not move until
    // play() is called.
    clip.advance(1);
    EXPECT_EQ(clip.currentFrame(), 0);

    clip.setCurrentFrame(3);
    EXPECT_EQ(clip.currentFrame(), 3);
    // Frames out of range are clamped to the nearest end, not wrapped, even though the clip may
    // loop.
    clip.setCurrentFrame(40);
    EXPECT_EQ(clip.currentFrame(), 4);
    clip.setCurrentFrame(-1);
    EXPECT_EQ(clip.currentFrame(), 0);

    // Play() goes on from where the clip stands; turning round keeps the frame shown.
    clip.setCurrentFrame(2);
    clip.setLoopMode(LoopMode::Once);
    clip.play();
    clip.advance(0.1);
    EXPECT_EQ(clip.currentFrame(), 3);
    clip.setPlayMode(PlayMode::Backward);
    EXPECT_EQ(clip.currentFrame(), 3);
    clip.advance(0.1);
    EXPECT_EQ(clip.currentFrame(), 2);
    // Stopping freezes the clip on the frame shown; it does not rewind.
    clip.stop();
    clip.advance(0.1);
    EXPECT_EQ(clip.currentFrame(), 2);

    // Duration: frames / (frame rate x rate scale).
    clip.play("big");
    // The controller still has the Backward mode set above, so a named play starts at the last of
    // the 30 frames.
    EXPECT_EQ(clip.currentFrame(), 29);
    // 30 / (10 x 1) = 3 seconds; at double rate below, 30 / (10 x 2) = 1.5.
    EXPECT_DOUBLE_EQ(clip.duration(), 3);
    clip.setRateScale(2);
    EXPECT_DOUBLE_EQ(clip.duration(), 1.5);
    // A negative rate becomes 0 and does not reverse the clip. Direction belongs to the play mode
    // alone.
    clip.setRateScale(-1);
    EXPECT_EQ(clip.rateScale(), 0);
}

TEST(ClipControl, AnUnknownSequenceLogsAndPlaysNothing) {
    ScopedPlatform platform;
    LogCapture log;
    ClipController clip(testClip());
    clip.play("walk");
    clip.advance(0.1);
    // A failed play also drops the sequence that was running, so walk does not go on in its place.
    clip.play("no_such_thing");
    EXPECT_TRUE(log.contains(LogLevel::Error, "no_such_thing"));
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_FALSE(clip.sequence());
    EXPECT_EQ(clip.frameCount(), 0);
    EXPECT_EQ(clip.duration(), 0);
    // Without a sequence these calls do nothing and log nothing. The final count depends on that:
    // one error from play() and one from setSequence().
    clip.play();
    clip.advance(1);
    clip.setCurrentFrame(3);
    EXPECT_FALSE(clip.isPlaying());
    EXPECT_EQ(clip.currentFrame(), 0);
    clip.setSequence("also_missing");
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

TEST_F(EngineFixture, ClipsAutoPlayAndRunOnTheFrameClock) {
    GameObject* dust = nullptr;
    scene.beginBuild();
    dust = scene.create("dust");
    auto* clip = dust->addComponent<ClipController>(testClip(), &engine.sprites());
    // Auto play is held back while the scene is being built and starts when the build ends.
    clip->setAutoPlay("walk");
    EXPECT_FALSE(clip->isPlaying());  // the template is still being built
    scene.endBuild();
    EXPECT_TRUE(clip->isPlaying());
    // Two frames of 0.1 s at ten frames a second move the clip from 0 to 2, with no call to
    // advance() here.
    frames(2, 0.1);
    EXPECT_EQ(clip->currentFrame(), 2);
    // The controller of an inactive object gets no time, so the clip keeps its frame.
    dust->setActive(false);
    frames(2, 0.1);
    EXPECT_EQ(clip->currentFrame(), 2);
    engine.render();  // draws through the null backend without trouble
}

TEST(ClipFile, LoadingAMissingClipGivesNone) {
    ScopedPlatform platform;
    LogCapture log;
    // Both a name with no file and a name that steps up a directory give an empty result.
    EXPECT_FALSE(Clip::load("no_such_clip"));
    EXPECT_FALSE(Clip::load("../escape"));
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// The page position each part of a clip is drawn from, back to front, in a frame of its own.
std::vector<Vec2> drawnSources(Engine& engine) {
    // Recording has to be on before the frame runs, since the quads are read after it. The frame
    // lasts 0 seconds, so the clip does not step and the results of successive calls can be
    // compared.
    engine.renderQueue().recordOrder = true;
    engine.runFrame(0);
    std::vector<Vec2> out;
    // One corner's texture coordinate is enough to tell which art a quad was drawn with.
    for (const DrawnQuad& q : engine.renderQueue().lastQuads()) out.push_back(q.corners[0].uv);
    return out;
}

TEST_F(EngineFixture, APartDrawsTheSpriteSetForItInEverySequence) {
    const char* text = R"({"frameRate": 10,
      "parts": [{"name": "body", "sprite": "Sprites/demo_crate"}, {"name": "accent", "sprite": "Sprites/demo_gear"}],
      "sequences": [{"name": "a", "frames": 2, "parts": {"body": {}, "accent": {}}},
                    {"name": "b", "frames": 2, "parts": {"body": {}, "accent": {"sprite": [[0, "Sprites/demo_leaf"]]}}}]})";
    auto parsed = Clip::parse(text, "test");
    ASSERT_TRUE(parsed);
    auto* clip = scene.create("clip")->addComponent<ClipController>(
        std::make_shared<const Clip>(std::move(*parsed)), &engine.sprites());
    clip->play("a");
    // The baseline for the comparisons below, in part order: index 0 is the body and index 1 the
    // accent.
    const std::vector<Vec2> own = drawnSources(engine);
    ASSERT_EQ(own.size(), 2u);

    clip->setPartSprite("accent", "Sprites/demo_gem");
    const std::vector<Vec2> set = drawnSources(engine);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0], own[0]) << "the other part keeps its art";
    EXPECT_NE(set[1], own[1]);
    // Sequence b has its own sprite key for the accent at frame 0, yet the sprite set on the
    // controller wins over it.
    clip->play("b");
    EXPECT_EQ(drawnSources(engine)[1], set[1]) << "also over a sequence's own sprite key";

    clip->setPartSprite("accent", "");
    clip->play("a");
    // Sequence a draws its own art again in both parts, so a replacement can be undone.
    EXPECT_EQ(drawnSources(engine), own);

    LogCapture log;
    // A name that is not a part of the clip is reported and changes nothing that is drawn.
    clip->setPartSprite("hat", "Sprites/demo_gem");
    EXPECT_TRUE(log.contains(LogLevel::Error, "clip has no part hat"));
    EXPECT_EQ(drawnSources(engine), own);
}

}  // namespace
}  // namespace vh
