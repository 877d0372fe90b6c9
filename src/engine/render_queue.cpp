#include "engine/render_queue.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <typeinfo>

#include "engine/sprite_atlas.h"

namespace vh {

namespace {

// Pass numbers over every queue of the process, so a group drawn by one queue is never taken as
// stamped by another's pass. Main thread only.
uint64_t nextPass() {
    static uint64_t passes = 0;
    return ++passes;
}

const SortGroup* sortGroupOf(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (!o->mayHave(SortGroup::kKind)) continue;
        for (const auto& c : o->components()) {
            // SortGroup is final: comparing the exact type spares a cast through every
            // component of every drawable and its parents, each frame.
            const Component* component = c.get();
            if (typeid(*component) != typeid(SortGroup)) continue;
            if (auto* g = static_cast<const SortGroup*>(component); g->enabled()) return g;
        }
    }
    return nullptr;
}

float depthIn(int layer, const GameObject& object) {
    if (layer != sorting::kObjects) return 0.0f;
    const float y = object.position().y;
    // A NaN would break the sort's ordering (and std::sort with it); such a sprite is culled anyway.
    return std::isnan(y) ? 0.0f : -y;
}

WorldRect boundsOf(const std::array<Vec2, 4>& c) {
    WorldRect r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) {
        r.minX = std::min(r.minX, p.x);
        r.minY = std::min(r.minY, p.y);
        r.maxX = std::max(r.maxX, p.x);
        r.maxY = std::max(r.maxY, p.y);
    }
    return r;
}

// False when the quad's bounds lie wholly outside its clipping rectangle (an empty one included).
bool overlapsClip(const Affine2& view, const WorldRect& bounds, const ClipRect& clip) {
    if (clip.empty()) return false;
    const Vec2 a = view.apply({bounds.minX, bounds.minY}), b = view.apply({bounds.maxX, bounds.maxY});
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    return x1 > static_cast<float>(clip.x) && x0 < static_cast<float>(clip.x + clip.w) &&
           y1 > static_cast<float>(clip.y) && y0 < static_cast<float>(clip.y + clip.h);
}

}  // namespace

uint64_t RenderQueue::firstPass() {
    return nextPass();
}

SortKey RenderQueue::keyFor(const Drawable& drawable, int layer, int order) {
    const GameObject& object = drawable.gameObject();
    const uint64_t seq = sequence_++;
    // A clip asks once for each of its parts: its object's group is looked up once.
    if (&object != lastObject_) {
        lastObject_ = &object;
        lastGroup_ = sortGroupOf(object);
    }
    const SortGroup* group = lastGroup_;
    if (!group) return {layer, order, depthIn(layer, object), seq, 0, 0, 0, seq};
    const GameObject& root = group->gameObject();
    // A group's parts draw together where its first part comes in the pass.
    if (group->drawPass_ != pass_) {
        group->drawPass_ = pass_;
        group->drawUnit_ = seq;
    }
    const uint64_t unit = group->drawUnit_;
    return {group->layerIndex(),
            group->sortingOrder(),
            depthIn(group->layerIndex(), root),
            unit,
            layer,
            order,
            depthIn(layer, object),
            seq};
}

void RenderQueue::beginPass(const Camera& worldCamera, const Camera& uiCamera) {
    visible_ = std::array<WorldRect, 2>{worldCamera.visibleRect(), uiCamera.visibleRect()};
}

void RenderQueue::submit(const Drawable& owner, const AtlasPage& page, const PixelRect& source,
                         const Affine2& world, Vec2 localMin, Vec2 localMax, Color color, const SortKey& key,
                         const std::optional<ClipRect>& clip) {
    const std::array<Vec2, 4> corners = {
        world.apply({localMin.x, localMax.y}), world.apply({localMax.x, localMax.y}),
        world.apply({localMax.x, localMin.y}), world.apply({localMin.x, localMin.y})};
    // The same test as the flush's: what it would drop is dropped here, and the order of the rest
    // is what it would have been.
    if (visible_ && !(*visible_)[isUiLayer(key.layer) ? 1 : 0].overlaps(boundsOf(corners))) {
        ++culledEarly_;
        return;
    }
    RenderItem item;
    item.page = &page;
    item.source = source;
    item.corners = corners;
    item.color = color;
    item.key = key;
    item.owner = &owner;
    item.clip = clip;
    items_.push_back(item);
}

void RenderQueue::sortItems() {
    // Equal keys (the quads of one sliced image, of one line drawing) keep the order they came in.
    const auto before = [this](uint32_t a, uint32_t b) {
        const SortKey& ka = items_[a].key;
        const SortKey& kb = items_[b].key;
        if (ka < kb) return true;
        if (kb < ka) return false;
        return a < b;
    };
    // Mostly the same scene is drawn as in the last pass, in the same order, so the last pass's
    // order is nearly this one's, and an insertion sort from it costs little more than a look
    // along it. Quads that came or went (a particle, say) leave or join at the end; when much
    // has changed, a full sort takes over.
    const auto n = static_cast<uint32_t>(items_.size());
    if (sorted_.size() > n) {
        std::erase_if(sorted_, [n](uint32_t i) { return i >= n; });
    } else {
        for (auto i = static_cast<uint32_t>(sorted_.size()); i < n; ++i) sorted_.push_back(i);
    }
    size_t budget = 2 * size_t{n} + 64;
    for (size_t i = 1; i < n; ++i) {
        const uint32_t v = sorted_[i];
        size_t j = i;
        while (j > 0 && before(v, sorted_[j - 1])) {
            sorted_[j] = sorted_[j - 1];
            --j;
            if (--budget == 0) {
                sorted_[j] = v;
                std::sort(sorted_.begin(), sorted_.end(), before);
                return;
            }
        }
        sorted_[j] = v;
    }
}

RenderStats RenderQueue::flush(Backend& backend, const Camera& worldCamera, const Camera& uiCamera) {
    RenderStats stats;
    stats.submitted = items_.size() + culledEarly_;
    stats.culled = culledEarly_;
    const uint64_t switchesBefore = backend.textureSwitches();
    sortItems();

    const Affine2 views[2] = {worldCamera.view(), uiCamera.view()};
    const WorldRect visible[2] = {worldCamera.visibleRect(), uiCamera.visibleRect()};
    lastOrder_.clear();
    lastQuads_.clear();
    vertices_.clear();
    const AtlasPage* batchPage = nullptr;
    std::optional<ClipRect> batchClip;
    auto send = [&] {
        if (batchPage && !vertices_.empty()) {
            backend.drawQuads(*batchPage, vertices_.data(), vertices_.size() / 4);
            ++stats.batches;
        }
        vertices_.clear();
    };
    for (uint32_t index : sorted_) {
        const RenderItem& item = items_[index];
        const int cam = isUiLayer(item.key.layer) ? 1 : 0;
        const WorldRect bounds = boundsOf(item.corners);
        if (!visible[cam].overlaps(bounds) || (item.clip && !overlapsClip(views[cam], bounds, *item.clip))) {
            ++stats.culled;
            continue;
        }
        if (item.page != batchPage || item.clip != batchClip) {
            send();
            batchPage = item.page;
            if (item.clip != batchClip) backend.setClip(item.clip);
            batchClip = item.clip;
        }
        const float pw = static_cast<float>(item.page->width());
        const float ph = static_cast<float>(item.page->height());
        const float u0 = item.source.x / pw, v0 = item.source.y / ph;
        const float u1 = (item.source.x + item.source.w) / pw, v1 = (item.source.y + item.source.h) / ph;
        const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int k = 0; k < 4; ++k)
            vertices_.push_back({views[cam].apply(item.corners[k]), item.color, uv[k]});
        ++stats.drawn;
        if (recordOrder) {
            lastOrder_.push_back(item.owner);
            DrawnQuad q{item.owner, {}, item.clip};
            std::copy(vertices_.end() - 4, vertices_.end(), q.corners.begin());
            lastQuads_.push_back(q);
        }
    }
    send();
    // What draws after the queue (render hooks) is not cut by the last mask.
    backend.setClip(std::nullopt);
    stats.textureSwitches = backend.textureSwitches() - switchesBefore;
    items_.clear();
    visible_.reset();
    culledEarly_ = 0;
    lastObject_ = nullptr;
    pass_ = nextPass();
    sequence_ = 0;
    return stats;
}

}  // namespace vh
