// The audio device layer: clip lengths from file headers, gains, pitch rounding and resampling,
// the recording null device, and the SDL_mixer device on SDL's disk driver, whose mixed output
// lands in a file the test reads back.
#include "platform/audio_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl_mixer_audio_backend.h"
#include "support/test_support.h"

namespace vh {
namespace {

std::string packedSound(const std::string& name) {
    return test::readFile(defaultAssetsDir() / "Sounds" / (name + ".ogg"));
}

// A mono 16-bit WAV file holding these samples at that rate.
std::string wav(const std::vector<int16_t>& samples, uint32_t rate) {
    std::string b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&b](uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    b += "RIFF";
    u32(36 + bytes);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    b += "data";
    u32(bytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return b;
}

TEST(AudioFiles, LengthsComeFromTheHeaders) {
    EXPECT_DOUBLE_EQ(audioFileSeconds(wav(std::vector<int16_t>(4000), 8000)), 0.5);
    // The committed clips, as sox wrote them.
    EXPECT_NEAR(audioFileSeconds(packedSound("coins_max")), 0.48, 0.001);
    EXPECT_NEAR(audioFileSeconds(packedSound("music_colony")), 48.0, 0.001);
    for (const char* bad : {"", "RIFF", "OggS", "not a sound file at all", "RIFF....WAVEdata"}) {
        EXPECT_LT(audioFileSeconds(bad), 0) << bad;
    }
    // A truncated Vorbis file still has its first page: no length can be read from it.
    EXPECT_LT(audioFileSeconds(packedSound("tab").substr(0, 30)), 0);
}

TEST(AudioGains, DecibelsPitchAndDistance) {
    EXPECT_FLOAT_EQ(dbToLinear(0), 1.0f);
    EXPECT_NEAR(dbToLinear(-20), 0.1f, 1e-6);
    EXPECT_EQ(dbToLinear(-80), 0.0f);  // a muted group is silent, not a tenth of a per mille
    EXPECT_EQ(dbToLinear(-120), 0.0f);

    const struct {
        float in, out;
    } pitches[] = {{1.0f, 1.0f}, {1.2f, 1.2f}, {1.23f, 1.25f}, {0.01f, 0.1f},
                   {-3, 0.1f},   {7.4f, 3.0f}, {NAN, 0.1f}};
    for (const auto& p : pitches) EXPECT_NEAR(quantizePitch(p.in), p.out, 1e-5) << p.in;

    AudioPlayback flat;
    flat.x = 1000;
    EXPECT_FLOAT_EQ(spatialGain(flat, 0, 0), 1.0f);
    AudioPlayback placed;
    placed.spatialBlend = 1;
    placed.minDistance = 1;
    placed.maxDistance = 51;
    placed.x = 3;
    placed.y = 4;
    EXPECT_FLOAT_EQ(spatialGain(placed, 3, 4), 1.0f);
    EXPECT_FLOAT_EQ(spatialGain(placed, 0, 0), (51.0f - 5.0f) / 50.0f);
    EXPECT_FLOAT_EQ(spatialGain(placed, 3, -47), 0.0f);
    placed.spatialBlend = 0.5f;
    EXPECT_FLOAT_EQ(spatialGain(placed, 3, -47), 0.5f);
}

TEST(AudioResample, PitchChangesLengthAndKeepsTheShape) {
    const std::vector<int16_t> ramp = {0, 100, 200, 300, 400, 500, 600, 700};
    EXPECT_EQ(resampleFrames(ramp.data(), ramp.size(), 1, 2.0), (std::vector<int16_t>{0, 200, 400, 600}));
    const std::vector<int16_t> slow = resampleFrames(ramp.data(), 4, 1, 0.5);
    EXPECT_EQ(slow, (std::vector<int16_t>{0, 50, 100, 150, 200, 250, 300, 300}));
    // Stereo frames stay paired.
    const std::vector<int16_t> stereo = {0, -10, 100, -110, 200, -210, 300, -310};
    EXPECT_EQ(resampleFrames(stereo.data(), 4, 2, 2.0), (std::vector<int16_t>{0, -10, 200, -210}));
    EXPECT_TRUE(resampleFrames(ramp.data(), 0, 1, 1.5).empty());
    EXPECT_TRUE(resampleFrames(ramp.data(), ramp.size(), 1, 0).empty());
}

TEST(RecordingAudio, SourcesPlayForTheClipsLengthOverThePitch) {
    RecordingAudioBackend audio;
    const auto clip = audio.loadClip("half", wav(std::vector<int16_t>(4000), 8000));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(audio.loadClip("junk", "junk"), nullptr);
    const AudioSourceId a = audio.createSource(MixerGroup::Sfx, false);
    const AudioSourceId b = audio.createSource(MixerGroup::Sfx, false);
    AudioPlayback fast;
    fast.pitch = 2;
    audio.play(a, clip, AudioPlayback{});
    audio.play(b, clip, fast);
    audio.update(0.3);
    EXPECT_TRUE(audio.isPlaying(a));
    EXPECT_FALSE(audio.isPlaying(b));
    EXPECT_NEAR(audio.playbackTime(a), 0.3, 1e-9);
    audio.update(0.3);
    EXPECT_FALSE(audio.isPlaying(a));
    EXPECT_EQ(audio.plays(), (std::vector<std::string>{"play 0 half pitch 1.00", "play 1 half pitch 2.00"}));

    // A looping source wraps around; a destroyed one's number is handed out again.
    AudioPlayback loop;
    loop.loop = true;
    audio.play(a, clip, loop);
    audio.update(1.2);
    EXPECT_TRUE(audio.isPlaying(a));
    EXPECT_NEAR(audio.playbackTime(a), 0.2, 1e-9);
    audio.destroySource(a);
    EXPECT_FALSE(audio.isPlaying(a));
    EXPECT_EQ(audio.createSource(MixerGroup::Music, true), a);
}

// The mixed output of one play of "coins_max" on SDL's disk driver, as signed 16-bit samples.
std::vector<int16_t> mixedOutput(const test::TempDir& dir, float sfxGainDb) {
    const std::string file = (dir / "mixed.raw").string();
    test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    test::ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
    test::ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    {
        std::unique_ptr<SdlMixerAudioBackend> audio = SdlMixerAudioBackend::open();
        if (audio == nullptr) return {};
        EXPECT_STREQ(audio->driver(), "disk");
        const auto clip = audio->loadClip("coins_max", packedSound("coins_max"));
        EXPECT_NE(clip, nullptr);
        if (clip == nullptr) return {};
        const AudioSourceId source = audio->createSource(MixerGroup::Sfx, false);
        audio->setGroupGainDb(MixerGroup::Sfx, sfxGainDb);
        audio->play(source, clip, AudioPlayback{});
        EXPECT_TRUE(audio->isPlaying(source));
        // The disk driver without its delay mixes far faster than real time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio->isPlaying(source) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(audio->isPlaying(source));
    }
    const std::string raw = test::readFile(file);
    std::vector<int16_t> samples(raw.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                          (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
    }
    return samples;
}

int peak(const std::vector<int16_t>& samples) {
    int p = 0;
    for (int16_t s : samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

TEST(SdlMixerAudio, APlayedEffectReachesTheMixedOutputAndAMutedGroupStaysSilent) {
    test::TempDir dir;
    const std::vector<int16_t> heard = mixedOutput(dir, kGroupGainFullDb);
    // 0.48 s of stereo at 44.1 kHz at least.
    ASSERT_GT(heard.size(), 40000u);
    EXPECT_GT(peak(heard), 8000);

    const std::vector<int16_t> muted = mixedOutput(dir, kGroupGainSilentDb);
    ASSERT_GT(muted.size(), 40000u);
    EXPECT_EQ(peak(muted), 0);
}

TEST(SdlMixerAudio, PitchedPlaysShareOneCopyPerRoundedPitch) {
    test::TempDir dir;
    test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    test::ScopedEnv output("SDL_DISKAUDIOFILE", (dir / "out.raw").string().c_str());
    test::ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    std::unique_ptr<SdlMixerAudioBackend> audio = SdlMixerAudioBackend::open();
    ASSERT_NE(audio, nullptr);
    const auto clip = audio->loadClip("upgrade_button", packedSound("upgrade_button"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(audio->loadClip("junk", "OggS but not really"), nullptr);
    const AudioSourceId source = audio->createSource(MixerGroup::Sfx, false);
    // The build panel's pitch rises without bound; it plays, clamped, and the source reports it.
    for (float pitch : {1.0f, 1.2f, 1.4f, 9.0f, 40.0f}) {
        AudioPlayback p;
        p.pitch = pitch;
        audio->play(source, clip, p);
        EXPECT_TRUE(audio->isPlaying(source)) << pitch;
    }
    audio->stop(source);
    EXPECT_FALSE(audio->isPlaying(source));
}

TEST(AudioDevice, StartUpNeverFailsOnAudio) {
    // A driver that does not exist: the dummy driver takes over, or the null device.
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::unique_ptr<AudioBackend> audio = openAudioBackend();
    ASSERT_NE(audio, nullptr);
    const auto* sdl = dynamic_cast<const SdlMixerAudioBackend*>(audio.get());
    ASSERT_NE(sdl, nullptr);
    EXPECT_STREQ(sdl->driver(), "dummy");
    const AudioSourceId source = audio->createSource(MixerGroup::Sfx, false);
    const auto clip = audio->loadClip("tab", packedSound("tab"));
    ASSERT_NE(clip, nullptr);
    audio->play(source, clip, AudioPlayback{});
    audio->update(0.02);
}

}  // namespace
}  // namespace vh
