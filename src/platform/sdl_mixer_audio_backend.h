#pragma once
// The audio device through SDL2_mixer. Each source is a mixer channel (the channel count grows as
// sources are made); the music source is SDL_mixer's one music stream. A group's dB gain becomes a
// linear factor on every channel of the group and on the music; a positioned source is also faded
// by its distance from the listener in the map plane. SDL_mixer cannot change the pitch of a
// channel, so a pitched play uses a resampled copy of the clip, kept per rounded pitch.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_backend.h"

namespace vh {

// Interleaved 16-bit frames played back pitch times faster: linear interpolation between
// neighbouring frames, frames / pitch frames long.
std::vector<int16_t> resampleFrames(const int16_t* frames, size_t frameCount, int channels, double pitch);

class SdlMixerAudioBackend final : public AudioBackend {
  public:
    // Opens the default device; when that fails, SDL's dummy driver (which plays in real time into
    // nothing). Null, with a log line, when neither opens.
    static std::unique_ptr<SdlMixerAudioBackend> open();
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    const char* name() const override { return "sdl_mixer"; }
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

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", "disk" ...).
    const char* driver() const;

  private:
    struct Source;
    SdlMixerAudioBackend(uint16_t format, int channels);
    Source* find(AudioSourceId id);
    const Source* find(AudioSourceId id) const;
    // Writes the source's volume, group gain and distance fade to its channel (or the music).
    void applyVolume(const Source& s);

    std::vector<Source> sources_;
    float gainsDb_[2] = {kGroupGainFullDb, kGroupGainFullDb};
    float listenerX_ = 0;
    float listenerY_ = 0;
    uint16_t format_;
    int channels_;
    int allocatedChannels_ = 0;
};

// The device the game plays on: SDL_mixer when a device (or the dummy driver) opens, otherwise the
// recording null device. Never fails.
std::unique_ptr<AudioBackend> openAudioBackend();

}  // namespace vh
