/*
 * Reads clip lengths out of audio file headers, computes gains and pitch steps, and runs a silent
 * device on a virtual clock. loadClip keeps only a name and a length, and play stamps the source
 * with the current virtual time. update moves that time on and settle then ends sources that have
 * run out; playbackTime works from the same stamp, so no position is stored per frame. A source's
 * number is its index in sources_, and the calls that take one go through find, which refuses
 * numbers out of range or no longer live.
 */
#include "platform/audio_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/log.h"

namespace vh {

const char* mixerGroupName(MixerGroup group) {
    return group == MixerGroup::Music ? "AudioMixerMusic" : "AudioMixerSfx";
}

float dbToLinear(float db) {
    // The negated test also sends NaN to silence. Above the floor, -20 dB gives 0.1 and 0 dB gives
    // 1.
    if (!(db > kGroupGainSilentDb)) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float quantizePitch(float pitch) {
    if (!(pitch >= kMinPitch)) pitch = kMinPitch;  // NaN too
    if (pitch > kMaxPitch) pitch = kMaxPitch;
    // The limits are themselves whole steps, 2 and 60, so rounding after the clamp stays in range.
    // A pitch of 1.12 becomes step 22, which is 1.10.
    return std::round(pitch / kPitchStep) * kPitchStep;
}

namespace {

// The caller must make sure that four bytes follow at. The cast to uint8_t keeps bytes above 127
// from being sign-extended: 44 AC 00 00 reads as 44100.
uint32_t readLe32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

uint64_t readLe64(std::string_view b, size_t at) {
    return static_cast<uint64_t>(readLe32(b, at)) | (static_cast<uint64_t>(readLe32(b, at + 4)) << 32);
}

// Walks the chunks after the 12-byte RIFF header. The format chunk must come before the data
// chunk, since the walk ends there: 176400 data bytes at 88200 bytes per second are 2 seconds.
double wavSeconds(std::string_view b) {
    uint32_t byteRate = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = readLe32(b, at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
            byteRate = readLe32(b, body + 8);
        } else if (id == "data") {
            if (byteRate == 0) return -1;
            // A cut-off file counts only the bytes it has, whatever its header claims. The loop
            // condition keeps body within the file, so the subtraction cannot wrap.
            const size_t available = std::min<size_t>(size, b.size() - body);
            return static_cast<double>(available) / byteRate;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6.
        at = body + size + (size & 1u);
    }
    return -1;
}

double oggSeconds(std::string_view b) {
    // The identification header is the first packet: after the page header and its segment table.
    if (b.size() < 28) return -1;
    const size_t segments = static_cast<uint8_t>(b[26]);
    // The page header is 27 bytes plus one per segment, so with one segment the packet starts at
    // 28.
    const size_t packet = 27 + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || b.substr(packet + 1, 6) != "vorbis") return -1;
    const uint32_t rate = readLe32(b, packet + 12);
    if (rate == 0) return -1;
    // The last page's granule position counts the stream's sample frames.
    for (size_t at = b.size() >= 27 ? b.size() - 27 : 0;; --at) {
        // The search runs backwards from the last place where a whole page header fits, which
        // keeps the reads at at + 4 and at + 6 in range. A granule position of 96000 at 48000 Hz
        // is 2 seconds.
        if (b.compare(at, 4, "OggS") == 0 && b[at + 4] == 0) {
            return static_cast<double>(readLe64(b, at + 6)) / rate;
        }
        // Tested before the decrement, because an unsigned zero would wrap.
        if (at == 0) return -1;
    }
}

}  // namespace

double audioFileSeconds(std::string_view bytes) {
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE")
        return wavSeconds(bytes);
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return oggSeconds(bytes);
    return -1;
}

float linearFalloff(float distance, float minDistance, float maxDistance) {
    // The near test comes first, so a range with maxDistance at or below minDistance is full
    // inside and silent outside and never divides by zero. With 1 and 5, a distance of 2 gives
    // 0.75.
    if (distance <= minDistance) return 1.0f;
    if (distance >= maxDistance || maxDistance <= minDistance) return 0.0f;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

float spatialGain(const AudioPlayback& playback, float listenerX, float listenerY) {
    const float blend = std::clamp(playback.spatialBlend, 0.0f, 1.0f);
    if (blend == 0.0f) return 1.0f;
    const float d = std::hypot(playback.x - listenerX, playback.y - listenerY);
    // The flat share is unaffected by distance: blend 0.5 with a falloff of 0.4 gives 0.7.
    return 1.0f - blend + blend * linearFalloff(d, playback.minDistance, playback.maxDistance);
}

// ---- RecordingAudioBackend

namespace {

class HeaderClip final : public AudioClip {
  public:
    HeaderClip(std::string name, double seconds) : AudioClip(std::move(name)), seconds_(seconds) {}
    double length() const override { return seconds_; }

  private:
    double seconds_;
};

std::string pitchText(float pitch) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(pitch));
    return buf;
}

}  // namespace

std::shared_ptr<const AudioClip> RecordingAudioBackend::loadClip(std::string name, std::string bytes) {
    const double seconds = audioFileSeconds(bytes);
    // Only a negative length is refused; an empty clip loads and, unless looped, ends at the next
    // update.
    if (seconds < 0) {
        Log::warning("cannot decode sound " + name);
        return nullptr;
    }
    return std::make_shared<HeaderClip>(std::move(name), seconds);
}

AudioSourceId RecordingAudioBackend::createSource(MixerGroup group, bool music) {
    // The lowest free number is reused: with 0 and 2 live, the next source is 1. Growing the
    // vector can move the sources, so pointers from source() do not outlive this call.
    AudioSourceId id = 0;
    while (static_cast<size_t>(id) < sources_.size() && sources_[static_cast<size_t>(id)].live) ++id;
    if (static_cast<size_t>(id) == sources_.size()) sources_.emplace_back();
    Source& s = sources_[static_cast<size_t>(id)];
    s = Source{};
    s.group = group;
    s.music = music;
    s.live = true;
    if (recording_)
        record("create " + std::to_string(id) + " " + mixerGroupName(group) + (music ? " music" : ""));
    return id;
}

void RecordingAudioBackend::destroySource(AudioSourceId id) {
    if (Source* s = find(id)) {
        *s = Source{};
        if (recording_) record("destroy " + std::to_string(id));
    }
}

void RecordingAudioBackend::play(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
                                 const AudioPlayback& playback) {
    Source* s = find(id);
    if (s == nullptr || clip == nullptr) return;
    // Recorded before the move below, which leaves clip empty. A source already playing is simply
    // restarted, with no stop line.
    if (recording_)
        record("play " + std::to_string(id) + " " + clip->name() + " pitch " + pitchText(playback.pitch));
    s->clip = std::move(clip);
    s->playback = playback;
    s->startedAt = now_;
    s->playing = true;
}

void RecordingAudioBackend::stop(AudioSourceId id) {
    if (Source* s = find(id); s && s->playing) {
        s->playing = false;
        if (recording_) record("stop " + std::to_string(id));
    }
}

bool RecordingAudioBackend::isPlaying(AudioSourceId id) const {
    const Source* s = find(id);
    return s != nullptr && s->playing;
}

double RecordingAudioBackend::playbackTime(AudioSourceId id) const {
    const Source* s = find(id);
    if (s == nullptr || !s->playing) return 0;
    const double length = s->clip->length();
    // A playing source has a clip, as play is the one place that sets the flag. Three seconds at
    // pitch 1.5 are 4.5 seconds in, which a 2-second loop turns into 0.5.
    const double t = (now_ - s->startedAt) * std::max(0.0f, s->playback.pitch);
    if (!s->playback.loop || length <= 0) return std::min(t, length);
    return std::fmod(t, length);
}

void RecordingAudioBackend::setVolume(AudioSourceId id, float volume) {
    // Lasts until the next play, which replaces the whole playback, volume included.
    if (Source* s = find(id)) s->playback.volume = volume;
}

void RecordingAudioBackend::setListener(float x, float y) {
    listenerX_ = x;
    listenerY_ = y;
}

void RecordingAudioBackend::setGroupGainDb(MixerGroup group, float db) {
    gainsDb_[static_cast<size_t>(group)] = db;
}

float RecordingAudioBackend::groupGainDb(MixerGroup group) const {
    return gainsDb_[static_cast<size_t>(group)];
}

void RecordingAudioBackend::update(double realSeconds) {
    if (realSeconds > 0) now_ += realSeconds;
    settle();
}

void RecordingAudioBackend::settle() {
    for (Source& s : sources_) {
        if (!s.playing || s.playback.loop) continue;
        const double pitch = std::max(0.0f, s.playback.pitch);
        // At pitch 2 a 3-second clip ends after 1.5 seconds. A clip that runs out leaves no stop
        // line in the calls.
        if ((now_ - s.startedAt) * pitch >= s.clip->length()) s.playing = false;
    }
}

std::vector<std::string> RecordingAudioBackend::plays() const {
    std::vector<std::string> out;
    for (const std::string& c : calls_) {
        if (c.rfind("play ", 0) == 0) out.push_back(c);
    }
    return out;
}

const RecordingAudioBackend::Source* RecordingAudioBackend::source(AudioSourceId id) const {
    return find(id);
}

float RecordingAudioBackend::effectiveGain(AudioSourceId id) const {
    const Source* s = find(id);
    if (s == nullptr) return 0;
    // Whether the source is playing does not matter here. Volume 0.5, flat, in a group at -20 dB
    // gives 0.05.
    return s->playback.volume * spatialGain(s->playback, listenerX_, listenerY_) *
           dbToLinear(groupGainDb(s->group));
}

RecordingAudioBackend::Source* RecordingAudioBackend::find(AudioSourceId id) {
    if (id < 0 || static_cast<size_t>(id) >= sources_.size() || !sources_[static_cast<size_t>(id)].live)
        return nullptr;
    return &sources_[static_cast<size_t>(id)];
}

const RecordingAudioBackend::Source* RecordingAudioBackend::find(AudioSourceId id) const {
    return const_cast<RecordingAudioBackend*>(this)->find(id);
}

void RecordingAudioBackend::record(std::string line) {
    if (recording_) calls_.push_back(std::move(line));
}

}  // namespace vh
