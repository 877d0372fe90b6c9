#pragma once
// Tweens: values driven from where they stand to a target over scaled time, once per frame (the
// engine's Update stage, after routines). A tween may wait a delay first, repeat (restarting or
// going back and forth), call back on every update and once on completion, carry an id, and be
// bound to a target (a scene object or a component): it is killed, without its completion, when
// the target is destroyed, and killTarget()/killId() find it through an index, so a catch-up
// that kills thousands in one frame stays cheap.
//
// Two tweens on one property of one target: the one that began later owns the property; the
// earlier one runs on to its end (and completes) without writing.
//
// Once the tweens have seen as many at once as they will see, making, running, completing and
// killing allocate nothing: records, their lists and the indices' nodes are reused, and the
// callbacks are kept inside the records (TweenAction and its kin, see small_function.h) unless a
// callable is larger than they hold.
//
//     tweens.moveTo(drone, dock, 1.5).onComplete([=] { land(); });
//     tweens.fillTo(bar, f, 0.5).ease(Ease::Linear).id("EnergyProgress");
//     auto bob = tweens.sequence();
//     bob.append(tweens.localMoveY(marker, y + 0.2f, 0.5));
//     bob.append(tweens.localMoveY(marker, y, 0.5));
//     bob.loops(-1);
#include <cmath>
#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backend.h"
#include "engine/easing.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/small_function.h"
#include "values/vec.h"

namespace vh {

class Engine;
class GameObject;
class Tweens;

enum class LoopType { Restart, Yoyo };

// What a tween writes, for the rule that the later tween on a property wins. None: the tween
// writes nothing of its own (values handed to a callback, delayed calls). AnchoredX and AnchoredY
// are the parts of AnchoredPosition: tweens of the two parts leave each other alone, a tween of
// the whole and a tween of a part do not.
enum class TweenProperty : uint8_t {
    None,
    Position,
    Scale,
    Colour,
    Fill,
    AnchoredPosition,
    Custom,
    AnchoredX,
    AnchoredY
};

struct TweenHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: none
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};

// Up to four numbers: a float, a position, a colour.
struct TweenFloats {
    float v[4] = {0, 0, 0, 0};
};

// The callbacks a tween keeps. Each takes what a std::function of its signature takes; callables
// up to the capacity (a few pointers or handles, or a std::function) are held without allocating.
// The setter holds a value callback inside it (floatTo), so it is the larger.
using TweenAction = SmallFunction<void()>;
using TweenGetter = SmallFunction<TweenFloats()>;
using TweenValueCallback = SmallFunction<void(float)>;
using TweenSetter = SmallFunction<void(const TweenFloats&), sizeof(TweenValueCallback)>;

// Settings of a tween just made. Settings given after it began take effect from then on.
class TweenRef {
  public:
    TweenRef(Tweens& owner, TweenHandle handle) : owner_(&owner), handle_(handle) {}

    TweenRef& delay(double seconds);
    TweenRef& ease(Ease curve);
    // Passes in all; -1 repeats for ever. Yoyo passes run back to the start every second pass.
    TweenRef& loops(int count, LoopType type = LoopType::Restart);
    TweenRef& onUpdate(TweenAction callback);
    TweenRef& onComplete(TweenAction callback);
    TweenRef& id(std::string id);

    TweenHandle handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }  // NOLINT: a ref reads as its handle

  protected:
    Tweens* owner_;
    TweenHandle handle_;
};

// A tween of tweens played one after another. Appended tweens must not have begun and should be
// set up before they are appended (their place in the sequence is fixed then); their own delays
// count inside the sequence, their loops (for ever counts as once) too.
class SequenceRef : public TweenRef {
  public:
    using TweenRef::TweenRef;
    SequenceRef& append(TweenHandle tween);
};

template <typename T>
concept HasColour = requires(T& t, Color c) {
    { t.color() } -> std::convertible_to<Color>;
    t.setColor(c);
};
template <typename T>
concept HasFill = requires(T& t, float f) {
    { t.fillAmount() } -> std::convertible_to<float>;
    t.setFillAmount(f);
};
template <typename T>
concept HasAnchoredPosition = requires(T& t, Vec2 p) {
    { t.anchoredPosition() } -> std::convertible_to<Vec2>;
    t.setAnchoredPosition(p);
};

class Tweens {
  public:
    Tweens() = default;
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Runs update() on the engine's Update stage with its scaled frame time. A tween made during
    // a frame takes its first step in the next frame. The tweens must go before the engine does
    // (they take their hook off again); drive them either this way or by update(), not both.
    void install(Engine& engine);
    // Advances every running tween by dt scaled seconds.
    void update(double dt);

    // --- scene objects
    TweenRef moveTo(GameObject* object, Vec3 world, double seconds);
    TweenRef localMoveTo(GameObject* object, Vec3 local, double seconds);
    TweenRef localMoveY(GameObject* object, float localY, double seconds);
    TweenRef scaleTo(GameObject* object, Vec3 scale, double seconds);

    // --- components with a colour, a fill amount or an anchored position
    template <HasColour T>
    TweenRef colorTo(T* target, Color end, double seconds) {
        return make(target, TweenProperty::Colour, 4, colourGetter(target), colourSetter(target),
                    toFloats(end), seconds);
    }
    // Alpha in [0, 1], the colour's other channels left as they are; colour and alpha are one
    // property.
    template <HasColour T>
    TweenRef alphaTo(T* target, float alpha, double seconds) {
        TweenFloats end = target ? toFloats(target->color()) : TweenFloats{};
        end.v[3] = alpha * 255.0f;
        return make(
            target, TweenProperty::Colour, 4, colourGetter(target),
            [target](const TweenFloats& f) {
                Color c = target->color();
                c.a = toByte(f.v[3]);
                target->setColor(c);
            },
            end, seconds);
    }
    template <HasFill T>
    TweenRef fillTo(T* target, float fill, double seconds) {
        return make(
            target, TweenProperty::Fill, 1, [target] { return floats(target->fillAmount()); },
            [target](const TweenFloats& f) { target->setFillAmount(f.v[0]); }, floats(fill), seconds);
    }
    template <HasAnchoredPosition T>
    TweenRef anchoredTo(T* target, Vec2 position, double seconds) {
        return make(
            target, TweenProperty::AnchoredPosition, 2,
            [target] { return floats(target->anchoredPosition()); },
            [target](const TweenFloats& f) {
                target->setAnchoredPosition({f.v[0], f.v[1]});
            },
            floats(position), seconds);
    }

    // A number from `from` to `to`, handed to onValue at every update. With a target it dies
    // with it and killTarget() finds it.
    TweenRef floatTo(const Tracked* target, float from, float to, double seconds, TweenValueCallback onValue);
    // Calls back after scaled seconds (a value tween from 0 to 1 underneath).
    TweenRef delayedCall(double seconds, TweenAction callback, const Tracked* target = nullptr);
    // Any property: get reads the start value when the tween begins, set writes each update.
    TweenRef custom(const Tracked* target, TweenProperty property, int components, TweenGetter get,
                    TweenSetter set, TweenFloats end, double seconds) {
        return make(target, property, components, std::move(get), std::move(set), end, seconds);
    }
    SequenceRef sequence(const Tracked* target = nullptr);

    // --- queries and kills. A killed tween stops where it stands and does not complete.
    bool isActive(TweenHandle handle) const;
    void kill(TweenHandle handle);
    // Every tween bound to target; returns how many.
    int killTarget(const Tracked* target);
    int killId(std::string_view id);
    void killAll();
    size_t activeCount() const { return liveCount_; }

    // Room for that many tweens and sequences at once, taken now rather than while the game plays.
    void setCapacity(size_t tweens, size_t sequences);
    size_t tweenCapacity() const { return tweenCapacity_; }
    size_t sequenceCapacity() const { return sequenceCapacity_; }

  private:
    friend class TweenRef;
    friend class SequenceRef;

    // Lookups of the id index by a plain string or view, without making a key.
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using IndexList = std::pmr::vector<uint32_t>;

    struct Tween {
        uint32_t generation = 1;
        bool live = false;
        bool started = false;
        bool overridden = false;
        bool finite = true;
        bool isSequence = false;
        int components = 0;
        TweenProperty property = TweenProperty::None;
        Handle<Tracked> target;
        uint64_t targetKey = 0;  // 0: no target
        uint32_t parent = kNoParent;
        uint64_t bornFrame = 0;
        TweenFloats from, to;
        TweenGetter get;
        TweenSetter set;
        TweenAction onUpdate, onComplete;
        uint32_t callbacksSet = 0;  // how often onUpdate or onComplete was given
        std::string id;
        double duration = 0;
        double delay = 0;
        double elapsed = 0;  // since the delay ended
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        Ease curve = kDefaultEase;
        // sequences: children in order with their start within one pass
        std::vector<uint32_t> children;
        std::vector<double> offsets;
        int64_t donePass = -1;   // a child: the pass of its parent in which it completed
        uint32_t targetPos = 0;  // its place in byTarget_ and byId_, for removal in O(1)
        uint32_t idPos = 0;
        std::vector<uint64_t> claimed;  // a root: property keys it owns
    };
    static constexpr uint32_t kNoParent = UINT32_MAX;

    TweenRef make(const Tracked* target, TweenProperty property, int components, TweenGetter get,
                  TweenSetter set, TweenFloats end, double seconds);
    Tween* find(TweenHandle handle);
    const Tween* find(TweenHandle handle) const;
    TweenHandle handleOf(uint32_t index) const { return {index, slots_[index].generation}; }
    uint32_t rootOf(uint32_t index) const;
    bool targetGone(const Tween& t) const;
    void begin(uint32_t index);
    void apply(Tween& t, double time);
    // Brings the children of a sequence to time `at` of one pass (callbacks on forward passes).
    void driveChildren(uint32_t index, int64_t pass, double at, bool reversed);
    double passLength(const Tween& t) const;
    void retire(uint32_t index);
    int killListed(const IndexList& listed);
    void unindex(uint32_t index);
    void unindexId(uint32_t index);
    void claim(uint32_t index);
    bool writes(uint32_t index) const;
    void step(uint32_t index, double dt);
    // Runs a callback a tween keeps after it has run (onUpdate, a sequence step's onComplete).
    void callKept(uint32_t index, TweenAction Tween::*callback);

    static uint64_t keyOf(const Tracked* t) {
        return t ? (uint64_t(t->slotIndex()) << 32) | t->slotGeneration() : 0;
    }
    static uint64_t propertyKey(uint64_t target, TweenProperty p) {
        return target * 16 + static_cast<uint64_t>(p);
    }
    static uint8_t toByte(float v) {
        return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(std::floor(v + 0.5f));
    }
    static TweenFloats floats(float a) { return {{a, 0, 0, 0}}; }
    static TweenFloats floats(Vec2 p) { return {{p.x, p.y, 0, 0}}; }
    static TweenFloats toFloats(Color c) { return {{float(c.r), float(c.g), float(c.b), float(c.a)}}; }
    template <typename T>
    static TweenGetter colourGetter(T* target) {
        return [target] { return toFloats(target->color()); };
    }
    template <typename T>
    static TweenSetter colourSetter(T* target) {
        return [target](const TweenFloats& f) {
            target->setColor({toByte(f.v[0]), toByte(f.v[1]), toByte(f.v[2]), toByte(f.v[3])});
        };
    }

    std::deque<Tween> slots_;  // stable addresses: callbacks may make tweens
    std::vector<uint32_t> free_;
    std::vector<TweenHandle> running_;  // roots in order of making; stale entries dropped lazily
    // The indices' nodes and lists come and go with their tweens; this pool keeps what they give
    // back for the next ones instead of returning it to the heap. Declared before the indices.
    std::pmr::unsynchronized_pool_resource indexMemory_;
    std::pmr::unordered_map<uint64_t, IndexList> byTarget_{&indexMemory_};
    std::pmr::unordered_map<std::pmr::string, IndexList, IdHash, std::equal_to<>> byId_{&indexMemory_};
    std::pmr::unordered_map<uint64_t, uint32_t> owners_{&indexMemory_};  // property key -> slot writing it
    size_t liveCount_ = 0;
    Engine* engine_ = nullptr;
    int hook_ = 0;
    uint64_t frame_ = 0;  // frame stamp of update(); new tweens wait for the next one
    std::vector<TweenHandle> scratch_;
    size_t tweenCapacity_ = 0;
    size_t sequenceCapacity_ = 0;
};

// For routines: waits until the tween has completed or was killed.
inline WaitAwaiter waitTween(const Tweens& tweens, TweenHandle handle) {
    return waitUntil([&tweens, handle] { return !tweens.isActive(handle); });
}

}  // namespace vh
