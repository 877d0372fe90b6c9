#pragma once
// Plays a clip on a scene object. The controller holds the current sequence, the frame shown, the
// play mode (forward or backward), the loop mode (once or loop), a rate scale and the playing
// flag; while playing it advances frame rate x rate scale frames per scaled second. In once mode
// it stops on the last frame of its direction after that frame's full time, so a sequence plays
// for frameCount / (frameRate x rateScale) seconds. Units that pick their own frames leave it
// stopped and set the frame each time.
//
// It draws its parts (sprites from the atlas it was given, under its object's placement) through
// the sorted pass, back to front in its sorting layer and order; without an atlas it only keeps
// time. On an interface node (under a canvas) it takes the canvas's layer and order instead, and
// the canvas groups' alpha, so a clip in a window shows in that window's layer and fades with it;
// its parts' sizes are then canvas units, like everything placed under the canvas.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend.h"
#include "engine/clip.h"
#include "engine/game_object.h"
#include "engine/sorting.h"

namespace vh {

class SpriteAtlas;
struct Sprite;

// Where an effect drawable (a clip, a particle emitter) goes in the draw order: its own sorting
// layer and order in the world; below a placement host (on an interface node, under a canvas),
// what the nearest host says: there the canvas's layer and order, the alpha of the canvas groups
// above it and the clip of the masks above it (a scroll viewport).
struct DrawPlacement {
    int layer = 0;
    int order = 0;
    float alpha = 1;
    std::optional<ClipRect> clip;
};
DrawPlacement placementOf(const Drawable& drawable, const SortingSettings& own);

// A component that places the effect drawables below it. The interface toolkit's canvas is one;
// through it the engine draws clips in windows without knowing anything of the interface.
class PlacementHost : public component_kind::Carries<component_kind::kPlacementHost> {
  public:
    virtual ~PlacementHost() = default;
    virtual DrawPlacement placementFor(const GameObject& object) const = 0;
};

enum class PlayMode { Forward, Backward };
enum class LoopMode { Once, Loop };

class ClipController : public Drawable, public SortingSettings {
  public:
    explicit ClipController(std::shared_ptr<const Clip> clip, SpriteAtlas* atlas = nullptr);

    const Clip* clip() const { return clip_.get(); }
    // None before a sequence was set and after an unknown name.
    const ClipSequence* sequence() const { return sequence_; }
    std::string_view sequenceName() const;
    int frameCount() const { return sequence_ ? sequence_->frameCount : 0; }
    int currentFrame() const;
    // Shown at once; clamped into the sequence.
    void setCurrentFrame(int frame);

    PlayMode playMode() const { return playMode_; }
    // The frame shown stays; the next ones run the new way.
    void setPlayMode(PlayMode mode);
    LoopMode loopMode() const { return loopMode_; }
    void setLoopMode(LoopMode mode) { loopMode_ = mode; }
    float rateScale() const { return rateScale_; }
    // Negative scales count as 0.
    void setRateScale(float scale) { rateScale_ = scale > 0 ? scale : 0; }
    bool isPlaying() const { return playing_; }

    // Plays the named sequence from its first frame (its last when playing backward). An unknown
    // name logs an error and leaves no sequence: nothing plays, the duration is 0.
    void play(std::string_view name);
    // Plays the current sequence on from the current frame.
    void play();
    void stop() { playing_ = false; }
    // Sets the sequence without playing: it rests on its first frame.
    void setSequence(std::string_view name);
    // Plays that sequence as soon as the controller is created (at once when it already is).
    void setAutoPlay(std::string name);

    // Draws the named part with another sprite in every sequence, whatever the sequence keys (an
    // empty name ends that); a part of that name that the clip lacks is an error line.
    void setPartSprite(std::string_view part, std::string sprite);

    // Seconds one pass of the current sequence lasts at the current rate scale; 0 without a
    // sequence, infinite at rate scale 0.
    double duration() const;

    // What each frame does while the object is active: advance by dt scaled seconds.
    void advance(double dt);

    void draw(RenderContext& context) override;

  protected:
    void onCreate() override;
    void onUpdate(float dt) override { advance(dt); }

  private:
    bool select(std::string_view name);
    // Has the atlas rasterise, ahead of the first draw, what the current frame shows.
    void prefetchArt();

    std::shared_ptr<const Clip> clip_;
    SpriteAtlas* atlas_;
    const ClipSequence* sequence_ = nullptr;
    double elapsed_ = 0;  // frames run in the play direction since the first frame of that direction
    PlayMode playMode_ = PlayMode::Forward;
    LoopMode loopMode_ = LoopMode::Loop;
    float rateScale_ = 1;
    bool playing_ = false;
    bool created_ = false;
    std::string autoPlay_;
    std::vector<PartPose> poses_;
    std::unordered_map<const std::string*, const Sprite*> sprites_;
    // By part: the sprite name it showed last and that name's sprite, so that a draw looks a
    // part's sprite up only when its name changes.
    std::vector<std::pair<const std::string*, const Sprite*>> shown_;
    // Sprite names in place of the clip's, by part; nodes keep their strings where they are, so
    // the sprite cache may key on them.
    std::unordered_map<int, std::string> partSprites_;
};

}  // namespace vh
