#include "engine/clip_controller.h"

#include <cmath>
#include <limits>

#include "engine/affine.h"
#include "engine/backend.h"
#include "engine/render_context.h"
#include "engine/sprite_atlas.h"
#include "platform/log.h"

namespace vh {

ClipController::ClipController(std::shared_ptr<const Clip> clip, SpriteAtlas* atlas)
    : clip_(std::move(clip)), atlas_(atlas) {
    if (!clip_) Log::error("clip controller without a clip");
}

std::string_view ClipController::sequenceName() const {
    return sequence_ ? std::string_view(sequence_->name) : std::string_view();
}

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
    elapsed_ = playMode_ == PlayMode::Forward ? frame : n - 1 - frame;
}

void ClipController::setPlayMode(PlayMode mode) {
    if (mode == playMode_) return;
    const int shown = currentFrame();
    playMode_ = mode;
    setCurrentFrame(shown);
}

bool ClipController::select(std::string_view name) {
    sequence_ = clip_ ? clip_->find(name) : nullptr;
    elapsed_ = 0;
    if (!sequence_) {
        playing_ = false;
        Log::errorF("clip sequence not found: {0}", std::string(name));
        return false;
    }
    return true;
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
        elapsed_ = n - 1;
        playing_ = false;
    } else {
        elapsed_ = std::fmod(elapsed_, n);
    }
}

void ClipController::draw(RenderContext& context) {
    if (!atlas_ || !sequence_) return;
    clip_->sample(*sequence_, currentFrame(), poses_);
    const Affine2 world = gameObject().worldMatrix();
    const float ppu = std::sqrt(std::abs(context.view.determinant()));
    for (const PartPose& pose : poses_) {
        if (pose.alpha <= 0) continue;
        const ClipPart& part = clip_->parts()[pose.part];
        const Sprite*& sprite = sprites_[pose.sprite];
        if (!sprite) sprite = &atlas_->load(*pose.sprite, part.pixelWidth, part.pixelHeight);
        Vec2 t, scale;
        float degrees;
        (world * Affine2::trs(pose.position, pose.rotation, pose.scale)).decompose(t, degrees, scale);
        SpriteDraw d;
        d.sprite = sprite;
        d.centre = context.toScreen(t);
        d.size = {part.size.x * scale.x * ppu, part.size.y * scale.y * ppu};
        d.degreesClockwise = -degrees;  // the view turns y down, which turns the sense of rotation
        d.tint.a = static_cast<uint8_t>(pose.alpha * 255.0f + 0.5f);
        context.backend.drawSprite(d);
    }
}

}  // namespace vh
