/*
 * Routes pointer input to the widgets under it as down, up, click, hover, drag and scroll events.
 * A raycast finds the topmost graphic, and the nearest handler at or above it becomes the target.
 * presses_ remembers that target from down to up or cancel, while hovers_ remembers what each
 * pointer is over. Handlers may change the interface or end presses while they are told, so the
 * code copies a press before delivering and looks it up again afterwards. Once a frame, presses
 * and hovers whose widgets went away are cleared and the mouse's hover is refreshed.
 */
#include "ui/events.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/handler_dispatch.h"
#include "engine/scene.h"
#include "ui/canvas.h"
#include "ui/graphic.h"

namespace vh {

namespace {

// Every event system alive, for widgets that end their own presses.
std::vector<UiEventSystem*>& systems() {
    static std::vector<UiEventSystem*> all;
    return all;
}

// Components that are disabled or on an inactive object do not count, so an object with no other
// handler is passed over and its parent gets the chance.
template <typename Want>
bool hasHandler(const GameObject& o, Want want) {
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<UiPointerHandler*>(c.get()); h && want(*h)) return true;
    }
    return false;
}

bool anyHandler(const UiPointerHandler&) {
    return true;
}

// The search starts at the object itself, and a null object gives null.
template <typename Want>
GameObject* nearestWith(GameObject* object, Want want) {
    for (GameObject* o = object; o; o = o->parent()) {
        if (hasHandler(*o, want)) return o;
    }
    return nullptr;
}

// Looks at this object alone. collectHits applies it on the way down, and ancestorsLetThrough
// covers what lies above a nested canvas.
bool groupLetsThrough(const GameObject& o) {
    const auto* g = o.getComponent<CanvasGroup>();
    return g && g->enabled() && !g->blocksRaycasts();
}

int depthOf(const GameObject* o) {
    int depth = 0;
    for (; o->parent(); o = o->parent()) ++depth;
    return depth;
}

// Whether a comes before b in a walk of the scene from its roots, parents before their children
// and children in their order.
bool walksBefore(const GameObject* a, const GameObject* b, const Scene& scene) {
    // The deeper object is lifted to the depth of the other. With a at depth 3 and b at depth 1, a
    // climbs two steps; if it lands on b, then b is its ancestor and the result is 3 < 1, false:
    // the parent comes first.
    const int depthA = depthOf(a);
    const int depthB = depthOf(b);
    for (int d = depthA; d > depthB; --d) a = a->parent();
    for (int d = depthB; d > depthA; --d) b = b->parent();
    if (a == b) return depthA < depthB;  // one lies below the other
    // At equal depth both climb together until they are siblings. Two roots share the null parent,
    // so the loop ends there at the latest, and the order among the scene's roots decides.
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    const std::vector<GameObject*>& siblings = a->parent() ? a->parent()->children() : scene.roots();
    return std::find(siblings.begin(), siblings.end(), a) < std::find(siblings.begin(), siblings.end(), b);
}

// The canvases a pointer can reach: enabled, on an active object, the object's first canvas.
void collectCanvases(const Scene& scene, std::vector<Canvas*>& out) {
    for (Canvas* c : Canvas::living()) {
        // living() also lists canvases of other scenes and retired ones, hence both tests.
        if (!c->isActiveAndEnabled() || &c->scene() != &scene) continue;
        if (c->gameObject().getComponent<Canvas>() == c) out.push_back(c);
    }
}

// Reverse draw order below the canvas root: last child first, children before their parent.
void collectHits(GameObject* o, const GameObject* root, Vec2 world, std::vector<Graphic*>& out) {
    // Returning here drops the whole subtree, so a group that lets pointers through also hides the
    // graphics on its own object from the test.
    if (!o->activeInHierarchy() || groupLetsThrough(*o)) return;
    if (o != root && o->getComponent<Canvas>()) return;  // tested as a canvas of its own
    const auto& children = o->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) collectHits(*it, root, world, out);
    if (!o->mayHave(Graphic::kKind)) return;
    const auto& components = o->components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (auto* g = dynamic_cast<Graphic*>(it->get()); g && g->raycast(world)) out.push_back(g);
    }
}

// A nested canvas under a group that lets pointers through is passed over as a whole.
bool ancestorsLetThrough(const GameObject& canvasObject) {
    // Starts at the parent, because collectHits tests the canvas's own object.
    for (const GameObject* o = canvasObject.parent(); o; o = o->parent()) {
        if (groupLetsThrough(*o)) return true;
    }
    return false;
}

bool isMousePointer(const TouchInput& input, int pointerId) {
    // A touch made from the mouse counts as the mouse too. The distinction matters for hovering:
    // frame() moves the mouse's hover, while other pointers hover only during a press.
    if (pointerId < 0) return true;
    const Touch* t = input.touchById(pointerId);
    return t && t->fromMouse;
}

}  // namespace

UiEventSystem::UiEventSystem(Engine& engine, TouchInput& input) : engine_(engine), input_(input) {
    // The listener, claim and hook all capture this, so the destructor has to take each of them
    // back.
    listener_ = input_.addListener([this](const PointerInput& p) { on(p); });
    input_.setClaim([this](Vec2 screen) { return overInterface(screen); });
    hook_ = engine_.addHook(FrameStage::Input, [this] { frame(); });
    systems().push_back(this);
}

UiEventSystem::~UiEventSystem() {
    std::erase(systems(), this);
    engine_.removeHook(hook_);
    input_.setClaim({});
    input_.removeListener(listener_);
}

std::vector<Graphic*> UiEventSystem::raycastAll(Vec2 screen) const {
    std::vector<Graphic*> out;
    collect(screen, out);
    return out;
}

void UiEventSystem::collect(Vec2 screen, std::vector<Graphic*>& out) const {
    out.clear();
    // canvases_ is scratch storage kept between calls to spare allocations; its content means
    // nothing once collect returns.
    std::vector<Canvas*>& canvases = canvases_;
    canvases.clear();
    const Scene& scene = engine_.scene();
    collectCanvases(scene, canvases);
    // The topmost first: the higher layer, then the higher order, then the later in the walk.
    std::sort(canvases.begin(), canvases.end(), [&scene](const Canvas* a, const Canvas* b) {
        if (a->layerIndex() != b->layerIndex()) return a->layerIndex() > b->layerIndex();
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() > b->sortingOrder();
        // The arguments are swapped on purpose: a sorts first when b comes earlier in the walk,
        // since what is drawn later lies on top.
        return walksBefore(&b->gameObject(), &a->gameObject(), scene);
    });
    for (const Canvas* c : canvases) {
        GameObject& root = c->gameObject();
        if (ancestorsLetThrough(root)) continue;
        collectHits(&root, &root, c->screenToWorld(screen), out);
    }
}

Graphic* UiEventSystem::raycast(Vec2 screen) const {
    // hits_ is overwritten by the next raycast, so callers take the front graphic and not the
    // list.
    collect(screen, hits_);
    return hits_.empty() ? nullptr : hits_.front();
}

GameObject* UiEventSystem::handlerObject(GameObject* object) {
    return nearestWith(object, anyHandler);
}

bool UiEventSystem::valid(const GameObject* target) {
    // An object whose handlers were all disabled is as invalid as a hidden or dying one; this is
    // what ends its press in frame().
    return target && !target->destroying() && target->activeInHierarchy() && hasHandler(*target, anyHandler);
}

Vec2 UiEventSystem::toCanvas(Vec2 screen) const {
    return engine_.uiCamera().screenToWorld(screen);
}

UiPointerEventData UiEventSystem::data(const Press& press, Vec2 position) const {
    UiPointerEventData d;
    d.pointerId = press.pointer;
    d.button = press.button;
    d.position = position;
    d.canvasPosition = toCanvas(position);
    d.pressPosition = press.pressPosition;
    // Measured from the press's last position, so the data has to be built before last moves on.
    d.delta = position - press.last;
    if (Graphic* g = raycast(position)) d.hit = &g->gameObject();
    d.pressed = press.target;
    d.dragging = press.dragging;
    return d;
}

void UiEventSystem::deliver(GameObject* target, Kind kind, const UiPointerEventData& d, bool evenInactive) {
    // In the order of Kind.
    using Method = void (UiPointerHandler::*)(const UiPointerEventData&);
    static constexpr Method kMethods[] = {
        &UiPointerHandler::onPointerDown,  &UiPointerHandler::onPointerUp,
        &UiPointerHandler::onPointerClick, &UiPointerHandler::onPointerEnter,
        &UiPointerHandler::onPointerExit,  &UiPointerHandler::onBeginDrag,
        &UiPointerHandler::onDrag,         &UiPointerHandler::onEndDrag,
        &UiPointerHandler::onScroll};
    // The value of kind is the index into the table, so a new Kind needs its method at the same
    // place.
    const Method method = kMethods[static_cast<int>(kind)];
    // evenInactive is passed as true for exits and cancelled presses, so a widget that was just
    // hidden can still reset itself.
    forEachHandler<UiPointerHandler>(target, evenInactive, [&](UiPointerHandler& h) { (h.*method)(d); });
}

UiEventSystem::Press* UiEventSystem::find(int pointerId) {
    for (Press& p : presses_) {
        if (p.pointer == pointerId) return &p;
    }
    return nullptr;
}

ObjectHandle UiEventSystem::pressed(int pointerId) const {
    for (const Press& p : presses_) {
        if (p.pointer == pointerId) return p.target;
    }
    return {};
}

bool UiEventSystem::dragging(int pointerId) const {
    for (const Press& p : presses_) {
        if (p.pointer == pointerId) return p.dragging;
    }
    return false;
}

ObjectHandle UiEventSystem::hovered(int pointerId) const {
    for (const Hover& h : hovers_) {
        if (h.pointer == pointerId) return h.target;
    }
    return {};
}

void UiEventSystem::hoverTo(int pointerId, Vec2 position, GameObject* target) {
    auto it =
        std::find_if(hovers_.begin(), hovers_.end(), [&](const Hover& h) { return h.pointer == pointerId; });
    GameObject* old = it == hovers_.end() ? nullptr : it->target.get();
    // Also covers a pointer without an entry that moves to nothing: no entry is made for it.
    if (old == target) return;
    if (it == hovers_.end()) {
        hovers_.push_back({pointerId, target});
    } else {
        it->target = target;
    }
    const Press none{pointerId, MouseButton::Left, {}, {}, position, position};
    UiPointerEventData d = data(none, position);
    if (const Press* p = find(pointerId)) d.pressed = p->target;
    // The entry already names the new target here, so hovered() gives the new answer inside both
    // handlers. The old widget hears its exit before the new one its enter.
    if (old) deliver(old, Kind::Exit, d, true);
    if (target) deliver(target, Kind::Enter, d, false);
}

void UiEventSystem::endHover(int pointerId, Vec2 position) {
    // Going to null delivers the exit; the entry is erased afterwards, since a finger that lifted
    // has no position to hover at.
    hoverTo(pointerId, position, nullptr);
    std::erase_if(hovers_, [&](const Hover& h) { return h.pointer == pointerId; });
}

void UiEventSystem::cancel(const Press* press, Vec2 position) {
    // The press is over before anyone hears of it, so a handler may press anew.
    const Press gone = *press;
    // The index is worked out by pointer arithmetic, so press has to point into presses_. Erasing
    // makes it invalid, which is why the code below works on the copy.
    presses_.erase(presses_.begin() + (press - presses_.data()));
    UiPointerEventData d = data(gone, position);
    d.cancelled = true;
    if (gone.dragging) deliver(gone.dragTarget.get(), Kind::EndDrag, d, true);
    // A target that already let go to a drag had its up in moveTo and must not get a second one.
    if (!gone.targetReleased) deliver(gone.target.get(), Kind::Up, d, true);
}

template <typename Match>
void UiEventSystem::cancelWhere(Match match) {
    // Each match takes its press off the list before the scan starts over, so indices left stale
    // by a handler are not used.
    for (size_t i = 0; i < presses_.size();) {
        if (match(presses_[i])) {
            cancel(&presses_[i], presses_[i].last);
            i = 0;  // a handler may have changed the list
        } else {
            ++i;
        }
    }
}

void UiEventSystem::cancelPressesOn(const GameObject& object) {
    // The drag target counts too: disabling a scroll view ends a press that began on a button
    // inside it.
    cancelWhere([&](const Press& p) { return p.target.get() == &object || p.dragTarget.get() == &object; });
}

void UiEventSystem::cancelPressesEverywhere(const GameObject& object) {
    const std::vector<UiEventSystem*> now = systems();
    // A widget does not know which system holds its press, so each one is asked.
    for (UiEventSystem* s : now) s->cancelPressesOn(object);
}

void UiEventSystem::down(const PointerInput& p) {
    // The release of an old press was lost on the way.
    if (const Press* old = find(p.pointerId)) cancel(old, old->last);
    Graphic* hit = raycast(p.position);
    if (!hit) return;  // the world's
    GameObject* target = handlerObject(&hit->gameObject());
    if (!target) return;  // covered, but nobody listens
    // May differ from the target. For a button inside a scroll view, the button is the target and
    // the scroll view the drag target; for a slider that handles drags itself, both are the same
    // object.
    GameObject* dragTarget =
        nearestWith(&hit->gameObject(), [](const UiPointerHandler& h) { return h.handlesDrag(); });
    Press press{p.pointerId, p.button, target, dragTarget, p.position, p.position};
    // Stored before any delivery, so handlers that ask for or cancel the press find it.
    presses_.push_back(press);
    if (!isMousePointer(input_, p.pointerId)) hoverTo(p.pointerId, p.position, target);
    deliver(target, Kind::Down, data(press, p.position), false);
}

void UiEventSystem::moveTo(int pointerId, Vec2 position) {
    Press* press = find(pointerId);
    if (!press) return;
    // Built while last still holds the previous position; after the next lines the delta would be
    // zero.
    const UiPointerEventData before = data(*press, position);
    const bool moved = !(position == press->last);
    press->last = position;
    bool began = false;
    // The distance is taken from where the press began, not from the last move, so slow movement
    // adds up. Once set, dragging stays on even if the pointer returns, and the release is then no
    // click.
    if (!press->dragging && distance(position, press->pressPosition) > kDragThreshold) {
        press->dragging = began = true;
    }
    const Press now = *press;
    // Handlers may end presses (by cancelling input): press is not used past here.
    if (!isMousePointer(input_, pointerId)) {
        GameObject* over = before.hit ? handlerObject(before.hit.get()) : nullptr;
        hoverTo(pointerId, position, over);
    }
    UiPointerEventData d = before;
    d.dragging = now.dragging;
    GameObject* dragTarget = now.dragTarget.get();
    if (began && dragTarget && dragTarget != now.target.get()) {
        // The drag belongs to a parent (a scroll view): the pressed widget lets go without a click.
        if (Press* p = find(pointerId)) p->targetReleased = true;
        UiPointerEventData up = d;
        up.cancelled = true;
        deliver(now.target.get(), Kind::Up, up, false);
    }
    // The hover and up handlers above may have ended the press; it is looked up again after
    // BeginDrag for the same reason.
    if (!dragTarget || !find(pointerId)) return;
    if (began) deliver(dragTarget, Kind::BeginDrag, d, false);
    // The move that crosses the threshold delivers BeginDrag and Drag, so the distance covered so
    // far is not lost.
    if (now.dragging && (began || moved) && find(pointerId)) deliver(dragTarget, Kind::Drag, d, false);
}

void UiEventSystem::release(int pointerId, Vec2 position) {
    // Runs the last stretch as a move first. A press that goes straight from down to an up beyond
    // the threshold therefore begins a drag here, gets its EndDrag below and does not click.
    moveTo(pointerId, position);
    Press* over = find(pointerId);
    if (!over) return;
    // The press is over before anyone hears of it, so a handler may press anew.
    const Press done = *over;
    std::erase_if(presses_, [&](const Press& x) { return x.pointer == pointerId; });
    const UiPointerEventData d = data(done, position);
    GameObject* target = done.target.get();
    // Up comes before EndDrag or Click. Its handler may hide or disable the widget, so the click
    // below asks valid() again.
    if (!done.targetReleased) deliver(target, Kind::Up, d, false);
    if (done.dragging) {
        deliver(done.dragTarget.get(), Kind::EndDrag, d, false);
    } else if (valid(target)) {
        // Still within the threshold of the press, so on the widget it pressed: a click even
        // when a window opened above it meanwhile.
        deliver(target, Kind::Click, d, false);
    }
    if (!isMousePointer(input_, pointerId)) endHover(pointerId, position);
}

void UiEventSystem::on(const PointerInput& p) {
    switch (p.kind) {
        case PointerInput::Kind::Scroll: {
            Graphic* hit = raycast(p.position);
            if (!hit) return;
            GameObject* target =
                nearestWith(&hit->gameObject(), [](const UiPointerHandler& h) { return h.handlesScroll(); });
            if (!target) return;
            // Scrolling needs no press; this one only carries the pointer, button and position
            // into data().
            const Press none{p.pointerId, p.button, {}, {}, p.position, p.position};
            UiPointerEventData d = data(none, p.position);
            d.scrollDelta = p.scrollY;
            deliver(target, Kind::Scroll, d, false);
            return;
        }
        case PointerInput::Kind::Down:
            down(p);
            return;
        case PointerInput::Kind::Cancel: {
            if (const Press* press = find(p.pointerId)) cancel(press, p.position);
            if (!isMousePointer(input_, p.pointerId)) endHover(p.pointerId, p.position);
            return;
        }
        case PointerInput::Kind::Move:
        case PointerInput::Kind::Up: {
            Press* press = find(p.pointerId);
            // Moves without a press end here: the mouse's hovering is left to frame().
            if (!press) return;
            // The widget may have gone since the last frame() check. Ending the press as cancelled
            // keeps an up from turning into a click on it.
            if (!valid(press->target.get()) && !press->targetReleased) {
                cancel(press, p.position);
                return;
            }
            if (p.kind == PointerInput::Kind::Move) {
                moveTo(p.pointerId, p.position);
            } else {
                release(p.pointerId, p.position);
            }
            return;
        }
    }
}

void UiEventSystem::frame() {
    // Presses whose widget went away, was hidden or disabled since the last input end here.
    cancelWhere([](const Press& p) {
        // After the target let go to a drag, only the drag target keeps the press alive.
        const bool targetGone = !p.targetReleased && !valid(p.target.get());
        const bool dragGone = p.dragging && p.dragTarget && !valid(p.dragTarget.get());
        return targetGone || dragGone;
    });
    // Hovered objects that went away leave without an exit; the mouse then finds its new target.
    for (Hover& h : hovers_) {
        // Emptied here, so that hoverTo finds no old target and delivers no exit.
        if (h.target && !valid(h.target.get())) h.target = {};
    }
    Graphic* hit = raycast(input_.mousePosition());
    // Asked every frame and not on moves, so a widget that appears under a resting mouse is
    // entered too.
    hoverTo(TouchInput::kMousePointer, input_.mousePosition(),
            hit ? handlerObject(&hit->gameObject()) : nullptr);
}

// Plays a whole click on the nearest handler at or above the widget, without input. The press is
// not put into presses_, so pressed() does not report it and cancelling does not reach it; no
// hover events are sent either.
void UiEventSystem::tap(GameObject* widget) {
    GameObject* target = widget ? handlerObject(widget) : nullptr;
    if (!valid(target)) return;
    Vec2 screen;
    if (auto* rect = widget->getComponent<RectTransform>())
        screen = engine_.uiCamera().worldToScreen(rect->worldBounds().center());
    Press press{0, MouseButton::Left, target, {}, screen, screen};
    UiPointerEventData d = data(press, screen);
    // Replaces what the raycast found, so the event names the widget even when something covers
    // it.
    d.hit = widget;
    deliver(target, Kind::Down, d, false);
    deliver(target, Kind::Up, d, false);
    // Down or up may have closed or disabled the widget, in which case the click is dropped.
    if (valid(target)) deliver(target, Kind::Click, d, false);
}

}  // namespace vh
