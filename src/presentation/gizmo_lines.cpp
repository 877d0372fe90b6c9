/*
 * Keeps a list of coloured segments and, at each draw, submits them to the render queue as thin
 * quads. Segments stay from frame to frame until clear() empties the list.
 */
#include "presentation/gizmo_lines.h"

#include <cmath>

#include "engine/affine.h"
#include "engine/render_context.h"
#include "engine/render_queue.h"
#include "ui/image.h"

namespace vh::presentation {

GizmoLines::GizmoLines(float width) : width_(width) {
    setSortingLayer("markers");
}

void GizmoLines::addLine(Vec2 a, Vec2 b, Color color) {
    segments_.push_back({a, b, color});
}

void GizmoLines::addPolyline(const std::vector<Vec2>& points, Color color) {
    for (size_t i = 1; i < points.size(); ++i) addLine(points[i - 1], points[i], color);
}

void GizmoLines::draw(RenderContext& context) {
    // The negated test also rejects a NaN width, which `width_ <= 0` would let through.
    if (!context.queue || segments_.empty() || !(width_ > 0)) return;
    const Affine2 world = gameObject().worldMatrix();
    const SortKey key = context.queue->keyFor(*this, layerIndex(), sortingOrder());
    const AtlasPage& page = ui_draw::whitePage();
    const PixelRect source = ui_draw::whiteSource();
    for (const Segment& s : segments_) {
        const Vec2 d = s.b - s.a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Two equal neighbouring points in a polyline give no direction, and dividing by their
        // zero length would fail.
        if (!(length > 0)) continue;
        // Local x runs along the segment (0 to its length), local y across it.
        const Vec2 along{d.x / length, d.y / length};
        // For a segment from (1, 1) to (1, 3), along is (0, 1) and local (2, 0) lands on (1, 3).
        const Affine2 segment{along.x, along.y, -along.y, along.x, s.a.x, s.a.y};
        context.queue->submit(*this, page, source, world * segment, {0, -width_ * 0.5f},
                              {length, width_ * 0.5f}, s.color, key);
    }
}

}  // namespace vh::presentation
