/*
 * Turns raw pointer input into handler calls on world objects. Each input arrives in on(), which
 * looks up the pointer's press, the record of what it went down on, and starts, moves, ends or
 * cancels it. Targets come from the physics world through targetAt(), and deliver() calls the
 * matching handler method. Handlers may change the list of presses while they run, so the list is
 * updated before events go out and a press is copied or looked up again around them.
 */
#include "engine/pointer_events.h"

#include <algorithm>
#include <cmath>

#include "engine/collider.h"
#include "engine/handler_dispatch.h"
#include "engine/physics_query.h"

namespace vh {

namespace {

bool hasHandler(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
    }
    return false;
}

}  // namespace

// Layers are set before listening starts. The listener captures this, so the destructor must take
// it off again.
PointerEvents::PointerEvents(TouchInput& input, PhysicsWorld& world, const std::vector<std::string>& layers,
                             ScreenToWorld toWorld)
    : input_(input), world_(world), toWorld_(std::move(toWorld)) {
    setLayers(layers);
    listener_ = input_.addListener([this](const PointerInput& p) { on(p); });
}

PointerEvents::~PointerEvents() {
    input_.removeListener(listener_);
}

// One mask per name rather than one for all: the order of the list is the priority, and a joint
// mask would lose it.
void PointerEvents::setLayers(const std::vector<std::string>& layers) {
    layers_.clear();
    for (const std::string& name : layers) layers_.push_back(LayerMask::named({name}));
}

ObjectHandle PointerEvents::pressed(int pointerId) const {
    for (const Press& p : presses_) {
        if (p.pointer == pointerId) return p.target;
    }
    return {};
}

bool PointerEvents::dragging(int pointerId) const {
    for (const Press& p : presses_) {
        if (p.pointer == pointerId) return p.dragging;
    }
    return false;
}

// Climbs from the hit object to the first one with an active, enabled handler.
GameObject* PointerEvents::targetAt(Vec2 screen) {
    const Vec2 w = toWorld(screen);
    for (LayerMask mask : layers_) {
        Collider* hit = world_.overlapPoint(w, mask);
        if (!hit) continue;
        // The first hit decides even when nothing on it listens: what lies beneath is covered.
        for (GameObject* o = &hit->gameObject(); o; o = o->parent()) {
            if (hasHandler(*o)) return o;
        }
        return nullptr;
    }
    return nullptr;
}

// The delta is measured from press.last, so callers build the data before they move last on.
PointerEventData PointerEvents::data(const Press& press, Vec2 position) const {
    PointerEventData d;
    d.pointerId = press.pointer;
    d.button = press.button;
    d.position = position;
    d.pressPosition = press.pressPosition;
    d.delta = position - press.last;
    d.worldPosition = toWorld(position);
    d.target = press.target;
    return d;
}

void PointerEvents::deliver(GameObject* target, Kind kind, const PointerEventData& d, bool evenInactive) {
    // In the order of Kind.
    using Method = void (PointerHandler::*)(const PointerEventData&);
    // The kind is used as the index, so Drag, number 4, picks onDrag. A new Kind needs its method
    // at the same place here.
    static constexpr Method kMethods[] = {&PointerHandler::onPointerDown,  &PointerHandler::onPointerUp,
                                          &PointerHandler::onPointerClick, &PointerHandler::onBeginDrag,
                                          &PointerHandler::onDrag,         &PointerHandler::onEndDrag,
                                          &PointerHandler::onScroll};
    const Method method = kMethods[static_cast<int>(kind)];
    forEachHandler<PointerHandler>(target, evenInactive, [&](PointerHandler& h) { (h.*method)(d); });
}

void PointerEvents::cancel(const Press* press, Vec2 position) {
    // The press is over before anyone hears of it, so a handler may press anew.
    const Press gone = *press;
    // The index comes from pointer arithmetic, so press must point into presses_. Erasing
    // invalidates it, which is why the copy was taken first.
    presses_.erase(presses_.begin() + (press - presses_.data()));
    GameObject* target = gone.target.get();
    if (!target) return;
    PointerEventData d = data(gone, position);
    d.cancelled = true;
    // Delivered even to inactive handlers, because a target going inactive is one of the reasons
    // to cancel.
    if (gone.dragging) deliver(target, Kind::EndDrag, d, true);
    deliver(target, Kind::Up, d, true);
}

bool PointerEvents::move(int pointerId, Vec2 position) {
    Press* press = find(pointerId);
    GameObject* target = press ? press->target.get() : nullptr;
    if (!target) return false;
    const PointerEventData d = data(*press, position);
    const bool moved = !(position == press->last);
    press->last = position;
    bool began = false;
    // Strictly more than the threshold: from (100, 100) to (106, 108) is exactly 10 and still a
    // click, while (107, 108) begins a drag. Once begun, a drag stays one even if the pointer
    // returns.
    if (!press->dragging && distance(position, press->pressPosition) > kDragThreshold) {
        press->dragging = began = true;
    }
    const bool dragging = press->dragging;
    // A handler may end presses (by cancelling input): press is not used past here.
    if (began) deliver(target, Kind::BeginDrag, d, false);
    if (dragging && (began || moved)) deliver(target, Kind::Drag, d, false);
    // Looked up afresh, since a handler may have ended the press. The caller must not go on with a
    // release then.
    return find(pointerId) != nullptr;
}

PointerEvents::Press* PointerEvents::find(int pointerId) {
    for (Press& p : presses_) {
        if (p.pointer == pointerId) return &p;
    }
    return nullptr;
}

void PointerEvents::on(const PointerInput& p) {
    if (p.kind == PointerInput::Kind::Scroll) {
        if (p.claimed) return;
        if (GameObject* target = targetAt(p.position)) {
            const Press none{p.pointerId, p.button, target, p.position, p.position};
            PointerEventData d = data(none, p.position);
            d.scrollDelta = p.scrollY;
            deliver(target, Kind::Scroll, d, false);
        }
        return;
    }
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const Press& x) { return x.pointer == p.pointerId; });
    if (p.kind == PointerInput::Kind::Down) {
        // Cancelled where the pointer was last seen, so the old target gets its up before the new
        // press begins.
        if (it != presses_.end()) cancel(&*it, it->last);  // the release of the old press was lost on the way
        if (p.claimed) return;
        GameObject* target = targetAt(p.position);
        if (!target) return;
        // Listed before the event goes out, so pressed() already answers for it inside
        // onPointerDown.
        presses_.push_back({p.pointerId, p.button, target, p.position, p.position});
        deliver(target, Kind::Down, data(presses_.back(), p.position), false);
        return;
    }
    if (it == presses_.end()) return;
    GameObject* target = it->target.get();
    // A target that is gone or being destroyed gets no closing events; the press is simply
    // dropped.
    if (!target || target->destroying()) {
        presses_.erase(it);
        return;
    }
    if (p.kind == PointerInput::Kind::Cancel || !target->activeInHierarchy()) {
        cancel(&*it, p.position);
        return;
    }
    // A release counts as a move first. A press at (0, 0) released at (30, 0) with no move between
    // gives begin-drag, drag, up and end-drag, and no click.
    if (!move(p.pointerId, p.position) || p.kind == PointerInput::Kind::Move) return;

    // Up. The press is over before anyone hears of it, so a handler may press anew.
    Press* over = find(p.pointerId);
    const Press done = *over;
    presses_.erase(presses_.begin() + (over - presses_.data()));
    // move() has already set last to this position, so the delta of the release events is zero.
    const PointerEventData d = data(done, p.position);
    deliver(target, Kind::Up, d, false);
    // A click needs the release point tested again, as the pointer or the objects may have shifted
    // since the press.
    if (done.dragging) {
        deliver(target, Kind::EndDrag, d, false);
    } else if (targetAt(p.position) == target) {
        deliver(target, Kind::Click, d, false);
    }
}

}  // namespace vh
