#pragma once
// A busy scene that exercises the engine as the game will: a few hundred sprites in clusters
// under rotating rings, components turning the clusters, routines moving the rings, sprites put
// into a pool and taken out again, others destroyed and rebuilt from templates. Used by the
// engine's image test and its frame-time benchmark; it is deterministic for a given frame time.
#include <vector>

#include "engine/game_object.h"

namespace vh {

class Engine;

class DemoScene {
  public:
    DemoScene(Engine& engine, int spriteCount);
    ~DemoScene();
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    GameObject* root() const { return root_.get(); }
    int pooled() const { return static_cast<int>(pool_.size()); }
    int recycled() const { return recycled_; }
    int rebuilt() const { return rebuilt_; }

  private:
    static Routine recycle(DemoScene* self);
    void recycleStep(int tick);

    Engine& engine_;
    ObjectHandle root_;
    ObjectHandle poolRoot_;
    std::vector<ObjectHandle> clusters_;
    std::vector<ObjectHandle> pool_;
    int recycled_ = 0;
    int rebuilt_ = 0;
};

}  // namespace vh
