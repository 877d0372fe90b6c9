/*
 * Plays clips through SDL_mixer: effects as decoded chunks on numbered channels, music as a stream
 * read from the clip's own bytes. open() settles on the real or the dummy device and fixes the
 * output format that later pitched copies are made for. loadClip decodes, createSource hands out
 * an id that is also a channel number, and play ties clip and source together so that the samples
 * stay alive while heard. Volume changes go through applyVolume, and update has to be called
 * regularly to follow the listener and let go of finished effects.
 */
#include "platform/sdl_mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/log.h"

namespace vh {

// Output frame i reads the input at i * pitch and mixes the two frames around it. Four frames at
// pitch 2 give two, read at 0 and 2; at pitch 0.5 they give eight, and the last one, at 3.5, holds
// frame 3 because b stops at the end.
std::vector<int16_t> resampleFrames(const int16_t* frames, size_t frameCount, int channels, double pitch) {
    std::vector<int16_t> out;
    // Written as !(pitch > 0) so that NaN is turned away too, before it reaches the division.
    if (frames == nullptr || frameCount == 0 || channels <= 0 || !(pitch > 0)) return out;
    const auto outFrames = static_cast<size_t>(static_cast<double>(frameCount) / pitch);
    const auto ch = static_cast<size_t>(channels);
    out.resize(outFrames * ch);
    for (size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * pitch;
        const auto a = std::min(static_cast<size_t>(at), frameCount - 1);
        const size_t b = std::min(a + 1, frameCount - 1);
        const double f = at - static_cast<double>(a);
        for (size_t c = 0; c < ch; ++c) {
            const double v = frames[a * ch + c] * (1.0 - f) + frames[b * ch + c] * f;
            out[i * ch + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    return out;
}

namespace {

// The file's bytes, decoded on demand: to the device's format for channels (once per rounded
// pitch), or as a stream for the music.
class SdlClip final : public AudioClip {
  public:
    SdlClip(std::string name, std::string bytes, double seconds)
        : AudioClip(std::move(name)), bytes_(std::move(bytes)), seconds_(seconds) {}
    // Freed here, before the members go: the pitched chunks point into their frames and the music
    // stream still reads bytes_.
    ~SdlClip() override {
        for (auto& [key, pitched] : pitched_) Mix_FreeChunk(pitched.chunk);
        if (base_) Mix_FreeChunk(base_);
        if (music_) Mix_FreeMusic(music_);
    }
    double length() const override { return seconds_; }

    // Decodes once and caches, which is why the members are mutable in a const clip. A pitched
    // copy that cannot be made falls back to the plain chunk, so the sound plays unpitched rather
    // than not at all; null means that decoding failed.
    Mix_Chunk* chunk(float pitch, uint16_t format, int channels) const {
        if (base_ == nullptr) {
            // The 1 makes the mixer close the SDL_RWops wrapper; the bytes themselves stay with
            // the clip.
            base_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size())), 1);
            if (base_ == nullptr) {
                Log::warning("cannot decode sound " + name() + ": " + Mix_GetError());
                return nullptr;
            }
        }
        const float q = quantizePitch(pitch);
        // A whole number of steps is the map key, so nearly equal float pitches share one copy; a
        // pitch that rounds to 1 needs none.
        const auto key = static_cast<int>(std::lround(q / kPitchStep));
        if (key == static_cast<int>(std::lround(1.0f / kPitchStep))) return base_;
        if (format != AUDIO_S16SYS) return base_;  // resampling knows 16-bit frames only
        auto it = pitched_.find(key);
        if (it == pitched_.end()) {
            // alen counts bytes: 4096 bytes of 16-bit stereo are 4096 / (2 * 2) = 1024 frames.
            const size_t frameCount = base_->alen / (sizeof(int16_t) * static_cast<size_t>(channels));
            Pitched p;
            p.frames = resampleFrames(reinterpret_cast<const int16_t*>(base_->abuf), frameCount, channels, q);
            if (p.frames.empty()) return base_;
            // The chunk borrows the frames; freeing it leaves them to the vector.
            p.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(p.frames.data()),
                                        static_cast<Uint32>(p.frames.size() * sizeof(int16_t)));
            if (p.chunk == nullptr) return base_;
            // Moving the vector keeps its buffer, so the chunk's pointer into the frames stays
            // valid in the map.
            it = pitched_.emplace(key, std::move(p)).first;
        }
        return it->second.chunk;
    }

    // The stream decodes from bytes_ while it plays, so the clip has to outlive the playback;
    // Source::clip sees to that.
    Mix_Music* music() const {
        if (music_ == nullptr) {
            music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size())), 1);
            if (music_ == nullptr) Log::warning("cannot stream sound " + name() + ": " + Mix_GetError());
        }
        return music_;
    }

  private:
    struct Pitched {
        std::vector<int16_t> frames;
        Mix_Chunk* chunk = nullptr;
    };
    std::string bytes_;
    double seconds_;
    mutable Mix_Chunk* base_ = nullptr;
    mutable std::map<int, Pitched> pitched_;
    mutable Mix_Music* music_ = nullptr;
};

// MIX_MAX_VOLUME is 128: a gain of 0.25 gives 32, 0.007 gives 0.896 and so 0, and anything above 1
// stays at 128.
int mixerVolume(float linear) {
    // Truncated, so that a faded-out group is silent rather than one step above it.
    return std::clamp(static_cast<int>(linear * static_cast<float>(MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

// Holds back what the sound system's own libraries print straight to stderr while a device is
// looked for (ALSA's "cannot find card" lines on a machine without one), unless the log shows
// information lines anyway; the outcome is logged in the game's own words.
class QuietStderr {
  public:
    QuietStderr() {
        if (Log::consoleLevel() <= LogLevel::Info) return;
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        // The real stderr is kept under a new descriptor; if that fails, saved_ stays negative,
        // nothing is redirected and the destructor does nothing.
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0) ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        // Flushed first, so that text buffered during the quiet time goes to /dev/null and not to
        // the restored stderr.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

bool openDevice() {
    std::optional<QuietStderr> quiet;
    quiet.emplace();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0)
        return true;
    // Copied at once, because the calls below can overwrite SDL's error text.
    const std::string reason = SDL_GetError();
    // The subsystem may be up although Mix_OpenAudio failed; it has to go down, or the next init
    // would keep the driver already chosen.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // A machine without a sound card: SDL's dummy driver keeps the mixer running into nothing.
    // (Over SDL_AUDIODRIVER too, which would otherwise win; only for this one attempt.)
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool dummy = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    const bool opened = dummy && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    // Stderr comes back before the outcome is logged, so that the log lines are not swallowed as
    // well.
    quiet.reset();
    // Nothing a player can mend in the game: a line for --verbose only.
    if (opened) {
        Log::info("no audio device (" + reason + "), playing on the dummy driver");
        return true;
    }
    Log::info(std::string("no audio device, sound is off: ") + SDL_GetError());
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

struct SdlMixerAudioBackend::Source {
    MixerGroup group = MixerGroup::Sfx;
    bool music = false;
    bool live = false;
    std::shared_ptr<const SdlClip> clip;  // kept while it may play
    AudioPlayback playback;
    // Start of the last play in SDL ticks, from which playbackTime estimates a position.
    uint64_t startedMs = 0;
};

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open() {
    if (!openDevice()) return nullptr;
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::warning(std::string("no ogg decoder: ") + Mix_GetError());
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may have opened with other values than those asked for, and resampling needs the
    // real format and channel count.
    Mix_QuerySpec(&frequency, &format, &channels);
    // The channels SDL_mixer makes by itself are not ours; sources allocate their own.
    Mix_AllocateChannels(0);
    Log::info(std::string("audio on ") + SDL_GetCurrentAudioDriver() + ", " + std::to_string(frequency) +
              " Hz");
    return std::unique_ptr<SdlMixerAudioBackend>(new SdlMixerAudioBackend(format, channels));
}

SdlMixerAudioBackend::SdlMixerAudioBackend(uint16_t format, int channels)
    : format_(format), channels_(channels) {}

// Playback stops first, then the sources release their clips while the mixer is still open, and
// the mixer closes before the SDL audio subsystem under it.
SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    sources_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* SdlMixerAudioBackend::driver() const {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "";
}

std::shared_ptr<const AudioClip> SdlMixerAudioBackend::loadClip(std::string name, std::string bytes) {
    double seconds = audioFileSeconds(bytes);
    if (seconds < 0) {
        Log::warning("cannot decode sound " + name);
        return nullptr;
    }
    auto clip = std::make_shared<SdlClip>(std::move(name), std::move(bytes), seconds);
    // Decoding now keeps the first play of an effect from paying for it.
    if (clip->chunk(1.0f, format_, channels_) == nullptr) return nullptr;
    return clip;
}

// Reuses the lowest free slot: with sources 0, 1 and 2 made and 1 destroyed, the next one gets 1.
// A music source takes a number too, so the channel of that number stays idle. Adding a slot can
// move the vector's elements, so no Source pointer may be held across this call.
AudioSourceId SdlMixerAudioBackend::createSource(MixerGroup group, bool music) {
    AudioSourceId id = 0;
    while (static_cast<size_t>(id) < sources_.size() && sources_[static_cast<size_t>(id)].live) ++id;
    if (static_cast<size_t>(id) == sources_.size()) sources_.emplace_back();
    Source& s = sources_[static_cast<size_t>(id)];
    s = Source{};
    s.group = group;
    s.music = music;
    s.live = true;
    // Channel numbers are source numbers; the mixer only ever grows.
    if (!music && id + 1 > allocatedChannels_) allocatedChannels_ = Mix_AllocateChannels(id + 1);
    return id;
}

void SdlMixerAudioBackend::destroySource(AudioSourceId id) {
    if (Source* s = find(id)) {
        // Comes before the reset, since stop looks the source up and find refuses one that is no
        // longer live.
        stop(id);
        *s = Source{};
    }
}

void SdlMixerAudioBackend::play(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
                                const AudioPlayback& playback) {
    Source* s = find(id);
    // A clip of another backend's type fails the cast, and the call is ignored.
    auto sdlClip = std::dynamic_pointer_cast<const SdlClip>(clip);
    if (s == nullptr || sdlClip == nullptr) return;
    s->playback = playback;
    s->startedMs = SDL_GetTicks64();
    if (s->music) {
        Mix_Music* music = sdlClip->music();
        if (music == nullptr) return;
        s->clip = std::move(sdlClip);
        applyVolume(*s);
        // The two play calls count differently: Mix_PlayMusic takes 1 for a single pass,
        // Mix_PlayChannel takes 0 extra repeats; -1 loops in both.
        if (Mix_PlayMusic(music, playback.loop ? -1 : 1) != 0)
            Log::warning(std::string("music: ") + Mix_GetError());
        return;
    }
    Mix_Chunk* chunk = sdlClip->chunk(playback.pitch, format_, channels_);
    if (chunk == nullptr) return;
    // Halted before s->clip is replaced: the source may hold the last reference to the chunk now
    // playing.
    Mix_HaltChannel(id);
    s->clip = std::move(sdlClip);
    applyVolume(*s);
    if (Mix_PlayChannel(id, chunk, playback.loop ? -1 : 0) < 0)
        Log::warning(std::string("sound: ") + Mix_GetError());
}

// The clip stays with the source; for an effect, the next update drops it.
void SdlMixerAudioBackend::stop(AudioSourceId id) {
    const Source* s = find(id);
    if (s == nullptr) return;
    if (s->music) {
        Mix_HaltMusic();
    } else {
        Mix_HaltChannel(id);
    }
}

bool SdlMixerAudioBackend::isPlaying(AudioSourceId id) const {
    const Source* s = find(id);
    if (s == nullptr || s->clip == nullptr) return false;
    return s->music ? Mix_PlayingMusic() != 0 : Mix_Playing(id) != 0;
}

double SdlMixerAudioBackend::playbackTime(AudioSourceId id) const {
    const Source* s = find(id);
    if (s == nullptr || !isPlaying(id)) return 0;
    if (s->music) {
        const double at = Mix_GetMusicPosition(s->clip->music());
        if (at >= 0) return at;
    }
    // The fallback clock, for effects and for music whose decoder reports no position (a negative
    // value). 3000 ms at pitch 1.5 is 4.5 s: in a 2 s clip that gives 0.5 when looping and 2 when
    // not.
    const double t = static_cast<double>(SDL_GetTicks64() - s->startedMs) / 1000.0 * s->playback.pitch;
    const double length = s->clip->length();
    return s->playback.loop && length > 0 ? std::fmod(t, length) : std::min(t, length);
}

void SdlMixerAudioBackend::setVolume(AudioSourceId id, float volume) {
    if (Source* s = find(id)) {
        s->playback.volume = volume;
        applyVolume(*s);
    }
}

// Only stores the position; positioned sources that are playing take it up at the next update.
void SdlMixerAudioBackend::setListener(float x, float y) {
    listenerX_ = x;
    listenerY_ = y;
}

// The gain is kept for sources made later and applied at once to the live ones.
void SdlMixerAudioBackend::setGroupGainDb(MixerGroup group, float db) {
    gainsDb_[static_cast<size_t>(group)] = db;
    for (const Source& s : sources_) {
        if (s.live && s.group == group) applyVolume(s);
    }
}

float SdlMixerAudioBackend::groupGainDb(MixerGroup group) const {
    return gainsDb_[static_cast<size_t>(group)];
}

void SdlMixerAudioBackend::update(double /*realSeconds*/) {
    for (size_t i = 0; i < sources_.size(); ++i) {
        Source& s = sources_[i];
        if (!s.live || s.clip == nullptr) continue;
        if (!isPlaying(static_cast<AudioSourceId>(i))) {
            if (!s.music) s.clip.reset();  // the music keeps its stream for the position query
            continue;
        }
        if (s.playback.spatialBlend > 0) applyVolume(s);
    }
}

// s must be an element of sources_, because its channel number is worked out from its address.
void SdlMixerAudioBackend::applyVolume(const Source& s) {
    const float gain = s.playback.volume * dbToLinear(gainsDb_[static_cast<size_t>(s.group)]) *
                       spatialGain(s.playback, listenerX_, listenerY_);
    const auto id = static_cast<AudioSourceId>(&s - sources_.data());
    if (s.music) {
        Mix_VolumeMusic(mixerVolume(gain));
    } else {
        Mix_Volume(id, mixerVolume(gain));
    }
}

// Null for a negative, unknown or destroyed id, which the callers treat as nothing to do. Once
// createSource reuses the number, an old id finds the new source.
SdlMixerAudioBackend::Source* SdlMixerAudioBackend::find(AudioSourceId id) {
    if (id < 0 || static_cast<size_t>(id) >= sources_.size() || !sources_[static_cast<size_t>(id)].live)
        return nullptr;
    return &sources_[static_cast<size_t>(id)];
}

const SdlMixerAudioBackend::Source* SdlMixerAudioBackend::find(AudioSourceId id) const {
    return const_cast<SdlMixerAudioBackend*>(this)->find(id);
}

std::unique_ptr<AudioBackend> openAudioBackend() {
    if (auto sdl = SdlMixerAudioBackend::open()) return sdl;
    auto quiet = std::make_unique<RecordingAudioBackend>();
    quiet->setRecording(false);
    return quiet;
}

}  // namespace vh
