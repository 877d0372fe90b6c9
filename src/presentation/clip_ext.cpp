/*
 * Adds timing to the clip player using the tweens of the current view services; without services
 * the tween calls return an empty handle. Neither touches a freed controller: the delayed call is
 * tied to its object, and the frame tween checks a handle.
 */
#include "presentation/clip_ext.h"

#include <stdexcept>

#include "presentation/view_services.h"

namespace vh::presentation {

std::shared_ptr<const Clip> ClipSource::get() {
    // A failed load is not remembered, so the next call tries again.
    if (!clip_) clip_ = Clip::load(name_);
    if (!clip_) throw std::runtime_error("no clip " + name_);
    return clip_;
}

void ClipExt::PlayAdv(ClipController& controller, std::string_view seq, bool loop, bool forward) {
    controller.setPlayMode(forward ? PlayMode::Forward : PlayMode::Backward);
    controller.setLoopMode(loop ? LoopMode::Loop : LoopMode::Once);
    controller.play(seq);
}

Routine ClipExt::coroWaitWhileIsPlaying(Handle<ClipController> controller) {
    while (controller && controller->isPlaying()) co_await nextFrame();
}

float ClipExt::getDuration(const ClipController& controller) {
    return static_cast<float>(controller.duration());
}

TweenHandle ClipExt::whenDoneByDuration(ClipController& controller, std::function<void()> callback) {
    // Looping ends even when there are no services, but then the callback is dropped.
    controller.setLoopMode(LoopMode::Once);
    ViewServices* services = ViewServices::current();
    if (!services) return {};
    return services->tweens().delayedCall(getDuration(controller), std::move(callback),
                                          &controller.gameObject());
}

TweenHandle ClipExt::DoPlayFrames(ClipController& controller, int endFrame, float dur) {
    ViewServices* services = ViewServices::current();
    if (!services) return {};
    Handle<ClipController> h(&controller);
    // The start frame is read once, here. The cast drops the fraction, so a value of 4.9 shows
    // frame 4.
    return services->tweens().floatTo(&controller, static_cast<float>(controller.currentFrame()),
                                      static_cast<float>(endFrame), dur, [h](float frame) {
                                          if (h) h->setCurrentFrame(static_cast<int>(frame));
                                      });
}

}  // namespace vh::presentation
