#pragma once
// Colliders: shapes in their object's local space that follow the object's world transform
// (position, rotation, scale with mirroring, and whatever the parents add). Only an active and
// enabled collider takes part in queries; while it is, it is known to the scene's PhysicsWorld.
//
// A circle stays round under any scale: its radius grows with the larger of the two axis scales.
// Points on a shape's boundary count as inside.
#include <cstdint>
#include <vector>

#include "engine/game_object.h"
#include "values/vec.h"

namespace vh {

class PhysicsWorld;

struct Bounds2 {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool contains(Vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
    bool overlaps(const Bounds2& o) const {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

class Collider : public Component {
  public:
    ~Collider() override;

    // Local offset of the shape from the object's origin.
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);

    // In world units, through the object's transform as it is now.
    virtual bool overlapsPoint(Vec2 world) const = 0;
    virtual bool overlapsCircle(Vec2 centre, float radius) const = 0;
    virtual Bounds2 worldBounds() const = 0;

  protected:
    void onEnable() override;
    void onDisable() override;
    // Every shape setter calls this, so the broad phase places the collider anew.
    void shapeChanged();

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    size_t entry_ = 0;
    Vec2 offset_;
};

// An axis-aligned box in local space (a rotated or sheared one in the world).
class BoxCollider final : public Collider {
  public:
    explicit BoxCollider(Vec2 size = {1, 1}, Vec2 offset = {});
    Vec2 size() const { return size_; }
    // Negative sizes are taken as their absolute values.
    void setSize(Vec2 size);

    bool overlapsPoint(Vec2 world) const override;
    bool overlapsCircle(Vec2 centre, float radius) const override;
    Bounds2 worldBounds() const override;
    // Corners in the world: bottom-left, bottom-right, top-right, top-left in local terms.
    void worldCorners(Vec2 out[4]) const;

  private:
    Vec2 size_;
};

class CircleCollider final : public Collider {
  public:
    explicit CircleCollider(float radius = 0.5f, Vec2 offset = {});
    float radius() const { return radius_; }
    void setRadius(float radius);
    Vec2 worldCentre() const;
    float worldRadius() const;

    bool overlapsPoint(Vec2 world) const override;
    bool overlapsCircle(Vec2 centre, float radius) const override;
    Bounds2 worldBounds() const override;

  private:
    float radius_;
};

// A closed outline, convex or not (even-odd rule). Fewer than three points never hit.
class PolygonCollider final : public Collider {
  public:
    explicit PolygonCollider(std::vector<Vec2> points = {}, Vec2 offset = {});
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);

    bool overlapsPoint(Vec2 world) const override;
    bool overlapsCircle(Vec2 centre, float radius) const override;
    Bounds2 worldBounds() const override;
    std::vector<Vec2> worldPoints() const;

  private:
    std::vector<Vec2> points_;
};

// An open chain of segments with a thickness of edgeRadius on each side (0: a bare line, which a
// point hits only when it lies on it).
class EdgeCollider final : public Collider {
  public:
    explicit EdgeCollider(std::vector<Vec2> points = {}, Vec2 offset = {});
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);
    float edgeRadius() const { return edgeRadius_; }
    void setEdgeRadius(float radius);

    bool overlapsPoint(Vec2 world) const override;
    bool overlapsCircle(Vec2 centre, float radius) const override;
    Bounds2 worldBounds() const override;
    std::vector<Vec2> worldPoints() const;

  private:
    float worldEdgeRadius() const;
    std::vector<Vec2> points_;
    float edgeRadius_ = 0;
};

}  // namespace vh
