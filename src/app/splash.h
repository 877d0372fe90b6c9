#pragma once
// The splash scene: the intro clip on the first start, the design-data request, a second's
// pause, the consent step, then a fade into the main scene.
//
// The clip is a still image (our art) shown for a fixed time; it can be skipped by a key or a
// touch once 2.5 s have passed. On the null and offscreen back-ends it ends at once.
#include <functional>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "ui/text.h"

namespace vh {

// The intro clip's player: shows its object while it plays and calls loopPointReached when the
// clip has run its length.
class StillClipPlayer : public Component {
  public:
    static constexpr double kLengthSeconds = 4.0;

    // Seconds the clip runs (unscaled time); 0 ends it in the first frame it plays.
    double length = kLengthSeconds;
    bool isLooping = false;
    // The clip's end event.
    std::function<void()> loopPointReached;

    void SetDirectAudioMute(int track, bool mute);
    void EnableAudioTrack(int track, bool enabled);
    // Audio of track 0 (the clip has no other).
    bool audioEnabled() const { return audioEnabled_; }

    void Prepare() { prepared_ = true; }
    void Play();
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    double playedSeconds() const { return played_; }

  protected:
    void onUpdate(float dt) override;

  private:
    bool prepared_ = false;
    bool playing_ = false;
    bool audioEnabled_ = false;
    double played_ = 0;
};

class Splash : public Component {
  public:
    static constexpr const char* VIDEO_WATCHED3 = "VIDEO_WATCHED3";
    static constexpr const char* kMainScene = "Main";
    // coroPlayerWait: the first wait, then how long after it a key or touch may skip the clip.
    static constexpr double kPlayerFirstWait = 1.5;
    static constexpr double kSkipAfter = 1.0;
    static constexpr double kBeforeConsent = 1.0;
    // Every wait of the sequence lasts one frame (measurements of the start without them).
    static inline bool quickStart = false;

    // skipInput answers whether a key went down this frame or a touch is present.
    explicit Splash(Engine& engine, std::function<bool()> skipInput = nullptr)
        : engine_(&engine), skipInput_(std::move(skipInput)) {}

    Handle<UiText> TextVersion;
    // The consent window of the scene (filled by the consent step when it makes one).
    ObjectHandle GdprWindow;
    Handle<StillClipPlayer> VideoPlayer;
    bool playbackAlreadyCompleted = false;

    static Splash* instance() { return instance_.get(); }

    Routine coroLoad();
    Routine coroPlayerWait();
    // The consent step; finishes at once until the consent window's service fills its hook.
    Routine coroGdprShow();
    void onPlaybackCompleted();

    Engine& engine() const { return *engine_; }

  protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

  private:
    static inline Handle<Splash> instance_;
    Engine* engine_;
    std::function<bool()> skipInput_;
};

// The scene "splash": its canvas, backdrop, logo, version text, the clip player and the
// controller. Without clipSeconds the clip runs its length in a window and ends at once elsewhere.
void buildSplashScene(Engine& engine, std::function<bool()> skipInput,
                      std::optional<double> clipSeconds = std::nullopt);

}  // namespace vh
