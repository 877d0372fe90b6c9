/*
 * Maps a weed's level to the clip sequence to play.
 */
#include "presentation/weed_view.h"

#include "presentation/clip_ext.h"

namespace vh::presentation {

void WeedView::setLevel(int newLevel) {
    // Stored even without a clip, since playDestroy() picks its sequence from it.
    level = newLevel;
    if (Swf) ClipExt::PlayAdv(*Swf, idleSequence(level), true, true);
}

void WeedView::playDestroy() {
    if (Swf) ClipExt::PlayAdv(*Swf, removeSequence(level), false, true);
}

}  // namespace vh::presentation
