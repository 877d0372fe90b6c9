#pragma once
// The view of one building: its clip, the decorations of the neighbour bonus (a connector towards
// the neighbour on the left and the one below, a star badge with a glow) and the hooks the views
// of each building kind fill in. The proxy on the building's object makes it from the kind's
// template and forwards the model's changes to it.
#include <string>

#include "engine/animator.h"
#include "engine/clip_controller.h"
#include "engine/routine.h"
#include "engine/sprite_renderer.h"
#include "model/game_entity.h"
#include "presentation/base_view.h"
#include "presentation/pools.h"

namespace vh {
class GBuilding;
}

namespace vh::presentation {

// Whether the level the map's objects show still runs. A full reload frees the level's contexts
// before the scene's objects go: a view leaving then must not touch the entities it listened to.
bool levelRunning();

// The star badge over a building with neighbours: how many stars, and the glow behind it.
class NeibStarLevel : public Component {
  public:
    Handle<SpriteRenderer> StarsSpriteRenderer;
    Handle<SpriteRenderer> GlowSpriteRenderer;
};

// The pooled effect shown where a building's neighbour count changed.
class NeibLevelChanged : public Component {
  public:
    ClipController* Controller = nullptr;
    // Plays "fx_level_up" for a gain, else "fx_level_down", from its start.
    void setUp(bool up);
};

// Lets an animator on a map object skip its updates while the map camera does not show the
// object.
void cullOffMapView(Animator& animator);

class BuildingView : public BaseView {
  public:
    // Connectors towards a neighbour on the left and below; a template may leave them out.
    Handle<SpriteRenderer> NeibLeftSprite;
    Handle<SpriteRenderer> NeibDownSprite;
    // The star badge, made on first use.
    Handle<presentation::NeibStarLevel> NeibStarLevel;
    // The first clip controller on the view or below it, found at init.
    Handle<ClipController> mainClip;
    // Where the neighbour level effects come from; the proxy hands its own on before init.
    PoolMono<NeibLevelChanged>* poolNeibLevel = nullptr;

    void init(const GBuilding& data, GameEntity& entity);
    // Shows the entity's neighbour count when it changed; with anim the change is also played.
    void updateNeibLevel(bool anim);
    // Waits 10 to 100 s for a building of an earlier session; a new building instead loses its
    // new flag and goes on at once.
    Routine coroInitialWait();
    void upgraded(int level);
    void destroy();
    void postResume();

    GameEntity* entity() const { return _entity.get(); }
    const GBuilding* data() const { return _data; }
    int neibLevel() const { return _neibLevel; }
    int visualLevel() const { return _visualLevel; }
    void setVisualLevel(int level) { _visualLevel = level; }

    // The sequence of the kind's clip that shows a building at a visual level: the miner's by its
    // stage, research by tier and stage, batteries by tier and the 300 threshold, converters by
    // tier. Empty for kinds whose template shows a fixed look.
    static std::string lookSequence(const GBuilding& data, int visualLevel);

    // Hooks of the views of each kind, called after the base's own steps.
    virtual void xinit() {}
    virtual void xchangeNeibLevel() {}
    // The base plays lookSequence on the main clip, looping; views of a kind that play something
    // else override it.
    virtual void xupgraded();
    virtual void xdestroy() {}
    virtual void xpostResume() {}

  protected:
    GameEntityRef _entity;
    const GBuilding* _data = nullptr;
    int _neibLevel = -1;
    // The sides whose connectors were last shown.
    bool _neibLeft = false;
    bool _neibDown = false;
    int _visualLevel = 0;

  private:
    // The miner's tier, which no sequence name carries: its accent part.
    void showTier();
    void placeNeibLevelEffect(bool up);
};

}  // namespace vh::presentation
