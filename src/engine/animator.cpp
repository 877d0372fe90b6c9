/*
 * Plays keyframed states, kept by index in the order added and never removed, so the indices in
 * byName_ and current_ stay valid. Each update goes through advance, which takes at most one
 * transition, moves time_, has fireBetween call the handlers of the marks passed and ends in
 * applyTracks, which writes the pose. Only enter changes the current state, and it writes no pose
 * itself, so play and onStart follow it with applyTracks.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace vh {

namespace {

// Needs at least one key, in ascending time order; outside the keys the nearest end value holds.
// With keys 10 at 1 s and 20 at 3 s, t = 1.5 gives f = 0.25 and the value 12.5.
template <typename T>
T lerpKeys(const std::vector<TimedKey<T>>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float x, const TimedKey<T>& k) { return x < k.time; });
    const auto prev = next - 1;
    const float span = next->time - prev->time;
    const float f = span > 0 ? (t - prev->time) / span : 1;
    return prev->value + (next->value - prev->value) * f;
}

// The value of the last key at or before t, or the first key's value when t is earlier than all of
// them. The keys must be sorted and not empty.
template <typename T>
const T& stepKeys(const std::vector<TimedKey<T>>& keys, float t) {
    const TimedKey<T>* at = &keys.front();
    for (const auto& k : keys) {
        if (k.time > t) break;
        at = &k;
    }
    return at->value;
}

}  // namespace

void Animator::addState(AnimatorState state) {
    if (state.name.empty() || byName_.contains(state.name)) {
        Log::errorF("animator state refused (empty or repeated name): {0}", state.name);
        return;
    }
    // Written as a negation so that a NaN length also becomes 0.
    if (!(state.length > 0)) state.length = 0;
    // Stable, so marks at the same time fire in the order they were given.
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimatorEventMark& a, const AnimatorEventMark& b) { return a.time < b.time; });
    byName_.emplace(state.name, states_.size());
    states_.push_back(std::move(state));
}

float Animator::getFloat(const std::string& name) const {
    const auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::getBool(const std::string& name) const {
    const auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

std::string_view Animator::currentState() const {
    return current_ < states_.size() ? std::string_view(states_[current_].name) : std::string_view();
}

float Animator::normalizedTime() const {
    if (current_ >= states_.size()) return 0;
    const float length = states_[current_].length;
    return length > 0 ? static_cast<float>(time_ / length) : 1.0f;
}

void Animator::play(std::string_view state, float normalizedTime) {
    const auto it = byName_.find(std::string(state));
    if (it == byName_.end()) {
        Log::errorF("animator has no state {0}", std::string(state));
        return;
    }
    const float n = std::clamp(normalizedTime, 0.0f, 1.0f);
    enter(it->second, n * states_[it->second].length, n == 0);
    applyTracks();
}

// The state's enterSpeed, when 0 or more, replaces a speed set earlier with setSpeed.
void Animator::enter(size_t state, float seconds, bool fireAtStart) {
    current_ = state;
    if (states_[state].enterSpeed >= 0) speed_ = states_[state].enterSpeed;
    time_ = seconds;
    fireAtStart_ = fireAtStart;
}

void Animator::onStart() {
    // A state chosen by play before the start is kept.
    if (current_ >= states_.size() && !states_.empty()) {
        enter(0, 0, true);
        applyTracks();
    }
}

void Animator::onUpdate(float dt) {
    if (cull_ && visible_ && !visible_()) return;
    advance(dt);
}

void Animator::fireBetween(double from, double to) {
    // Marks in (from, to]; from below 0 takes in marks at 0. Handlers may switch the state:
    // then the rest of this state's marks are left.
    // By index, read afresh each time: a handler may add states. Nothing is copied, so a state
    // with marks costs no allocation per frame.
    const size_t state = current_;
    for (size_t i = 0; i < states_[state].events.size(); ++i) {
        // A handler that adds states can move the vector's storage, so this reference is not used
        // after the handler has been called.
        const AnimatorEventMark& e = states_[state].events[i];
        if (e.time <= from || e.time > to) continue;
        const auto h = handlers_.find(e.handler);
        if (h != handlers_.end() && h->second) {
            h->second();
        } else if (std::find(warned_.begin(), warned_.end(), e.handler) == warned_.end()) {
            // Each missing handler name is logged once, not every time its mark is passed.
            warned_.push_back(e.handler);
            Log::errorF("animator event has no handler: {0}", states_[state].events[i].handler);
        }
        if (current_ != state) return;
    }
}

void Animator::advance(double dt) {
    if (current_ >= states_.size()) return;
    for (const auto& t : states_[current_].transitions) {
        // An unset bool reads as false, so a transition that waits for false is taken without the
        // parameter ever being set.
        if (getBool(t.parameter) == t.value) {
            const auto it = byName_.find(t.to);
            // A transition into the current state is passed over; it would otherwise restart the
            // state on every update while its parameter holds.
            if (it != byName_.end() && it->second != current_) {
                enter(it->second, 0, true);
                break;
            }
        }
    }
    const AnimatorState& s = states_[current_];
    double step = dt * speed_;
    if (!s.speedParameter.empty()) {
        const auto it = floats_.find(s.speedParameter);  // unset: normal speed
        // A negative parameter counts as 0: it can stop the state but not play it backwards.
        if (it != floats_.end()) step *= std::max(0.0f, it->second);
    }
    // fireBetween leaves out its lower bound, so a fresh entry starts from -1 to take in marks at
    // 0.
    const double from = fireAtStart_ ? -1.0 : time_;
    fireAtStart_ = false;
    const size_t state = current_;
    double to = time_ + step;
    if (s.length <= 0) {
        to = 0;
        // Marks at 0 fire on the first update after entry; later updates span (0, 0], which is
        // empty.
        fireBetween(from, 0);
    } else if (s.loop && to > s.length) {
        // Wraps: the end of this pass, then the start of the next (passes skipped whole by one
        // long step do not repeat their events).
        fireBetween(from, s.length);
        // A handler entered another state, whose time is already set; carrying on would fire that
        // state's marks with this one's times.
        if (current_ != state) return applyTracks();
        // With length 2, time 1.8 and step 0.5, to is 2.3: marks in (1.8, 2] fire, then those from
        // 0 to 0.3, and time_ becomes 0.3.
        to = std::fmod(to, static_cast<double>(s.length));
        fireBetween(-1.0, to);
    } else {
        // Once time rests at the end, from equals to, so marks there do not fire again.
        to = std::min(to, static_cast<double>(s.length));
        fireBetween(from, to);
    }
    if (current_ == state) time_ = to;
    applyTracks();
}

GameObject* Animator::resolve(const std::string& target) {
    if (target.empty()) return &gameObject();
    return gameObject().findDeep(target);
}

void Animator::applyTracks() {
    if (current_ >= states_.size()) return;
    const AnimatorState& s = states_[current_];
    float t = static_cast<float>(time_);
    if (s.loop && s.length > 0 && !s.offsetParameter.empty()) {
        // Only the pose is shifted; marks still fire by time_. With length 2, offset 0.75 and t =
        // 1, the pose is taken at 2.5 wrapped to 0.5.
        t = std::fmod(t + getFloat(s.offsetParameter) * s.length, s.length);
        // fmod keeps the sign of its input, so a negative offset can leave t below 0.
        if (t < 0) t += s.length;
    }
    for (const AnimatorTrack& track : s.tracks) {
        GameObject* o = resolve(track.target);
        if (!o) continue;
        if (!track.position.empty()) o->setLocalPosition(lerpKeys(track.position, t));
        if (!track.scale.empty()) o->setLocalScale(lerpKeys(track.scale, t));
        if (!track.alpha.empty() && alphaWriter)
            alphaWriter(*o, std::clamp(lerpKeys(track.alpha, t), 0.0f, 1.0f));
        if (!track.sprite.empty() && spriteWriter) spriteWriter(*o, stepKeys(track.sprite, t));
        if (!track.active.empty()) {
            const bool active = stepKeys(track.active, t);
            if (o->activeSelf() != active) o->setActive(active);
        }
    }
}

}  // namespace vh
