/*
 * Each play call appends one record to a shared deque, and the queries and finish() scan that
 * deque by name, so repeated names stay separate entries.
 */
#include "presentation/sound_port.h"

#include "engine/game_object.h"

namespace vh::presentation {

void RecordingSound::play2d(std::string_view name, bool /*missingIsError*/) {
    Played& p = played_.emplace_back();
    p.name = std::string(name);
}

void RecordingSound::play2dPitched(std::string_view name, float pitch) {
    Played& p = played_.emplace_back();
    p.name = std::string(name);
    p.pitch = pitch;
}

Handle<SoundSource> RecordingSound::play3d(std::string_view name, const GameObject* object, float delay,
                                           float distance) {
    Played& p = played_.emplace_back();
    p.name = std::string(name);
    p.positioned = true;
    // Without an object the record still counts as positioned, at a default Vec3.
    p.position = object ? object->position() : Vec3{};
    p.delay = delay;
    p.distance = distance;
    return Handle<SoundSource>(&p);
}

bool RecordingSound::isPlaying(std::string_view name) const {
    for (const Played& p : played_) {
        // The delay is ignored: a sound requested with delay 2 counts as playing at once.
        if (p.name == name && p.isPlaying()) return true;
    }
    return false;
}

std::vector<std::string> RecordingSound::names() const {
    std::vector<std::string> out;
    for (const Played& p : played_) out.push_back(p.name);
    return out;
}

void RecordingSound::finish(std::string_view name) {
    for (Played& p : played_) {
        // Only records made so far are marked; a later request of the same name plays again.
        if (p.name == name) p.finished = true;
    }
}

}  // namespace vh::presentation
