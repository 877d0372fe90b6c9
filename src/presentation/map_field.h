#pragma once
// The ground under built cells. Every corner point touched by a built cell is a node; its four
// flags say which of the cells around it are built, and its tiles (named by the flags) draw the
// ground's rim around that corner, with a "center" fill under each built cell. Changed nodes wait
// in a dirty list and are redrawn one per 0.05 s in the background, or all at once by fillAll;
// old tiles fade out while the new ones fade in.
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/entity_ref.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "model/contexts.h"
#include "presentation/pools.h"
#include "values/point.h"

namespace vh::presentation {

struct MapFieldCell {
    std::vector<SpriteRenderer*> sprites;  // drawn now
    bool a = false;                        // cell (X - 1, Y) built
    bool b = false;                        // cell (X, Y)
    bool c = false;                        // cell (X - 1, Y - 1)
    bool d = false;                        // cell (X, Y - 1)
    bool dirty = false;
};

class MapField : public Component, public IAnyCurrentSkinListener {
  public:
    static constexpr double kRedrawInterval = 0.05;
    static constexpr double kFadeOutSeconds = 0.35;
    static constexpr double kFadeInSeconds = 0.25;
    static constexpr int kCenterOrder = -1000;
    static constexpr int kMaxEdgeOrder = 1000;

    MapField();
    ~MapField() override;

    std::unordered_map<Point, MapFieldCell> map;
    detail::Ring<Point> dirtyList;  // oldest first, each node once
    std::unique_ptr<PoolMono<SpriteRenderer>> pool;
    std::string atlas;  // sprite name prefix of the current skin, "Sprites/skins/<skin>/"
    int sortingOrder = 0;

    // Listens to skin changes on the Economic context's CurrentSkin entity until destroyed.
    void init();
    // The same on a level's own contexts, which the caller keeps until deinit() (or the field's
    // end) has taken the listener off again.
    void init(Contexts& contexts);
    void deinit();
    void putBuilding(Point pos, bool built);
    // Redraws until no node is dirty.
    void fillAll();
    // Marks the cells of every building of that game context.
    void build(GameContext& game);
    void OnAnyCurrentSkin(EconomicEntity& entity, const std::string& value) override;

    // Redraws the oldest dirty node.
    void redrawNext();

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    Routine coroBackground();
    void markDirty(Point p);
    void addTile(MapFieldCell& node, int tile, Vec3 at);
    void loadSkinSprites();
    void unregister();

    std::array<const Sprite*, 16> tiles_{};  // by tile index, for the current skin
    Contexts* contexts_ = nullptr;
    bool ownContexts_ = false;  // given by the caller, not the shared instance
    ecs::EntityRef<EconomicEntity> skinEntity_;
};

// The tile names a node of those flags draws, "center" first when b is set; for tests and art.
std::vector<std::string> tilesOfNode(bool a, bool b, bool c, bool d);

}  // namespace vh::presentation
