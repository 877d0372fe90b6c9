// The sound service on the recording null device, driven by a headless engine's frame clock.
#include "presentation/sound_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/audio_backend.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/sound_names.h"
#include "support/level_harness.h"
#include "support/test_support.h"

namespace vh::presentation {
namespace {

// A silent mono 8 kHz WAV file of that length.
std::string wav(double seconds) {
    const auto frames = static_cast<uint32_t>(seconds * 8000);
    const uint32_t dataBytes = frames * 2;
    std::string b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&b](uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    b += "RIFF";
    u32(36 + dataBytes);
    b += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    b += "data";
    u32(dataBytes);
    b.append(dataBytes, '\0');
    return b;
}

// A level (so sounds are available), a headless engine, the null device and a content folder of
// test clips: "Sounds/hit" 0.5 s, "Sounds/track" 2 s, "Sounds/blip" 0.05 s, "Sounds2/only2" 0.3 s.
struct SoundTest : ::testing::Test {
    test::LevelHarness level;
    test::TempDir content;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "test"})};
    std::shared_ptr<RecordingAudioBackend> audio = std::make_shared<RecordingAudioBackend>();
    LogCapture log;

    SoundTest() {
        std::filesystem::create_directories(content / "Sounds");
        std::filesystem::create_directories(content / "Sounds2");
        test::writeFile(content / "Sounds/hit.wav", wav(0.5));
        test::writeFile(content / "Sounds/track.wav", wav(2.0));
        test::writeFile(content / "Sounds/blip.wav", wav(0.05));
        test::writeFile(content / "Sounds2/only2.wav", wav(0.3));
        platform().setResources(std::make_shared<Resources>(content.path()));
        SoundManager2::attach(engine, audio);
        SoundManager2::init();
    }
    ~SoundTest() override { SoundManager2::detach(); }

    void frames(int n, double seconds = 0.02) {
        for (int i = 0; i < n; ++i) engine.runFrame(seconds);
    }
    void resuming(bool on) { level.contexts.other().isResumingGame(on); }
    GameObject* objectAt(float x, float y) {
        GameObject* o = engine.scene().create("target");
        o->setPosition({x, y, 0});
        return o;
    }
};

TEST_F(SoundTest, OverlappingPlaysUseTwoSourcesAndALaterPlayReusesTheFirst) {
    SoundManager2::play2d("hit");
    SoundManager2::play2d("hit");
    EXPECT_EQ(SoundManager2::sources2dCount(), 2u);
    EXPECT_TRUE(SoundManager2::isPlaying("hit"));
    frames(30);  // 0.6 s: both ended
    EXPECT_FALSE(SoundManager2::isPlaying("hit"));

    SoundManager2::play2d("hit");
    EXPECT_EQ(SoundManager2::sources2dCount(), 2u);
    const std::vector<std::string> plays = audio->plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[2], plays[0]);  // the same source again
    EXPECT_NE(plays[1], plays[0]);
    // The idle one was deactivated on the walk; the chosen one is active under the host.
    GameObject* host = SoundManager2::host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->name(), "AudioSourceSfx");
    EXPECT_TRUE(host->findDeep("AudioSource2D0")->activeSelf());
    EXPECT_FALSE(host->findDeep("AudioSource2D1")->activeSelf());
    EXPECT_EQ(log.count(LogLevel::Info), 4u);  // init and three "play2d hit"
    EXPECT_TRUE(log.contains(LogLevel::Info, "play2d hit"));
}

TEST_F(SoundTest, ClipsComeFromSoundsThenSounds2AndAMissIsLoggedOnce) {
    SoundManager2::play2d("only2");
    EXPECT_TRUE(SoundManager2::isPlaying("only2"));

    SoundManager2::play2d("nowhere");
    SoundManager2::play2d("nowhere");
    EXPECT_EQ(SoundManager2::play3d("nowhere", objectAt(0, 0), 0, 50), Handle<PlayedSound>{});
    EXPECT_EQ(log.errors(), std::vector<std::string>{"missing sound nowhere"});
    // A miss asked for without the error flag is cached silently, and stays silent afterwards.
    SoundManager2::play2d("quiet", false);
    SoundManager2::play2d("quiet", true);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(SoundManager2::cachedClipCount(), 3u);
    EXPECT_EQ(audio->plays().size(), 1u);
    // A name that is no resource name is a miss, not a path.
    SoundManager2::play2d("../Sounds/hit");
    EXPECT_EQ(log.errors().back(), "missing sound ../Sounds/hit");
}

TEST_F(SoundTest, NothingPlaysWhileOfflineTimeIsReplayed) {
    resuming(true);
    SoundManager2::play2d("hit");
    SoundManager2::play2dPitched("hit", 1.4f);
    EXPECT_EQ(SoundManager2::play3d("hit", objectAt(0, 0), 0, 50), Handle<PlayedSound>{});
    EXPECT_FALSE(SoundManager2::isAvailable());
    EXPECT_TRUE(audio->plays().empty());

    resuming(false);
    SoundManager2::play2dPitched("hit", 1.4f);
    EXPECT_EQ(audio->plays(), std::vector<std::string>{"play 1 hit pitch 1.40"});
}

TEST_F(SoundTest, PositionedSoundStartsAfterItsDelayInGameTimeAndFadesWithDistance) {
    engine.time().setTimeScale(0.5);
    const Handle<PlayedSound> sound = SoundManager2::play3d("hit", objectAt(30, 40), 0.2f, 100);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->isPlaying());  // waiting counts as playing: the source is not free
    EXPECT_TRUE(SoundManager2::isPlaying("hit"));
    frames(19);  // 0.38 s of real time is 0.19 s of game time
    EXPECT_TRUE(audio->plays().empty());
    frames(2);
    ASSERT_EQ(audio->plays().size(), 1u);

    // The map camera's centre is the listener: 50 away, heard from 1 to 100.
    const AudioSourceId id = 1;
    EXPECT_NEAR(audio->effectiveGain(id), (100.0f - 50.0f) / 99.0f, 1e-4);
    engine.mapCamera().setPosition({30, 40, -100});
    frames(1);
    EXPECT_NEAR(audio->effectiveGain(id), 1.0f, 1e-4);

    sound->stop();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(SoundManager2::isPlaying("hit"));
    // Taken for the next sound, the source no longer answers to the old handle.
    const Handle<PlayedSound> next = SoundManager2::play3d("hit", objectAt(0, 0), 0, 50);
    EXPECT_EQ(SoundManager2::sources3dCount(), 1u);
    EXPECT_FALSE(sound);
    EXPECT_TRUE(next);
}

// The views reach the service through their port: the source they get back stops the sound, and
// reads as none once the service gave the source to another sound.
TEST_F(SoundTest, TheViewsPortPlaysThroughTheService) {
    SoundManagerPort port;
    port.play2d("hit");
    frames(1);
    ASSERT_EQ(audio->plays().size(), 1u);
    const Handle<SoundSource> sound = port.play3d("hit", objectAt(0, 0), 0, 50);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(port.isPlaying("hit"));
    sound->stop();
    EXPECT_FALSE(sound->isPlaying());
    const Handle<SoundSource> next = port.play3d("hit", objectAt(0, 0), 0, 50);
    EXPECT_FALSE(sound);
    EXPECT_TRUE(next);
}

TEST_F(SoundTest, OneTrackRestartsATenthOfASecondBeforeItsEndAndFadesInAgain) {
    SoundManager2::PlayMusicSequence({"track"});
    const AudioSourceId music = SoundManager2::musicSource();
    ASSERT_EQ(audio->plays(), std::vector<std::string>{"play 0 track pitch 1.00"});
    EXPECT_TRUE(audio->source(music)->playback.loop);
    frames(10);  // the fade-in ends at 0.5 s on 0.1
    EXPECT_NEAR(audio->source(music)->playback.volume, 0.05f, 0.02f);
    frames(20);
    EXPECT_FLOAT_EQ(audio->source(music)->playback.volume, SoundManager2::kMusicVolume);

    frames(64);  // 1.88 s
    EXPECT_EQ(audio->plays().size(), 1u);
    frames(4);  // 1.96 s, before the track's end at 2 s
    EXPECT_EQ(audio->plays().size(), 2u);
    EXPECT_LT(audio->source(music)->playback.volume, SoundManager2::kMusicVolume / 2);
}

TEST_F(SoundTest, NoTracksMeansNoMusicAndATrackShorterThanTheRestartPlaysThrough) {
    SoundManager2::PlayMusicSequence({});
    frames(5);
    EXPECT_TRUE(audio->plays().empty());
    EXPECT_EQ(log.texts(LogLevel::Warning), std::vector<std::string>{"no music tracks"});

    SoundManager2::PlayMusicSequence({"blip"});
    EXPECT_FALSE(audio->source(SoundManager2::musicSource())->playback.loop);
    frames(2);  // 0.04 s: still the first pass
    EXPECT_EQ(audio->plays().size(), 1u);
    frames(3);  // past 0.05 s it has ended and starts over
    EXPECT_EQ(audio->plays().size(), 2u);
}

TEST_F(SoundTest, MusicMuteFadesTheMusicGroupWhileTheTrackPlaysOn) {
    SoundManager2::PlayMusicSequence({"track"});
    frames(5);
    platform().settings().SetInt(SoundManager2::MUSIC_MUTE, 1);
    SoundManager2::updateMusicMute();
    frames(5);  // halfway: a linear fade in dB
    EXPECT_NEAR(audio->groupGainDb(MixerGroup::Music), -40.0f, 1.0f);
    frames(7);
    EXPECT_FLOAT_EQ(audio->groupGainDb(MixerGroup::Music), kGroupGainSilentDb);
    EXPECT_FLOAT_EQ(audio->groupGainDb(MixerGroup::Sfx), kGroupGainFullDb);
    EXPECT_TRUE(audio->isPlaying(SoundManager2::musicSource()));
    EXPECT_EQ(audio->effectiveGain(SoundManager2::musicSource()), 0.0f);

    platform().settings().DeleteKey(SoundManager2::MUSIC_MUTE);
    SoundManager2::updateMusicMute();
    frames(12);
    EXPECT_FLOAT_EQ(audio->groupGainDb(MixerGroup::Music), kGroupGainFullDb);
}

TEST_F(SoundTest, MutesSetAtStartUpHoldFromTheFirstFade) {
    SoundManager2::detach();
    platform().settings().SetInt(SoundManager2::SOUND_MUTE, 1);
    auto fresh = std::make_shared<RecordingAudioBackend>();
    SoundManager2::attach(engine, fresh);
    SoundManager2::init();
    frames(12);
    EXPECT_FLOAT_EQ(fresh->groupGainDb(MixerGroup::Sfx), kGroupGainSilentDb);
    EXPECT_FLOAT_EQ(fresh->groupGainDb(MixerGroup::Music), kGroupGainFullDb);

    const Handle<PlayedSound> sound = SoundManager2::play3d("hit", objectAt(0, 0), 0, 50);
    ASSERT_TRUE(sound);
    SoundManager2::updateVolume(*sound);
    EXPECT_EQ(fresh->source(1)->playback.volume, 0.0f);
}

TEST_F(SoundTest, InitRunsOnceAndNothingPlaysOrBreaksAfterDestroy) {
    SoundManager2::init();
    EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{"SoundManager2 init"});
    SoundManager2::PlayMusicSequence({"track"});
    const Handle<PlayedSound> sound = SoundManager2::play3d("hit", objectAt(0, 0), 0.5f, 50);
    SoundManager2::play2d("hit");

    SoundManager2::destroy();
    EXPECT_TRUE(log.contains(LogLevel::Info, "SoundManager2 destroy"));
    EXPECT_FALSE(SoundManager2::initialized());
    EXPECT_FALSE(sound);
    EXPECT_EQ(SoundManager2::sources2dCount() + SoundManager2::sources3dCount(), 0u);
    frames(2);
    EXPECT_EQ(engine.scene().find("AudioSourceSfx"), nullptr);

    audio->clearCalls();
    SoundManager2::play2d("hit");
    SoundManager2::play2dPitched("hit", 2.0f);
    EXPECT_EQ(SoundManager2::play3d("hit", objectAt(0, 0), 0, 50), Handle<PlayedSound>{});
    SoundManager2::PlayMusicSequence({"track"});
    SoundManager2::updateSoundMute();
    EXPECT_FALSE(SoundManager2::isPlaying("hit"));
    frames(30);
    EXPECT_TRUE(audio->plays().empty());

    // A second life starts from an empty cache and fresh pools.
    SoundManager2::init();
    SoundManager2::play2d("hit");
    EXPECT_EQ(SoundManager2::sources2dCount(), 1u);
    EXPECT_EQ(SoundManager2::cachedClipCount(), 1u);
}

// The packed content: every sound the game plays by name loads from "Sounds/".
TEST(PackedSounds, EveryNamedSoundAndTrackLoads) {
    test::LevelHarness level;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "test"})};
    auto audio = std::make_shared<RecordingAudioBackend>();
    SoundManager2::attach(engine, audio);
    SoundManager2::init();
    LogCapture log;
    for (std::string_view name : sounds::kEffects) SoundManager2::play2d(name);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(audio->plays().size(), sounds::kEffects.size());
    for (size_t i = 0; i < sounds::kEffects.size(); ++i) {
        const AudioClip& clip = *audio->source(static_cast<AudioSourceId>(i + 1))->clip;
        EXPECT_GT(clip.length(), 0.02) << clip.name();
        EXPECT_LT(clip.length(), 2.0) << clip.name();
    }
    for (std::string_view name : sounds::kMusicTracks) {
        SoundManager2::PlayMusicSequence({std::string(name)});
        const AudioClip& track = *audio->source(SoundManager2::musicSource())->clip;
        EXPECT_GE(track.length(), 30.0) << name;
        EXPECT_LE(track.length(), 60.0) << name;
    }
    EXPECT_TRUE(log.errors().empty());
    SoundManager2::detach();
}

}  // namespace
}  // namespace vh::presentation
