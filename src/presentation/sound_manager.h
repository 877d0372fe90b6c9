#pragma once
// The game's sound service: named effects played once, flat or at a place on the map (fading with
// the distance from the map camera's centre), from two pools of reusable sources; the music
// playlist, endlessly, each track fading in; and the player's sound and music mutes as fades of
// two mixer groups. Effects are silent while the simulation replays offline time, so a catch-up
// does not end in a burst of sounds.
//
// The service is static, as views and screens call it from anywhere. The shell attaches the engine
// (whose scene hosts the sources and whose map camera is the listener) and the audio device, then
// calls init(); a full reload calls destroy() and later init() again.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "platform/audio_backend.h"
#include "presentation/sound_port.h"

namespace vh {
class Engine;
class GameObject;
}  // namespace vh

namespace vh::presentation {

// The source a positioned sound plays on, for its caller to stop. Handles to it read as none once
// the source was taken for another sound, or the service was destroyed.
class PlayedSound final : public SoundSource {
  public:
    void stop() override;
    bool isPlaying() const override;

  private:
    friend class SoundManager2;
    explicit PlayedSound(size_t slot) : slot_(slot) {}
    using Tracked::renew;
    size_t slot_;
};

// How the copies in the positioned pool are set up: fully positioned, no spread, heard at full
// volume up to one unit and fading linearly to nothing at the distance each play gives.
struct Sound3dTemplate {
    float spatialBlend = 1.0f;
    float spread = 0.0f;
    float minDistance = 1.0f;
};
inline constexpr Sound3dTemplate kSound3dTemplate{};

class SoundManager2 {
  public:
    // Settings-store keys: present means muted (the value is not read).
    static constexpr const char* SOUND_MUTE = "SOUND_MUTE";
    static constexpr const char* MUSIC_MUTE = "MUSIC_MUTE";
    // The object that hosts the pools, the music source and the music routine.
    static constexpr const char* kHostName = "AudioSourceSfx";
    static constexpr double kMuteFadeSeconds = 0.2;
    static constexpr float kMusicVolume = 0.1f;
    static constexpr double kMusicFadeInSeconds = 0.5;
    // A track is restarted (or the next one started) this long before its end.
    static constexpr double kMusicEarlyRestartSeconds = 0.1;
    static constexpr double kMusicPollSeconds = 0.01;
    static constexpr size_t kClipCacheCapacity = 50;

    // What the service plays on. Replacing either destroys the service first.
    static void attach(Engine& engine, std::shared_ptr<AudioBackend> backend);
    // Destroys the service and forgets the engine and the device.
    static void detach();

    // Once until destroy(): the host object, the music source and the mute levels. Without an
    // attached engine and device it logs a warning and stays uninitialised.
    static void init();
    static void destroy();
    static bool initialized();

    static void play2d(std::string_view name, bool missingIsError = true);
    static void play2dPitched(std::string_view name, float pitch);
    // Plays at the object's position after delay seconds of game time, audible up to dist; none
    // when nothing plays.
    static Handle<PlayedSound> play3d(std::string_view name, const GameObject* object, float delay,
                                      float dist);
    // The click of every shared button.
    static void playClick();
    // Whether a pooled source, flat or positioned, plays (or is about to play) that sound.
    static bool isPlaying(std::string_view name);
    // Initialised, a level exists and it is not replaying offline time.
    static bool isAvailable();

    // Starts the playlist over the tracks (names of clips) from the first; an empty list plays
    // no music and logs a warning.
    static void PlayMusicSequence(std::vector<std::string> tracks);

    static void updateSoundMute();
    static void updateMusicMute();
    // Mutes the source while "SOUND_MUTE" is present, unmutes it otherwise.
    static void updateVolume(PlayedSound& source);

    // --- for tests, benchmarks and the developer panel
    static size_t sources2dCount();
    static size_t sources3dCount();
    // Clips asked for so far, misses included.
    static size_t cachedClipCount();
    static GameObject* host();
    static AudioSourceId musicSource();
    static AudioBackend* backend();
};

// The views' sound port served by the sound service: what the game installs in the view services.
class SoundManagerPort final : public SoundPort {
  public:
    void play2d(std::string_view name, bool missingIsError = true) override {
        SoundManager2::play2d(name, missingIsError);
    }
    void play2dPitched(std::string_view name, float pitch) override {
        SoundManager2::play2dPitched(name, pitch);
    }
    Handle<SoundSource> play3d(std::string_view name, const GameObject* object, float delay,
                               float distance) override {
        return Handle<SoundSource>(SoundManager2::play3d(name, object, delay, distance).get());
    }
    bool isPlaying(std::string_view name) const override { return SoundManager2::isPlaying(name); }
};

}  // namespace vh::presentation
