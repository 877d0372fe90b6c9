/*
 * Turns elapsed time into a frame of the selected sequence, samples the clip's part poses at that
 * frame and submits one quad per visible part to the render queue. Time is kept as frames run in
 * the play direction, and the frame shown is derived from it, so setting a frame or the play mode
 * rewrites that one number. A sequence has to be selected before stepping or drawing has any
 * effect. Sprites are found through two caches, by address of the name string and by part, and
 * replacing a part's sprite has to clear both.
 */
#include "engine/clip_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/affine.h"
#include "engine/backend.h"
#include "engine/render_context.h"
#include "engine/render_queue.h"
#include "engine/sprite_atlas.h"
#include "platform/log.h"

namespace vh {

ClipController::ClipController(std::shared_ptr<const Clip> clip, SpriteAtlas* atlas)
    : clip_(std::move(clip)), atlas_(atlas) {
    // Without a clip the object stays inert: select finds no sequence, so playing, stepping and
    // drawing return early.
    if (!clip_) {
        Log::error("clip controller without a clip");
        return;
    }
    // A sequence moves at most every part once: room for that spares the draw of each sequence
    // shown for the first time a larger list.
    poses_.reserve(clip_->parts().size());
    shown_.assign(clip_->parts().size(), {nullptr, nullptr});
    // Every sprite name of the clip has its cache slot from the start: a part's first sight of a
    // sprite, which may come minutes into a unit's trips, fills a slot rather than adding one.
    for (const ClipPart& part : clip_->parts()) sprites_.emplace(&part.sprite, nullptr);
    for (const ClipSequence& sequence : clip_->sequences()) {
        for (const ClipTrack& track : sequence.tracks) {
            for (const auto& key : track.sprite) sprites_.emplace(&key.value, nullptr);
        }
    }
}

std::string_view ClipController::sequenceName() const {
    return sequence_ ? std::string_view(sequence_->name) : std::string_view();
}

// Backward play mirrors the count: with 10 frames and elapsed_ at 2.7, the frame is 2 forward and
// 7 backward.
int ClipController::currentFrame() const {
    const int n = frameCount();
    if (n == 0) return 0;
    const int along = std::min(static_cast<int>(std::floor(elapsed_)), n - 1);
    return playMode_ == PlayMode::Forward ? along : n - 1 - along;
}

void ClipController::setCurrentFrame(int frame) {
    const int n = frameCount();
    if (n == 0) return;
    frame = std::clamp(frame, 0, n - 1);
    // The fraction already run of the old frame is dropped, so the new one starts its full time.
    elapsed_ = playMode_ == PlayMode::Forward ? frame : n - 1 - frame;
}

void ClipController::setPlayMode(PlayMode mode) {
    if (mode == playMode_) return;
    // Read under the old mode, because the same elapsed_ means another frame after the switch: of
    // 10 frames, frame 3 is 3 forward but 6 backward.
    const int shown = currentFrame();
    playMode_ = mode;
    setCurrentFrame(shown);
}

// A failed lookup also drops the sequence selected before. On success playing_ is left as it was,
// for the caller to settle.
bool ClipController::select(std::string_view name) {
    sequence_ = clip_ ? clip_->find(name) : nullptr;
    elapsed_ = 0;
    if (!sequence_) {
        playing_ = false;
        Log::errorF("clip sequence not found: {0}", std::string(name));
        return false;
    }
    // Needs elapsed_ reset first, since it fetches the art of the current frame.
    prefetchArt();
    return true;
}

void ClipController::prefetchArt() {
    if (!atlas_ || !sequence_) return;
    clip_->sample(*sequence_, currentFrame(), poses_);
    for (const PartPose& pose : poses_) {
        const std::string* name = pose.sprite;
        if (!partSprites_.empty()) {
            if (auto found = partSprites_.find(pose.part); found != partSprites_.end()) name = &found->second;
        }
        // A slot that is still null, as the constructor leaves them, does not count as cached.
        if (auto cached = sprites_.find(name); cached != sprites_.end() && cached->second) continue;
        const ClipPart& part = clip_->parts()[pose.part];
        atlas_->prefetch(*name, part.pixelWidth, part.pixelHeight);
    }
}

void ClipController::play(std::string_view name) {
    if (select(name)) playing_ = true;
}

void ClipController::play() {
    if (sequence_) playing_ = true;
}

void ClipController::setSequence(std::string_view name) {
    if (!select(name)) return;
    playing_ = false;
    // Matters when the mode is backward, where select alone would rest on the last frame.
    setCurrentFrame(0);
}

void ClipController::setAutoPlay(std::string name) {
    autoPlay_ = std::move(name);
    if (created_ && !autoPlay_.empty()) play(autoPlay_);
}

void ClipController::onCreate() {
    created_ = true;
    if (!autoPlay_.empty()) play(autoPlay_);
}

void ClipController::setPartSprite(std::string_view part, std::string sprite) {
    if (!clip_) return;
    const std::vector<ClipPart>& parts = clip_->parts();
    const auto it =
        std::find_if(parts.begin(), parts.end(), [&](const ClipPart& p) { return p.name == part; });
    if (it == parts.end()) {
        Log::errorF("clip has no part {0}", std::string(part));
        return;
    }
    const int index = static_cast<int>(it - parts.begin());
    // The part's name string may be reused in place for another sprite.
    shown_[static_cast<size_t>(index)] = {nullptr, nullptr};
    if (sprite.empty()) {
        if (auto found = partSprites_.find(index); found != partSprites_.end()) {
            // The cache is keyed by this string's address, so its slot goes before the string
            // does; a later string at that address would otherwise find the old sprite.
            sprites_.erase(&found->second);
            partSprites_.erase(found);
        }
        return;
    }
    std::string& name = partSprites_[index];
    // A replaced name keeps its address, so without this the slot would still give the old name's
    // sprite.
    sprites_.erase(&name);
    name = std::move(sprite);
    prefetchArt();
}

// For example, 12 frames at a clip rate of 24 and a rate scale of 0.5 last 1 second.
double ClipController::duration() const {
    if (!sequence_ || !clip_) return 0;
    const double rate = double(clip_->frameRate()) * rateScale_;
    if (rate <= 0) return std::numeric_limits<double>::infinity();
    return sequence_->frameCount / rate;
}

void ClipController::advance(double dt) {
    if (!playing_ || !sequence_ || dt <= 0) return;
    const double n = sequence_->frameCount;
    elapsed_ += double(clip_->frameRate()) * rateScale_ * dt;
    if (elapsed_ < n) return;
    if (loopMode_ == LoopMode::Once) {
        // Calling play() from here shows the last frame for one more frame's time and stops again.
        elapsed_ = n - 1;
        playing_ = false;
    } else {
        // Keeps the overshoot so loops do not lose time: with 10 frames, 10.4 goes on at 0.4, and
        // a long step over several passes still lands in range.
        elapsed_ = std::fmod(elapsed_, n);
    }
}

void ClipController::draw(RenderContext& context) {
    if (!atlas_ || !sequence_ || !context.queue) return;
    const DrawPlacement at = placementOf(*this, *this);
    if (at.alpha <= 0) return;
    clip_->sample(*sequence_, currentFrame(), poses_);
    const Affine2 world = gameObject().worldMatrix();
    for (const PartPose& pose : poses_) {
        const float alpha = pose.alpha * at.alpha;
        if (alpha <= 0) continue;
        const ClipPart& part = clip_->parts()[pose.part];
        const std::string* name = pose.sprite;
        if (!partSprites_.empty()) {
            if (auto found = partSprites_.find(pose.part); found != partSprites_.end()) name = &found->second;
        }
        auto& shown = shown_[pose.part];
        // Compares addresses, not text, which is why setPartSprite resets the entry when it reuses
        // a string.
        if (shown.first != name || !shown.second) {
            // A reference to the slot, so that the load below fills the cache itself.
            const Sprite*& cached = sprites_[name];
            if (!cached) cached = &atlas_->load(*name, part.pixelWidth, part.pixelHeight);
            shown = {name, cached};
        }
        const Sprite* sprite = shown.second;
        if (!sprite->page) continue;
        Color tint;
        // Capped at 1 first so the result fits 8 bits; 0.5 gives 128.
        tint.a = static_cast<uint8_t>(std::lround(std::min(alpha, 1.0f) * 255.0f));
        const Vec2 half = part.size * 0.5f;
        const SortKey key = context.queue->keyFor(*this, at.layer, at.order);
        context.queue->submit(*this, *sprite->page, sprite->rect,
                              world * Affine2::trs(pose.position, pose.rotation, pose.scale), Vec2{} - half,
                              half, tint, key, at.clip);
    }
}

// A host's answer replaces the drawable's own settings entirely; they count only when there is no
// host, then with full alpha and no clip.
DrawPlacement placementOf(const Drawable& drawable, const SortingSettings& own) {
    const auto* host = drawable.gameObject().getComponentInParent<PlacementHost>();
    if (!host) return {own.layerIndex(), own.sortingOrder(), 1.0f, std::nullopt};
    return host->placementFor(drawable.gameObject());
}

}  // namespace vh
