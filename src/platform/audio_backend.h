#pragma once
// The audio device as the sound service sees it: decoded clips, numbered sources that play one
// clip at a time (flat or at a place in the map plane), a listener, and two mixer groups with one
// gain in dB each. The SDL_mixer device (sdl_mixer_audio_backend.h) is the real one; the recording
// null device below stands in wherever there is no sound card, and in tests.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// Every source sends into one of these; the settings menu's mutes fade their gain.
enum class MixerGroup : uint8_t { Sfx, Music };

const char* mixerGroupName(MixerGroup group);

// The exposed gain of a group: 0 dB leaves the sound as it is, -80 dB is silence.
inline constexpr float kGroupGainFullDb = 0.0f;
inline constexpr float kGroupGainSilentDb = -80.0f;
// 10^(dB/20); -80 dB and below give 0, so a muted group is exactly silent.
float dbToLinear(float db);

// Pitch changes are made by resampling. They are limited to 0.1 to 3 and rounded to 0.05, so a
// clip has at most a few dozen pitched copies however far a caller raises the pitch.
inline constexpr float kMinPitch = 0.1f;
inline constexpr float kMaxPitch = 3.0f;
inline constexpr float kPitchStep = 0.05f;
float quantizePitch(float pitch);

// Length of an .ogg (Vorbis) or .wav file from its headers, in seconds; negative when the bytes
// are neither.
double audioFileSeconds(std::string_view bytes);

class AudioClip {
  public:
    explicit AudioClip(std::string name) : name_(std::move(name)) {}
    virtual ~AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    // Seconds at pitch 1.
    virtual double length() const = 0;

  private:
    std::string name_;
};

using AudioSourceId = int;

// How a source plays its clip.
struct AudioPlayback {
    float pitch = 1;
    bool loop = false;
    // Linear, 0 to 1, before the group gain.
    float volume = 1;
    // 0 plays flat; 1 fades fully with the distance from the listener, linearly from full at
    // minDistance to silence at maxDistance.
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    float x = 0;
    float y = 0;
};

// Full volume at minDistance or nearer, nothing at maxDistance or beyond, a straight line between.
float linearFalloff(float distance, float minDistance, float maxDistance);
// The gain distance and blend give a source: 1 - blend + blend * falloff.
float spatialGain(const AudioPlayback& playback, float listenerX, float listenerY);

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // "sdl_mixer" or "null".
    virtual const char* name() const = 0;

    // A clip from the bytes of an .ogg or .wav file; null (with a log line) when they cannot be
    // decoded.
    virtual std::shared_ptr<const AudioClip> loadClip(std::string name, std::string bytes) = 0;

    // A new source sending into group. The music source streams its clip; there is one.
    virtual AudioSourceId createSource(MixerGroup group, bool music) = 0;
    // Stops the source; its number may be handed out again.
    virtual void destroySource(AudioSourceId id) = 0;

    // Starts the clip from its beginning. The source keeps the clip alive while it plays.
    virtual void play(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
                      const AudioPlayback& playback) = 0;
    virtual void stop(AudioSourceId id) = 0;
    virtual bool isPlaying(AudioSourceId id) const = 0;
    // Seconds into the clip of the current pass (0 when nothing plays).
    virtual double playbackTime(AudioSourceId id) const = 0;
    virtual void setVolume(AudioSourceId id, float volume) = 0;

    // The point of the map plane that positioned sources are heard from.
    virtual void setListener(float x, float y) = 0;
    virtual void setGroupGainDb(MixerGroup group, float db) = 0;
    virtual float groupGainDb(MixerGroup group) const = 0;

    // Once per frame with the frame's real seconds: positioned sources follow the listener.
    virtual void update(double realSeconds) = 0;
};

// A device that plays nothing and keeps a line per call. Its sources run on a virtual clock that
// update() advances, so a source plays for its clip's length (over the pitch) and then stops, and
// tests drive playback with the frame clock. Clips are read from the files' headers: a file that
// is neither .ogg nor .wav does not load.
class RecordingAudioBackend final : public AudioBackend {
  public:
    struct Source {
        MixerGroup group = MixerGroup::Sfx;
        bool music = false;
        bool live = false;
        std::shared_ptr<const AudioClip> clip;
        AudioPlayback playback;
        double startedAt = 0;
        bool playing = false;
    };

    const char* name() const override { return "null"; }
    std::shared_ptr<const AudioClip> loadClip(std::string name, std::string bytes) override;
    AudioSourceId createSource(MixerGroup group, bool music) override;
    void destroySource(AudioSourceId id) override;
    void play(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
              const AudioPlayback& playback) override;
    void stop(AudioSourceId id) override;
    bool isPlaying(AudioSourceId id) const override;
    double playbackTime(AudioSourceId id) const override;
    void setVolume(AudioSourceId id, float volume) override;
    void setListener(float x, float y) override;
    void setGroupGainDb(MixerGroup group, float db) override;
    float groupGainDb(MixerGroup group) const override;
    void update(double realSeconds) override;

    // "play <source> <clip> pitch <p>", "stop <source>", "create <source> <group>", ...; volume,
    // listener and gain changes are not kept (they come every frame of a fade).
    const std::vector<std::string>& calls() const { return calls_; }
    // The "play" lines alone.
    std::vector<std::string> plays() const;
    void clearCalls() { calls_.clear(); }
    // Off: nothing is kept (benchmarks).
    void setRecording(bool on) { recording_ = on; }

    const Source* source(AudioSourceId id) const;
    size_t sourceCount() const { return sources_.size(); }
    float listenerX() const { return listenerX_; }
    float listenerY() const { return listenerY_; }
    // What the source would be heard at: volume, distance and group gain together.
    float effectiveGain(AudioSourceId id) const;
    double now() const { return now_; }

  private:
    Source* find(AudioSourceId id);
    const Source* find(AudioSourceId id) const;
    void record(std::string line);
    // Stops sources whose clip ran out.
    void settle();

    std::vector<Source> sources_;
    std::vector<std::string> calls_;
    float gainsDb_[2] = {kGroupGainFullDb, kGroupGainFullDb};
    float listenerX_ = 0;
    float listenerY_ = 0;
    double now_ = 0;
    bool recording_ = true;
};

}  // namespace vh
