#include "engine/atlas_release.h"

#include "engine/engine.h"
#include "engine/render_context.h"
#include "engine/render_queue.h"

namespace vh {

std::unordered_set<const AtlasPage*> pagesDrawn(Engine& engine) {
    // A walk of its own, into a queue that is never flushed: the frame's queue and the backend
    // are left as they are.
    RenderQueue walk;
    RenderContext context{engine.backend(), engine.mapCamera().view(), &walk};
    engine.scene().draw(context);
    std::unordered_set<const AtlasPage*> pages;
    for (const RenderItem& item : walk.submitted()) pages.insert(item.page);
    return pages;
}

SpriteAtlas::Release releaseUndrawnArt(Engine& engine) {
    return engine.sprites().releaseExcept(pagesDrawn(engine));
}

}  // namespace vh
