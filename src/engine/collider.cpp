/*
 * Tests points and circles against boxes, circles, polygons and edge chains placed by their
 * object's world transform, and computes their world bounds. Each query transforms the local shape
 * afresh, so moving the object leaves no stale outline behind. A point is tested as a circle of
 * radius 0. Boxes and polygons share one outline test with an inside check, while edge chains use
 * only the distance to their segments. Shape setters notify the physics world if the collider is
 * registered with one, which enabling asks for and disabling ends.
 */
#include "engine/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics_query.h"
#include "platform/log.h"

namespace vh {

namespace {

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Projects p onto the line and clamps to the segment's ends. For a (0,0), b (4,0) and p (6,1), t
// is 1.5, clamped to 1, and the result is 4 + 1 = 5. It stays squared so that callers compare
// without a root.
float distanceSquaredToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = dot(ab, ab);
    // Two equal points would divide by 0; t = 0 measures to that point instead.
    float t = len2 > 0 ? dot(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec2 q = a + ab * t - p;
    return dot(q, q);
}

// Even-odd crossing test; the boundary itself is handled by the distance tests of the callers.
bool insideOutline(Vec2 p, const Vec2* pts, size_t n) {
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = pts[i], b = pts[j];
        // A corner exactly at p's height counts as not above it, so the two edges meeting there
        // are judged alike. Horizontal edges never pass, which keeps the division below from
        // dividing by 0.
        if ((a.y > p.y) != (b.y > p.y)) {
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            // Only crossings to the right of p count; an odd number of them means inside.
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

// Needs at least one point, as n - 1 is unsigned. A single point in an open chain has no segment
// and gives infinity, which no finite reach meets.
float nearestEdgeSquared(Vec2 p, const Vec2* pts, size_t n, bool closed) {
    float best = INFINITY;
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        best = std::min(best, distanceSquaredToSegment(p, pts[i], pts[(i + 1) % n]));
    }
    return best;
}

// Float rounding of a rotated outline should not decide whether a point on its edge hits.
constexpr float kEdgeSlack = 1e-5f;

bool outlineHitsCircle(Vec2 c, float r, const Vec2* pts, size_t n) {
    if (n < 3) return false;
    // A circle wholly inside the outline touches no edge, so the distance test alone would miss
    // it.
    if (insideOutline(c, pts, n)) return true;
    const float reach = r + kEdgeSlack;
    return nearestEdgeSquared(c, pts, n, true) <= reach * reach;
}

Bounds2 boundsOf(const Vec2* pts, size_t n, float pad) {
    if (n == 0) return {};
    Bounds2 b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (size_t i = 1; i < n; ++i) {
        b.minX = std::min(b.minX, pts[i].x);
        b.minY = std::min(b.minY, pts[i].y);
        b.maxX = std::max(b.maxX, pts[i].x);
        b.maxY = std::max(b.maxY, pts[i].y);
    }
    return {b.minX - pad, b.minY - pad, b.maxX + pad, b.maxY + pad};
}

// Lengths of the transformed axes rather than single entries, so a mirrored axis counts by its
// size: scales of 2 and -3 give 3.
float largerAxisScale(const Affine2& m) {
    return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// Returns a vector of its own, for callers that keep the points.
std::vector<Vec2> transformed(const Affine2& m, const std::vector<Vec2>& pts, Vec2 offset) {
    std::vector<Vec2> out;
    out.reserve(pts.size());
    for (Vec2 p : pts) out.push_back(m.apply(p + offset));
    return out;
}

// The same into a buffer kept per thread: the physics world rebuilds and tests outlines many
// times a frame while units look for paths, and none of those results outlives its call.
const std::vector<Vec2>& transformedScratch(const Affine2& m, const std::vector<Vec2>& pts, Vec2 offset) {
    thread_local std::vector<Vec2> scratch;
    // Clearing keeps the capacity for the next outline. That next call on the same thread
    // overwrites the points behind the returned reference, so a caller can hold only one outline
    // at a time.
    scratch.clear();
    for (Vec2 p : pts) scratch.push_back(m.apply(p + offset));
    return scratch;
}

}  // namespace

// --- Collider

Collider::~Collider() {
    // Keeps the world from holding a pointer to a destroyed collider.
    if (world_) world_->remove(this);
}

void Collider::setOffset(Vec2 offset) {
    offset_ = offset;
    shapeChanged();
}

void Collider::onEnable() {
    // A scene without a physics world leaves the collider unregistered, and the other calls then
    // skip the world.
    if (PhysicsWorld* w = PhysicsWorld::of(scene())) w->add(this);
}

void Collider::onDisable() {
    if (world_) world_->remove(this);
}

void Collider::shapeChanged() {
    if (world_) world_->moved(this);
}

// --- BoxCollider

BoxCollider::BoxCollider(Vec2 size, Vec2 offset) : size_{std::fabs(size.x), std::fabs(size.y)} {
    // No world is attached during construction, so this only stores the offset.
    Collider::setOffset(offset);
}

void BoxCollider::setSize(Vec2 size) {
    size_ = {std::fabs(size.x), std::fabs(size.y)};
    shapeChanged();
}

void BoxCollider::worldCorners(Vec2 out[4]) const {
    const Affine2 m = gameObject().worldMatrix();
    const Vec2 o = offset();
    // The box is centred on the offset: size (2, 4) at offset (1, 0) spans x 0 to 2 and y -2 to 2
    // before the transform.
    const float hx = size_.x / 2, hy = size_.y / 2;
    // The corners must go round the box in order, because the outline test joins neighbours and
    // the last to the first.
    out[0] = m.apply({o.x - hx, o.y - hy});
    out[1] = m.apply({o.x + hx, o.y - hy});
    out[2] = m.apply({o.x + hx, o.y + hy});
    out[3] = m.apply({o.x - hx, o.y + hy});
}

bool BoxCollider::overlapsPoint(Vec2 world) const {
    return overlapsCircle(world, 0);
}

bool BoxCollider::overlapsCircle(Vec2 centre, float radius) const {
    Vec2 c[4];
    worldCorners(c);
    return outlineHitsCircle(centre, radius, c, 4);
}

Bounds2 BoxCollider::worldBounds() const {
    Vec2 c[4];
    worldCorners(c);
    return boundsOf(c, 4, 0);
}

// --- CircleCollider

CircleCollider::CircleCollider(float radius, Vec2 offset) : radius_(std::fabs(radius)) {
    Collider::setOffset(offset);
}

void CircleCollider::setRadius(float radius) {
    radius_ = std::fabs(radius);
    shapeChanged();
}

Vec2 CircleCollider::worldCentre() const {
    return gameObject().worldMatrix().apply(offset());
}

float CircleCollider::worldRadius() const {
    return radius_ * largerAxisScale(gameObject().worldMatrix());
}

bool CircleCollider::overlapsPoint(Vec2 world) const {
    return overlapsCircle(world, 0);
}

bool CircleCollider::overlapsCircle(Vec2 centre, float radius) const {
    const Affine2 m = gameObject().worldMatrix();
    const Vec2 d = m.apply(offset()) - centre;
    // Uses the one matrix fetched above for both centre and scale, where worldCentre and
    // worldRadius would each fetch it again.
    const float reach = radius_ * largerAxisScale(m) + radius + kEdgeSlack;
    return dot(d, d) <= reach * reach;
}

Bounds2 CircleCollider::worldBounds() const {
    const Vec2 c = worldCentre();
    const float r = worldRadius();
    return {c.x - r, c.y - r, c.x + r, c.y + r};
}

// --- PolygonCollider

PolygonCollider::PolygonCollider(std::vector<Vec2> points, Vec2 offset) : points_(std::move(points)) {
    Collider::setOffset(offset);
}

void PolygonCollider::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    shapeChanged();
}

std::vector<Vec2> PolygonCollider::worldPoints() const {
    return transformed(gameObject().worldMatrix(), points_, offset());
}

bool PolygonCollider::overlapsPoint(Vec2 world) const {
    return overlapsCircle(world, 0);
}

bool PolygonCollider::overlapsCircle(Vec2 centre, float radius) const {
    if (points_.size() < 3) return false;
    const std::vector<Vec2>& w = transformedScratch(gameObject().worldMatrix(), points_, offset());
    return outlineHitsCircle(centre, radius, w.data(), w.size());
}

Bounds2 PolygonCollider::worldBounds() const {
    const std::vector<Vec2>& w = transformedScratch(gameObject().worldMatrix(), points_, offset());
    return boundsOf(w.data(), w.size(), 0);
}

// --- EdgeCollider

EdgeCollider::EdgeCollider(std::vector<Vec2> points, Vec2 offset) : points_(std::move(points)) {
    Collider::setOffset(offset);
}

void EdgeCollider::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    shapeChanged();
}

void EdgeCollider::setEdgeRadius(float radius) {
    edgeRadius_ = std::fabs(radius);
    shapeChanged();
}

std::vector<Vec2> EdgeCollider::worldPoints() const {
    return transformed(gameObject().worldMatrix(), points_, offset());
}

float EdgeCollider::worldEdgeRadius() const {
    return edgeRadius_ * largerAxisScale(gameObject().worldMatrix());
}

bool EdgeCollider::overlapsPoint(Vec2 world) const {
    return overlapsCircle(world, 0);
}

bool EdgeCollider::overlapsCircle(Vec2 centre, float radius) const {
    // Must come before the segment search, whose count would wrap for an empty chain.
    if (points_.empty()) return false;
    const std::vector<Vec2>& w = transformedScratch(gameObject().worldMatrix(), points_, offset());
    const float reach = radius + worldEdgeRadius() + kEdgeSlack;
    // One point has no segment, so it acts as a disc of the edge radius.
    if (w.size() == 1) {
        const Vec2 d = w[0] - centre;
        return dot(d, d) <= reach * reach;
    }
    return nearestEdgeSquared(centre, w.data(), w.size(), false) <= reach * reach;
}

Bounds2 EdgeCollider::worldBounds() const {
    const std::vector<Vec2>& w = transformedScratch(gameObject().worldMatrix(), points_, offset());
    // Padded by the thickness, since a circle can touch the chain outside the box of its bare
    // points.
    return boundsOf(w.data(), w.size(), worldEdgeRadius());
}

}  // namespace vh
