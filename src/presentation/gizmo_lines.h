#pragma once
// Thin coloured line segments in the world, for developer scenes (curves, unit paths). Points are
// in its object's local space; each segment is drawn as a quad `width` world units wide, in the
// "markers" layer unless set otherwise.
#include <vector>

#include "engine/backend.h"
#include "engine/game_object.h"
#include "engine/sorting.h"
#include "values/vec.h"

namespace vh::presentation {

class GizmoLines : public Drawable, public SortingSettings {
  public:
    explicit GizmoLines(float width = 0.05f);

    struct Segment {
        Vec2 a, b;
        Color color;
    };

    void addLine(Vec2 a, Vec2 b, Color color);
    // Segments between consecutive points.
    void addPolyline(const std::vector<Vec2>& points, Color color);
    void clear() { segments_.clear(); }
    const std::vector<Segment>& segments() const { return segments_; }
    float width() const { return width_; }
    void setWidth(float width) { width_ = width; }

    void draw(RenderContext& context) override;

  private:
    std::vector<Segment> segments_;
    float width_;
};

}  // namespace vh::presentation
