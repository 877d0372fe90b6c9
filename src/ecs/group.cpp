/*
 * Keeps the member array and the table from object id to array position in step, and tells
 * observers of changes. A component change goes through handleEntity, which asks the matcher,
 * updates both arrays and then notifies, so callbacks see the new membership. A replacement goes
 * through notifyReplaced, which leaves membership alone. While either runs, removeObserver blanks
 * entries instead of erasing them, and compactObservers sweeps them afterwards.
 */
#include "ecs/group.h"

#include <algorithm>

#include "ecs/entity.h"

namespace vh::ecs {

Group::Group(Context& context, const Matcher& matcher) : context_(&context), matcher_(matcher) {}

Group::~Group() {
    // Copy: an observer may unsubscribe while hearing of the end.
    const std::vector<ObserverEntry> observers = observers_;
    for (const ObserverEntry& o : observers) {
        if (o.observer != nullptr) o.observer->onGroupDestroyed(*this);
    }
}

// The position table is keyed by object id alone, so the context has to match too before the id
// means anything here.
bool Group::ContainsEntity(const Entity& entity) const {
    const auto id = static_cast<size_t>(entity.objectId());
    return &entity.context() == context_ && id < position_.size() && position_[id] >= 0;
}

void Group::throwNotSingle() const {
    throw EcsError(ToString() + " holds " + std::to_string(entities_.size()) + " entities, expected one");
}

void Group::addObserver(GroupObserver* observer, unsigned events) {
    observers_.push_back({observer, events});
    replacePasses_ |= passesOf(events);
}

void Group::recountPasses() {
    replacePasses_ = 0;
    for (const ObserverEntry& o : observers_) {
        if (o.observer != nullptr) replacePasses_ |= passesOf(o.events);
    }
}

void Group::removeObserver(GroupObserver* observer) {
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [observer](const ObserverEntry& o) { return o.observer == observer; });
    if (it == observers_.end()) return;
    if (dispatching_ > 0) {
        // A running dispatch walks by index up to a fixed count, so erasing would shift later
        // entries, skip one and read past the end. Blanking keeps every entry in place.
        it->observer = nullptr;
        observersDirty_ = true;
    } else {
        observers_.erase(it);
    }
    recountPasses();
}

size_t Group::observerCount() const {
    return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(),
                                             [](const ObserverEntry& o) { return o.observer != nullptr; }));
}

// A dispatch nested in a callback ends with dispatching_ still above zero and leaves the blanks to
// the outermost one.
void Group::compactObservers() {
    if (dispatching_ == 0 && observersDirty_) {
        observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                        [](const ObserverEntry& o) { return o.observer == nullptr; }),
                         observers_.end());
        observersDirty_ = false;
    }
}

bool Group::addSilently(Entity& e) {
    const auto id = static_cast<size_t>(e.objectId());
    if (id >= position_.size()) position_.resize(id + 1, -1);
    if (position_[id] >= 0) return false;
    position_[id] = static_cast<int32_t>(entities_.size());
    entities_.push_back(&e);
    ++version_;
    return true;
}

bool Group::removeSilently(Entity& e) {
    const auto id = static_cast<size_t>(e.objectId());
    if (id >= position_.size() || position_[id] < 0) return false;
    const auto at = static_cast<size_t>(position_[id]);
    // With members A, B, C, removing A puts C in slot 0, sets C's position to 0 and drops the last
    // slot. When the entity is itself the last member, its position is written here too, so the -1
    // must come after.
    Entity* last = entities_.back();
    entities_[at] = last;
    position_[static_cast<size_t>(last->objectId())] = static_cast<int32_t>(at);
    entities_.pop_back();
    position_[id] = -1;
    ++version_;
    return true;
}

void Group::handleEntitySilently(Entity& e) {
    if (matcher_.Matches(e)) {
        addSilently(e);
    } else {
        removeSilently(e);
    }
}

namespace {
// The destructor lowers the count even when a callback throws; a count stuck above zero would keep
// blanked entries from being swept.
struct DispatchScope {
    int& depth;
    explicit DispatchScope(int& d) : depth(d) { ++depth; }
    ~DispatchScope() { --depth; }
};
}  // namespace

void Group::handleEntity(Entity& e, int index, IComponent* component) {
    const bool matches = matcher_.Matches(e);
    // At most one of the two is true. Both are false when membership stays as it was, and then
    // nobody is notified.
    const bool added = matches && addSilently(e);
    const bool removed = !matches && removeSilently(e);
    if (!added && !removed) return;
    {
        DispatchScope scope(dispatching_);
        // Observers added during the dispatch hear from the next change on.
        const size_t n = observers_.size();
        const unsigned wanted = added ? kAdded : kRemoved;
        for (size_t i = 0; i < n; ++i) {
            // A copy, since a callback that adds an observer may reallocate the vector and leave a
            // reference dangling.
            const ObserverEntry o = observers_[i];
            if (o.observer == nullptr || (o.events & wanted) == 0) continue;
            if (added) {
                o.observer->onEntityAdded(*this, e, index, component);
            } else {
                o.observer->onEntityRemoved(*this, e, index, component);
            }
        }
    }
    compactObservers();
}

// With kAll (7) the three mask tests give 2, 1 and 4, so the observer hears all three calls. With
// kRemoved | kReplacementAsUpdate (10) they give 10, 8 and 8, so it hears just onEntityUpdated.
void Group::notifyReplaced(Entity& e, int index, IComponent* previous, IComponent* next) {
    {
        DispatchScope scope(dispatching_);
        const size_t n = observers_.size();
        // The passes no observer wants are skipped. Entries are re-read on every call: an observer
        // may be removed by an earlier one.
        const unsigned passes = replacePasses_;
        if (passes & kPassRemoved) {
            for (size_t i = 0; i < n; ++i) {
                const ObserverEntry o = observers_[i];
                if (o.observer != nullptr && (o.events & (kRemoved | kReplacementAsUpdate)) == kRemoved) {
                    o.observer->onEntityRemoved(*this, e, index, previous);
                }
            }
        }
        if (passes & kPassAdded) {
            for (size_t i = 0; i < n; ++i) {
                const ObserverEntry o = observers_[i];
                if (o.observer != nullptr && (o.events & (kAdded | kReplacementAsUpdate)) == kAdded) {
                    o.observer->onEntityAdded(*this, e, index, next);
                }
            }
        }
        if (passes & kPassUpdated) {
            for (size_t i = 0; i < n; ++i) {
                const ObserverEntry o = observers_[i];
                if (o.observer != nullptr && (o.events & (kUpdated | kReplacementAsUpdate)) != 0) {
                    o.observer->onEntityUpdated(*this, e, index, previous, next);
                }
            }
        }
    }
    compactObservers();
}

}  // namespace vh::ecs
