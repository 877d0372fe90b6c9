#pragma once
// The sounds the views ask for, by name: flat, or at a scene object's place after a delay and
// audible up to a distance. A positioned sound gives back its source, which the caller may stop
// (a worker's clatter ends with its work). The sound service of the shell stands behind this
// port in the game; tests and headless runs use the recorder.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "values/vec.h"

namespace vh {
class GameObject;
}

namespace vh::presentation {

// A playing sound. Handles to it read as none once its service dropped it.
class SoundSource : public Tracked {
  public:
    virtual ~SoundSource() = default;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

class SoundPort {
  public:
    virtual ~SoundPort() = default;
    virtual void play2d(std::string_view name, bool missingIsError = true) = 0;
    // A flat sound played faster or slower (1 is the clip's own speed).
    virtual void play2dPitched(std::string_view name, float pitch) = 0;
    // None when nothing plays (an unknown sound, or no sound at this time).
    virtual Handle<SoundSource> play3d(std::string_view name, const GameObject* object, float delay,
                                       float distance) = 0;
    // Whether any source, flat or positioned, plays the sound of that name.
    virtual bool isPlaying(std::string_view name) const = 0;
};

// Keeps every request instead of playing it. A recorded sound plays until it is stopped or the
// test calls finish().
class RecordingSound final : public SoundPort {
  public:
    struct Played final : SoundSource {
        std::string name;
        bool positioned = false;
        Vec3 position;  // the object's world position at the request
        float delay = 0;
        float distance = 0;
        float pitch = 1;
        bool stopped = false;
        bool finished = false;

        Played() = default;
        void stop() override { stopped = true; }
        bool isPlaying() const override { return !stopped && !finished; }
    };

    void play2d(std::string_view name, bool missingIsError = true) override;
    void play2dPitched(std::string_view name, float pitch) override;
    Handle<SoundSource> play3d(std::string_view name, const GameObject* object, float delay,
                               float distance) override;
    bool isPlaying(std::string_view name) const override;

    // Every request, oldest first.
    const std::deque<Played>& played() const { return played_; }
    std::vector<std::string> names() const;
    // Every source of that name stops playing on its own (its clip ran out).
    void finish(std::string_view name);
    void clear() { played_.clear(); }

  private:
    std::deque<Played> played_;  // stable addresses: handles point into it
};

}  // namespace vh::presentation
