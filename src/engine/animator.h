#pragma once
// A small keyframe animator: named states, each a length in seconds with tracks (local position,
// scale, alpha, active, sprite) for the object or a named descendant, events at marked times that
// call handlers by name, and transitions taken when a bool parameter has a value. Float and bool
// parameters, a playback speed, a jump into a state at any normalised time, and optional culling:
// an animator that is off camera skips its updates (its time stands still).
//
// A state may name a float parameter that multiplies its speed (1 while unset) and one that shifts its cycle
// (0..1 of its length, for loops only), so copies of one decoration need not move in step.
// Alpha and sprite keys go through writers set by whoever builds the object, since they belong to
// its renderer; without a writer they are left out.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/game_object.h"
#include "values/vec.h"

namespace vh {

template <typename T>
struct TimedKey {
    float time = 0;  // seconds into the state
    T value{};
};

struct AnimatorTrack {
    std::string target;  // empty: the animator's object; else the first descendant of that name
    std::vector<TimedKey<Vec3>> position;
    std::vector<TimedKey<Vec3>> scale;
    std::vector<TimedKey<float>> alpha;
    std::vector<TimedKey<bool>> active;
    std::vector<TimedKey<std::string>> sprite;
};

struct AnimatorEventMark {
    float time = 0;
    std::string handler;
};

struct AnimatorTransition {
    std::string parameter;  // a bool parameter
    bool value = true;
    std::string to;
};

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    std::vector<AnimatorTrack> tracks;
    std::vector<AnimatorEventMark> events;
    std::vector<AnimatorTransition> transitions;
    std::string speedParameter;
    std::string offsetParameter;
    // 0 or more: the playback speed set whenever the state is entered (by a transition or a
    // play), so a state that a mark stopped can start the next one moving; below 0 the speed
    // stays as it is.
    float enterSpeed = -1;
};

class Animator : public Component {
  public:
    // The first state added is the one entered at the start.
    void addState(AnimatorState state);

    void setFloat(const std::string& name, float value) { floats_[name] = value; }
    float getFloat(const std::string& name) const;
    void setBool(const std::string& name, bool value) { bools_[name] = value; }
    bool getBool(const std::string& name) const;

    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed > 0 ? speed : 0; }

    // Enters a state at a normalised time (1: its end) and shows that moment at once. Events at
    // the starting moment fire with the next update when entered at 0; a jump fires none. An
    // unknown name is an error and changes nothing.
    void play(std::string_view state, float normalizedTime = 0);
    std::string_view currentState() const;
    // 0..1 through the current state (past 1 never: loops wrap, others stop at their end).
    float normalizedTime() const;

    // The handler an event mark of that name calls.
    void on(std::string handler, std::function<void()> fn) { handlers_[std::move(handler)] = std::move(fn); }

    void setCullOffScreen(bool cull) { cull_ = cull; }
    // Whether the object is on camera now; only asked while culling is on.
    void setVisibility(std::function<bool()> visible) { visible_ = std::move(visible); }

    std::function<void(GameObject&, float)> alphaWriter;
    std::function<void(GameObject&, const std::string&)> spriteWriter;

    // What each frame does: transitions, then time moves on by dt x speed, events fire, tracks
    // are written.
    void advance(double dt);

  protected:
    void onStart() override;
    void onUpdate(float dt) override;

  private:
    void enter(size_t state, float seconds, bool fireAtStart);
    void fireBetween(double from, double to);
    void applyTracks();
    GameObject* resolve(const std::string& target);

    std::vector<AnimatorState> states_;
    std::unordered_map<std::string, size_t> byName_;
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, bool> bools_;
    std::unordered_map<std::string, std::function<void()>> handlers_;
    std::vector<std::string> warned_;
    size_t current_ = SIZE_MAX;
    double time_ = 0;
    bool fireAtStart_ = false;
    float speed_ = 1;
    bool cull_ = false;
    std::function<bool()> visible_;
};

}  // namespace vh
