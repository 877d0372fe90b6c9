/*
 * Tween records live in reused slots and are named by an index plus a generation, so a handle to a
 * retired tween finds nothing. make() fills a slot and lists its handle in running_. update()
 * hands running roots to step(), which waits out the delay, has begin() read the start value and
 * claim the property, then writes through apply() or, for a sequence, driveChildren(). byTarget_
 * and byId_ serve the kill calls, while owners_ records which root holds a property. Tweens end in
 * retire(), which undoes those entries and frees the slot. Callbacks may kill or make tweens, so
 * code running after one looks its handle up again before touching the record.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "platform/log.h"

namespace vh {

// --- settings

TweenRef& TweenRef::delay(double seconds) {
    // A delay can change only until the tween begins, because step() has used it up by then.
    // Negative and NaN seconds both fail the comparison and become 0.
    if (auto* t = owner_->find(handle_); t && !t->started) t->delay = seconds > 0 ? seconds : 0;
    return *this;
}

TweenRef& TweenRef::ease(Ease curve) {
    // Progress is worked out afresh from elapsed time at every write, so a curve changed mid-run
    // reshapes the whole pass at the next apply() and the value may jump.
    if (auto* t = owner_->find(handle_)) t->curve = curve;
    return *this;
}

TweenRef& TweenRef::loops(int count, LoopType type) {
    if (auto* t = owner_->find(handle_)) {
        const bool inSequence = t->parent != Tweens::kNoParent;
        // A negative count makes a lone tween endless, and its loops value of 1 is then not used
        // as a limit. A step of a sequence stays finite, since the steps after it start only once
        // its length has passed. A count of 0 gives one pass, as 1 does.
        t->finite = count >= 0 || inSequence;
        t->loops = count > 0 ? count : 1;
        t->loopType = type;
    }
    return *this;
}

TweenRef& TweenRef::onUpdate(TweenAction callback) {
    if (auto* t = owner_->find(handle_)) {
        t->onUpdate = std::move(callback);
        // callKept() compares this count before and after a callback runs, so a callback that
        // replaces itself here is not overwritten when the old one would be put back.
        ++t->callbacksSet;
    }
    return *this;
}

TweenRef& TweenRef::onComplete(TweenAction callback) {
    if (auto* t = owner_->find(handle_)) {
        t->onComplete = std::move(callback);
        ++t->callbacksSet;
    }
    return *this;
}

TweenRef& TweenRef::id(std::string id) {
    if (auto* t = owner_->find(handle_)) {
        // The old index entry is found through the old id and idPos, so it has to go before the id
        // changes. Tweens may share an id: each keeps its own place in that id's list.
        owner_->unindexId(handle_.index);
        t->id = std::move(id);
        if (!t->id.empty()) {
            auto found = owner_->byId_.find(std::string_view(t->id));
            if (found == owner_->byId_.end()) {
                // The lookup takes a plain view, so a key string is built, out of the index pool,
                // only for an id that has no list yet.
                found = owner_->byId_.try_emplace(std::pmr::string(t->id, &owner_->indexMemory_)).first;
            }
            auto& list = found->second;
            t->idPos = static_cast<uint32_t>(list.size());
            list.push_back(handle_.index);
        }
    }
    return *this;
}

SequenceRef& SequenceRef::append(TweenHandle tween) {
    Tweens::Tween* seq = owner_->find(handle_);
    Tweens::Tween* child = owner_->find(tween);
    if (!seq || !child) {
        Log::error("tween sequence append of a tween that is gone");
        return *this;
    }
    // A started child has already read its start value and claimed its property as a root of its
    // own, so it can't be moved under another. Refusing sequences as children keeps the tree one
    // level deep, which retire() relies on.
    if (!seq->isSequence || seq->started || child->started || child->isSequence ||
        child->parent != Tweens::kNoParent || tween == handle_) {
        Log::error("tween sequence append refused: only tweens that have not begun join a sequence");
        return *this;
    }
    // An endless child would keep the sequence from ever reaching the next step, so it is cut to
    // one pass.
    if (!child->finite) {
        child->finite = true;
        child->loops = 1;
    }
    // The offset is taken before the child is added, so it is the length of the steps already
    // there and leaves out the child's own delay. Appending 0.5 s, then 0.5 s with a 0.2 s delay,
    // gives offsets 0 and 0.5; the second step starts moving at 0.7 and the pass lasts 1.2.
    seq->offsets.push_back(owner_->passLength(*seq));
    seq->children.push_back(tween.index);
    child->parent = handle_.index;
    // liveCount_ counts roots only, and the child has just stopped being one. Its handle stays in
    // running_ until update() drops it.
    --owner_->liveCount_;
    return *this;
}

// --- making

Tweens::~Tweens() {
    if (engine_) engine_->removeHook(hook_);
}

void Tweens::install(Engine& engine) {
    // Installing again moves the hook: without this removal the old one would go on calling
    // update() as well.
    if (engine_) engine_->removeHook(hook_);
    engine_ = &engine;
    hook_ = engine.addHook(FrameStage::Update, [this] { update(engine_->time().deltaTime()); });
}

TweenRef Tweens::make(const Tracked* target, TweenProperty property, int components, TweenGetter get,
                      TweenSetter set, TweenFloats end, double seconds) {
    // A null target is allowed and means unbound; a destroyed one gives an empty ref, on which the
    // settings do nothing.
    if (target && !target->alive()) {
        Log::error("tween target is destroyed");
        return {*this, {}};
    }
    uint32_t index;
    if (free_.empty()) {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        index = free_.back();
        free_.pop_back();
    }
    Tween& t = slots_[index];
    // The generation must outlive the reset below. Starting again from the default of 1 would let
    // old handles to this slot match the new tween.
    const uint32_t generation = t.generation;
    // A fresh record, but with the buffers of the one retired here (cleared, not freed).
    std::vector<uint32_t> children = std::move(t.children);
    std::vector<double> offsets = std::move(t.offsets);
    std::vector<uint64_t> claimed = std::move(t.claimed);
    std::string id = std::move(t.id);
    t = Tween{};
    t.generation = generation;
    t.children = std::move(children);
    t.children.clear();
    t.offsets = std::move(offsets);
    t.offsets.clear();
    t.claimed = std::move(claimed);
    t.claimed.clear();
    t.id = std::move(id);
    t.id.clear();
    t.live = true;
    t.property = property;
    t.components = components;
    t.get = std::move(get);
    t.set = std::move(set);
    t.to = end;
    t.duration = seconds > 0 ? seconds : 0;
    // update() skips a tween whose birth frame is the current one. Without an engine, a tween made
    // between updates while frame_ is 7 is stamped 7 and steps in the next update, which is 8; one
    // made by a callback during update 8 is stamped 8 and waits for 9.
    t.bornFrame = engine_ ? engine_->time().frameCount() : frame_;
    if (target) {
        t.target = Handle<Tracked>(target);
        t.targetKey = keyOf(target);
        auto& list = byTarget_[t.targetKey];
        // The place in the list is remembered so unindex() can remove the entry by swapping in the
        // last one, without a search.
        t.targetPos = static_cast<uint32_t>(list.size());
        list.push_back(index);
    }
    const TweenHandle h{index, generation};
    running_.push_back(h);
    ++liveCount_;
    return {*this, h};
}

namespace {

Vec3 vec3(const TweenFloats& f) {
    return {f.v[0], f.v[1], f.v[2]};
}
TweenFloats floats3(Vec3 v) {
    return {{v.x, v.y, v.z, 0}};
}

// What the scene-object tweens drive: how each reads its start and writes its values, and the
// property the later-tween-wins rule knows it by. The three moves share Position, so a move of one
// kind takes the object over from a move of another.
struct ObjectProperty {
    const char* what;  // names the tween in the error line
    TweenProperty property;
    int components;
    TweenFloats (*get)(const GameObject&);
    void (*set)(GameObject&, const TweenFloats&);
};

constexpr ObjectProperty kWorldPosition{"move", TweenProperty::Position, 3,
                                        [](const GameObject& o) { return floats3(o.position()); },
                                        [](GameObject& o, const TweenFloats& f) { o.setPosition(vec3(f)); }};
constexpr ObjectProperty kLocalPosition{
    "move", TweenProperty::Position, 3, [](const GameObject& o) { return floats3(o.localPosition()); },
    [](GameObject& o, const TweenFloats& f) { o.setLocalPosition(vec3(f)); }};
constexpr ObjectProperty kLocalY{"move", TweenProperty::Position, 1,
                                 [](const GameObject& o) {
                                     return TweenFloats{{o.localPosition().y, 0, 0, 0}};
                                 },
                                 [](GameObject& o, const TweenFloats& f) {
                                     // The whole position is read again at every write and only y
                                     // replaced, so x and z may be moved by other code while this
                                     // tween runs.
                                     Vec3 p = o.localPosition();
                                     p.y = f.v[0];
                                     o.setLocalPosition(p);
                                 }};
constexpr ObjectProperty kLocalScale{"scale", TweenProperty::Scale, 3,
                                     [](const GameObject& o) { return floats3(o.localScale()); },
                                     [](GameObject& o, const TweenFloats& f) { o.setLocalScale(vec3(f)); }};

TweenRef objectTween(Tweens& tweens, GameObject* object, const ObjectProperty& p, TweenFloats end,
                     double seconds) {
    if (!object) {
        Log::errorF("{0} tween without an object", p.what);
        return {tweens, {}};
    }
    // The callables hold the bare object pointer. The same object is passed as the target, and
    // writes() checks that target before the setter is used.
    return tweens.custom(
        object, p.property, p.components, [object, get = p.get] { return get(*object); },
        [object, set = p.set](const TweenFloats& f) { set(*object, f); }, end, seconds);
}

}  // namespace

TweenRef Tweens::moveTo(GameObject* object, Vec3 world, double seconds) {
    return objectTween(*this, object, kWorldPosition, floats3(world), seconds);
}

TweenRef Tweens::localMoveTo(GameObject* object, Vec3 local, double seconds) {
    return objectTween(*this, object, kLocalPosition, floats3(local), seconds);
}

TweenRef Tweens::localMoveY(GameObject* object, float localY, double seconds) {
    return objectTween(*this, object, kLocalY, floats(localY), seconds);
}

TweenRef Tweens::scaleTo(GameObject* object, Vec3 scale, double seconds) {
    return objectTween(*this, object, kLocalScale, floats3(scale), seconds);
}

TweenRef Tweens::floatTo(const Tracked* target, float from, float to, double seconds,
                         TweenValueCallback onValue) {
    TweenSetter set;
    // An empty callback leaves the setter empty too, and writes() then skips the tween. Wrapping
    // it regardless would make a setter that looks usable but calls nothing.
    if (onValue) set = [fn = std::move(onValue)](const TweenFloats& f) { fn(f.v[0]); };
    return make(
        target, TweenProperty::None, 1, [from] { return floats(from); }, std::move(set), floats(to), seconds);
}

TweenRef Tweens::delayedCall(double seconds, TweenAction callback, const Tracked* target) {
    // With no value callback the tween only measures time. If the target is already destroyed,
    // make() returns an empty ref and the callback never runs.
    TweenRef ref = floatTo(target, 0, 1, seconds, nullptr);
    ref.ease(Ease::Linear).onComplete(std::move(callback));
    return ref;
}

SequenceRef Tweens::sequence(const Tracked* target) {
    // A sequence has no getter, setter or duration of its own: once isSequence is set,
    // passLength() adds up its children instead. If make() refused the target, find() gives null
    // and the ref stays empty.
    const TweenRef ref = make(target, TweenProperty::None, 0, nullptr, nullptr, {}, 0);
    if (Tween* t = find(ref.handle())) t->isSequence = true;
    return {*this, ref.handle()};
}

// --- queries and kills

Tweens::Tween* Tweens::find(TweenHandle h) {
    if (!h || h.index >= slots_.size()) return nullptr;
    Tween& t = slots_[h.index];
    // Retiring raises the slot's generation, so a handle kept from an earlier tween fails here
    // even after the slot is in use again.
    return t.live && t.generation == h.generation ? &t : nullptr;
}

const Tweens::Tween* Tweens::find(TweenHandle h) const {
    // The cast only shares the lookup above, which changes nothing.
    return const_cast<Tweens*>(this)->find(h);
}

uint32_t Tweens::rootOf(uint32_t index) const {
    while (slots_[index].parent != kNoParent) index = slots_[index].parent;
    return index;
}

bool Tweens::isActive(TweenHandle handle) const {
    return find(handle) != nullptr;
}

void Tweens::kill(TweenHandle handle) {
    // Killing a step kills its whole sequence, as the work always goes to the root. So while a
    // sequence is alive, its steps are too, and driveChildren() need only check the sequence.
    if (find(handle)) retire(rootOf(handle.index));
}

int Tweens::killTarget(const Tracked* target) {
    if (!target) return 0;
    const auto it = byTarget_.find(keyOf(target));
    if (it == byTarget_.end()) return 0;
    return killListed(it->second);
}

int Tweens::killId(std::string_view id) {
    const auto it = byId_.find(id);
    if (it == byId_.end()) return 0;
    return killListed(it->second);
}

int Tweens::killListed(const IndexList& listed) {
    // Retiring edits the index list, so the roots are gathered first (into a buffer kept between
    // calls: a catch-up kills thousands of times in one frame).
    std::vector<TweenHandle>& roots = scratch_;
    roots.clear();
    // The list must not be read once retiring starts, because its map entry is erased when the
    // last tween leaves it. Storing handles instead of indices lets the loop below notice a root
    // that has already gone. A sequence with three steps on the target is gathered three times but
    // retired and counted once.
    for (uint32_t index : listed) roots.push_back(handleOf(rootOf(index)));
    int killed = 0;
    for (const TweenHandle h : roots) {
        if (!find(h)) continue;  // a sequence listed twice
        retire(h.index);
        ++killed;
    }
    return killed;
}

void Tweens::setCapacity(size_t tweens, size_t sequences) {
    // These figures are kept for the capacity queries and set no limit: make() goes on past them.
    // Sequences take slots just as tweens do, so the lists of slots and handles are sized for the
    // sum.
    tweenCapacity_ = tweens;
    sequenceCapacity_ = sequences;
    running_.reserve(tweens + sequences);
    scratch_.reserve(tweens + sequences);
    free_.reserve(tweens + sequences);
    owners_.reserve(tweens);
}

void Tweens::killAll() {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        // Steps are left out here because retiring their root takes them along.
        if (slots_[i].live && slots_[i].parent == kNoParent) retire(i);
    }
    running_.clear();
}

// --- running

void Tweens::update(double dt) {
    // With an engine the stamp is its frame count, the same source make() uses; otherwise update()
    // counts its own calls, raising frame_ before any tween steps.
    const uint64_t current = engine_ ? engine_->time().frameCount() : ++frame_;
    const size_t count = running_.size();
    for (size_t i = 0; i < count; ++i) {
        const TweenHandle h = running_[i];
        const Tween* t = find(h);
        // The handle may be stale, or may name a tween that joined a sequence after it was listed;
        // such a step is driven by its parent and must not advance twice.
        if (!t || t->parent != kNoParent || t->bornFrame == current) continue;
        step(h.index, dt);
    }
    // Dropping entries waits until the loop is over, so that tweens retired along the way don't
    // shift the indices being walked. The rest keep their order of making.
    std::erase_if(running_, [this](TweenHandle h) {
        const Tween* t = find(h);
        return !t || t->parent != kNoParent;
    });
}

bool Tweens::targetGone(const Tween& t) const {
    // An empty target handle alone could also mean the tween never had a target; the nonzero key
    // tells the two apart. One lost target among the steps ends the whole sequence.
    if (t.targetKey != 0 && !t.target) return true;
    for (uint32_t c : t.children) {
        if (targetGone(slots_[c])) return true;
    }
    return false;
}

double Tweens::passLength(const Tween& t) const {
    if (!t.isSequence) return t.duration;
    double sum = 0;
    for (uint32_t c : t.children) {
        const Tween& child = slots_[c];
        // A step's repeats count in full: a 0.2 s delay and three passes of 0.5 s take 1.7 s. The
        // sequence's own loops are left to step().
        sum += child.delay + child.duration * child.loops;
    }
    return sum;
}

void Tweens::claim(uint32_t index) {
    const Tween& t = slots_[index];
    if (t.property == TweenProperty::None || t.targetKey == 0) return;
    // Ownership belongs to the root, so steps of one sequence that move the same property don't
    // stop one another.
    const uint32_t root = rootOf(index);
    auto& claimed = slots_[root].claimed;
    auto take = [&](TweenProperty p) {
        const uint64_t key = propertyKey(t.targetKey, p);
        auto [it, fresh] = owners_.try_emplace(key, root);
        if (!fresh && it->second != root) {
            // The flag sits on the losing root and nothing clears it while that root lives, so a
            // sequence that loses one property stops writing in all its steps. It still runs on
            // and completes.
            slots_[it->second].overridden = true;
            it->second = root;
        }
        // A looping sequence may have several steps on one property; the check keeps each key in
        // the list once.
        if (std::find(claimed.begin(), claimed.end(), key) == claimed.end()) claimed.push_back(key);
    };
    take(t.property);
    // A tween of the whole anchored position also takes both of its parts, so it and a tween of
    // either part stop one another, while tweens of the two parts leave each other alone.
    if (t.property == TweenProperty::AnchoredPosition) {
        take(TweenProperty::AnchoredX);
        take(TweenProperty::AnchoredY);
    }
}

bool Tweens::writes(uint32_t index) const {
    const uint32_t root = rootOf(index);
    return !slots_[root].overridden && slots_[index].set &&
           !(slots_[index].targetKey && !slots_[index].target);
}

void Tweens::begin(uint32_t index) {
    Tween& t = slots_[index];
    t.started = true;
    // The start value is read when the tween begins, not when it is made, so a delayed tween or a
    // later step sets off from wherever the property stands by then.
    if (t.get) t.from = t.get();
    claim(index);
}

// Turns time since the start into a pass number and progress within it, then blends from start to
// end. With a duration of 0.5 and two Yoyo passes, time 0.7 is pass 1 with 0.2 inside it, so
// progress 0.4, turned round to 0.6.
void Tweens::apply(Tween& t, double time) {
    const double d = t.duration;
    int64_t pass;
    double p;
    // Without a duration there is nothing to divide by, so the tween goes straight to the end of
    // its last pass. The pass number still matters: an even count of Yoyo passes ends on the start
    // value.
    if (d <= 0) {
        pass = t.finite ? t.loops - 1 : 0;
        p = 1;
    } else {
        pass = static_cast<int64_t>(std::floor(time / d));
        double within = time - static_cast<double>(pass) * d;
        // At exactly the full time the division gives one pass too many. Two passes of 0.5 at time
        // 1.0 give pass 2, which is brought back to the end of pass 1 rather than the start of a
        // third.
        if (t.finite && pass >= t.loops) {
            pass = t.loops - 1;
            within = d;
        }
        p = within / d;
    }
    if (t.loopType == LoopType::Yoyo && pass % 2 == 1) p = 1 - p;
    const float e = vh::ease(t.curve, static_cast<float>(p));
    TweenFloats value;
    for (int i = 0; i < t.components; ++i) value.v[i] = t.from.v[i] + (t.to.v[i] - t.from.v[i]) * e;
    t.set(value);
}

void Tweens::driveChildren(uint32_t index, int64_t pass, double at, bool reversed) {
    // Everything is re-read by index after a callback: it may have killed the sequence.
    const TweenHandle self = handleOf(index);
    if (reversed) {
        // Back through the pass: only the child holding that moment writes, without callbacks.
        const Tween& seq = slots_[index];
        // Time runs backwards here, so the moment is mirrored. With two steps of 0.5, at 0.3
        // becomes 0.7, which falls in the second step, 0.2 after its start.
        const double back = passLength(seq) - at;
        for (size_t k = seq.children.size(); k-- > 0;) {
            // The search goes from the last step down to the first one starting at or before the
            // moment. The first step is accepted regardless, so rounding slightly below 0 still
            // finds one.
            if (seq.offsets[k] > back && k > 0) continue;
            const uint32_t ci = seq.children[k];
            Tween& child = slots_[ci];
            if (!child.started) break;
            const double total = child.duration * child.loops;
            // The clamp holds the step at its start value during its own delay and at its end
            // value once its time is over.
            if (writes(ci)) apply(child, std::clamp(back - seq.offsets[k] - child.delay, 0.0, total));
            break;
        }
        return;
    }
    for (size_t k = 0;; ++k) {
        if (!find(self)) return;
        const Tween& seq = slots_[index];
        if (k >= seq.children.size()) return;
        const uint32_t ci = seq.children[k];
        Tween& child = slots_[ci];
        const double start = seq.offsets[k] + child.delay;
        if (at < start) return;  // not reached yet, nor any later child
        // A step already finished in this pass is not written or called again. Since donePass
        // holds a pass number, the next forward pass needs no reset to run it anew.
        if (child.donePass == pass) continue;
        // A step begins once, when first reached, so later passes repeat from the same start value
        // instead of reading where the last pass left the property.
        if (!child.started) begin(ci);
        const double total = child.duration * child.loops;
        const bool finished = at - start >= total;
        // A long frame can carry the time beyond this step's end, so it is written at its exact
        // end before the loop moves on to the next one.
        if (writes(ci)) apply(child, std::min(at - start, total));
        if (!find(self)) return;
        if (slots_[ci].onUpdate) {
            callKept(ci, &Tween::onUpdate);
            if (!find(self)) return;
        }
        if (finished) {
            slots_[ci].donePass = pass;
            // A step completes once in every pass of its sequence, so it keeps its callback.
            if (slots_[ci].onComplete) callKept(ci, &Tween::onComplete);
        }
    }
}

void Tweens::step(uint32_t index, double dt) {
    const TweenHandle self = handleOf(index);
    Tween& t = slots_[index];
    // This comes before the getter and setter are used, and retiring directly means a tween that
    // lost its target doesn't complete.
    if (targetGone(t)) {
        retire(index);
        return;
    }
    if (!t.started) {
        t.delay -= dt;
        if (t.delay > 0) return;
        // The time left over after the delay goes into the first step: a 0.1 s delay and a 0.25 s
        // frame start the tween 0.15 s in.
        dt = -t.delay;
        t.delay = 0;
        begin(index);
    }
    const double before = t.elapsed;
    t.elapsed += dt;
    const double pass = passLength(t);
    // An endless tween gets an infinite total, so it is never done, even when its pass has no
    // length.
    const double total = t.finite ? pass * t.loops : std::numeric_limits<double>::infinity();
    const bool done = t.elapsed >= total;
    const double at = done ? total : t.elapsed;

    if (t.isSequence) {
        if (pass <= 0) {
            driveChildren(index, 0, 0, false);
        } else {
            // A pass at a time: the one that ended (if any) runs to its end, then the current one.
            // Passes skipped whole by one long step are left out: the next one overwrites them.
            const bool yoyo = t.loopType == LoopType::Yoyo;
            auto passOf = [&](double x) {
                int64_t n = static_cast<int64_t>(std::floor(x / pass));
                // The exact end of the last pass would otherwise count as the start of one more,
                // as in apply().
                if (t.finite && n >= t.loops) n = t.loops - 1;
                return n;
            };
            const int64_t p0 = passOf(before);
            const int64_t p1 = passOf(at);
            // With a pass of 1.0, going from 0.9 to 1.2 first drives pass 0 to 1.0, so its last
            // steps reach their ends and complete, and then pass 1 to 0.2.
            if (p0 != p1) {
                driveChildren(index, p0, pass, yoyo && p0 % 2 == 1);
                if (!find(self)) return;
            }
            driveChildren(index, p1, at - static_cast<double>(p1) * pass, yoyo && p1 % 2 == 1);
        }
        if (!find(self)) return;
    } else if (writes(index)) {
        apply(t, at);
        // The setter may hold a value callback, as in floatTo(), and that can kill this tween.
        if (!find(self)) return;
    }
    if (slots_[index].onUpdate) {
        callKept(index, &Tween::onUpdate);
        if (!find(self)) return;
    }
    if (done) {
        // Retiring clears the callback, so it is moved out first. It runs last, when the tween is
        // already inactive and its slot free, so it may start a new tween that reuses the slot.
        auto complete = std::move(slots_[index].onComplete);
        retire(index);
        if (complete) complete();
    }
}

void Tweens::callKept(uint32_t index, TweenAction Tween::*callback) {
    // The callback may kill its tween, which clears the record under the running callable, and a
    // tween made meanwhile may take the record over; so it runs from here and goes back only to
    // its own tween, and only if nothing set that tween's callbacks (to another or to none) in the
    // meantime.
    const TweenHandle owner = handleOf(index);
    const uint32_t set = slots_[index].callbacksSet;
    TweenAction running = std::move(slots_[index].*callback);
    running();
    if (Tween* t = find(owner); t && t->callbacksSet == set) t->*callback = std::move(running);
}

// --- retiring

void Tweens::unindexId(uint32_t index) {
    Tween& t = slots_[index];
    if (t.id.empty()) return;
    auto it = byId_.find(std::string_view(t.id));
    if (it == byId_.end()) return;
    auto& list = it->second;
    const uint32_t moved = list.back();
    // The last entry fills the gap and learns its new place; if the removed tween is itself last,
    // this changes nothing. The order of the list is not kept.
    list[t.idPos] = moved;
    slots_[moved].idPos = t.idPos;
    list.pop_back();
    if (list.empty()) byId_.erase(it);
}

void Tweens::unindex(uint32_t index) {
    Tween& t = slots_[index];
    unindexId(index);
    if (t.targetKey != 0) {
        auto it = byTarget_.find(t.targetKey);
        if (it != byTarget_.end()) {
            auto& list = it->second;
            const uint32_t moved = list.back();
            list[t.targetPos] = moved;
            slots_[moved].targetPos = t.targetPos;
            list.pop_back();
            if (list.empty()) byTarget_.erase(it);
        }
    }
    for (uint64_t key : t.claimed) {
        auto it = owners_.find(key);
        // A later tween may have taken the key since it was claimed here, and then the entry is no
        // longer this root's to erase.
        if (it != owners_.end() && it->second == index) owners_.erase(it);
    }
}

void Tweens::retire(uint32_t index) {
    Tween& t = slots_[index];
    if (!t.live) return;
    const bool root = t.parent == kNoParent;
    // Unindexing needs the id, the target key and the claimed keys, so it comes before the record
    // is cleared.
    unindex(index);
    t.live = false;
    t.get = nullptr;
    t.set = nullptr;
    t.onUpdate = nullptr;
    t.onComplete = nullptr;
    t.claimed.clear();
    // 0 marks an empty handle, so a generation that wraps round skips to 1.
    if (++t.generation == 0) t.generation = 1;
    free_.push_back(index);
    // A step already left the count when it was appended, so only roots lower it.
    if (root) --liveCount_;
    // Retiring a step touches only its own record (a step has no steps), so the list stays put.
    for (uint32_t c : t.children) retire(c);
    t.children.clear();
    t.offsets.clear();
}

}  // namespace vh
