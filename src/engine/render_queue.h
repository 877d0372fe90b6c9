#pragma once
// The sorted, culled, batched pass. Sprites and labels hand in textured quads during the scene
// walk; at the end of the walk the queue sorts them into draw order, drops those outside their
// camera, and sends every run of quads that share a texture to the backend as one geometry
// submission. Reordering to save texture switches would break the draw order, so it only
// batches what is already adjacent: keep art on few atlas pages. A quad may carry a clipping
// rectangle (interface masks); a change of rectangle starts a new batch as a page change does.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/sorting.h"

namespace vh {

class AtlasPage;
class Drawable;

struct RenderStats {
    uint64_t submitted = 0;
    uint64_t culled = 0;
    uint64_t drawn = 0;  // quads sent to the backend
    uint64_t batches = 0;
    uint64_t textureSwitches = 0;  // batches whose texture differs from the batch before
};

struct RenderItem {
    const AtlasPage* page = nullptr;
    PixelRect source;
    // World corners: top-left, top-right, bottom-right, bottom-left of the image.
    std::array<Vec2, 4> corners;
    Color color;
    SortKey key;
    const Drawable* owner = nullptr;
    // Target pixels; none draws unclipped.
    std::optional<ClipRect> clip;
};

// A quad as it was sent to the backend (kept for tests when the queue records).
struct DrawnQuad {
    const Drawable* owner = nullptr;
    std::array<QuadVertex, 4> corners;  // target pixels and page fractions, as sent
    std::optional<ClipRect> clip;
};

class RenderQueue {
  public:
    // The cameras the pass will be flushed with: from now until the flush, a quad that lies wholly
    // outside its camera's view is counted as culled as it comes instead of being kept, sorted
    // and dropped at the flush. Without this call every quad is kept until the flush (a walk
    // that wants to know every page the scene draws with).
    void beginPass(const Camera& worldCamera, const Camera& uiCamera);
    // Sort key of a drawable on the given layer and order, with its sort group applied.
    SortKey keyFor(const Drawable& drawable, int layer, int order);
    // A quad of the image at source, spanning local (min..max) of the matrix; y up, so the
    // image's top row lands on max.y.
    void submit(const Drawable& owner, const AtlasPage& page, const PixelRect& source, const Affine2& world,
                Vec2 localMin, Vec2 localMax, Color color, const SortKey& key,
                const std::optional<ClipRect>& clip = std::nullopt);

    // Draws what was submitted, in order, and empties the queue.
    RenderStats flush(Backend& backend, const Camera& worldCamera, const Camera& uiCamera);
    // What was submitted since the last flush and kept, in the order it came.
    const std::vector<RenderItem>& submitted() const { return items_; }

    // After a flush: the owners of the quads drawn, in draw order (for tests of the order).
    const std::vector<const Drawable*>& lastOrder() const { return lastOrder_; }
    // After a flush with recordOrder set: every quad drawn, in draw order.
    const std::vector<DrawnQuad>& lastQuads() const { return lastQuads_; }
    bool recordOrder = false;

  private:
    static uint64_t firstPass();
    // Puts the indices of items_ into sorted_ in draw order.
    void sortItems();
    std::vector<RenderItem> items_;
    // The cameras' views of this pass, world then interface, once beginPass was called.
    std::optional<std::array<WorldRect, 2>> visible_;
    uint64_t culledEarly_ = 0;
    std::vector<uint32_t> sorted_;  // kept between passes: the next pass sorts from it
    std::vector<QuadVertex> vertices_;
    std::vector<const Drawable*> lastOrder_;
    std::vector<DrawnQuad> lastQuads_;
    // The object of the last keyFor in this pass and its sort group.
    const GameObject* lastObject_ = nullptr;
    const SortGroup* lastGroup_ = nullptr;
    uint64_t pass_ = firstPass();  // this pass's number, unique across queues
    uint64_t sequence_ = 0;
};

}  // namespace vh
