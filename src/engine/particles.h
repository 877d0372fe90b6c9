#pragma once
// A small particle emitter: particles leave the emitter's world position at a steady rate in
// random directions, live a fixed time, and grow or shrink and change colour linearly over their
// life. They are drawn with one sprite (swappable, e.g. to the art of what was bought), youngest in
// front by default, through the sorted pass in the emitter's sorting layer and order. On an
// interface node (under a canvas) they take the canvas's layer and order and its groups' alpha,
// and their positions, speeds and sizes are canvas units.
#include <cstddef>
#include <vector>

#include "engine/backend.h"
#include "engine/game_object.h"
#include "engine/sorting.h"
#include "values/vec.h"

namespace vh {

struct Sprite;

struct ParticleSettings {
    float rate = 10;     // particles per second
    float lifetime = 1;  // seconds
    float speedMin = 1;  // world units per second
    float speedMax = 2;
    float sizeStart = 0.2f;  // world units
    float sizeEnd = 0;
    Color colourStart{255, 255, 255, 255};
    Color colourEnd{255, 255, 255, 0};
    bool youngestInFront = true;
    size_t maxParticles = 500;
};

struct Particle {
    Vec2 position;  // world
    Vec2 velocity;
    float age = 0;
    float size = 0;
    Color colour;
};

class ParticleEmitter : public Drawable, public SortingSettings {
  public:
    explicit ParticleEmitter(ParticleSettings settings = {}, const Sprite* sprite = nullptr);

    const ParticleSettings& settings() const { return settings_; }
    void setRate(float perSecond) { settings_.rate = perSecond > 0 ? perSecond : 0; }
    void setSprite(const Sprite* sprite) { sprite_ = sprite; }
    const Sprite* sprite() const { return sprite_; }

    // Sends n particles at once.
    void emit(int n);
    // Ages, moves and retires particles, then emits at the rate.
    void advance(double dt);
    void clear() { particles_.clear(); }

    // Oldest first.
    const std::vector<Particle>& particles() const { return particles_; }
    // Back to front as they are drawn.
    void drawOrder(std::vector<Particle>& out) const;

    void draw(RenderContext& context) override;

  protected:
    void onUpdate(float dt) override { advance(dt); }

  private:
    void spawn();

    ParticleSettings settings_;
    const Sprite* sprite_;
    double pending_ = 0;  // fractional particles owed by the rate
    // Oldest first; the draw order follows from youngestInFront.
    std::vector<Particle> particles_;
    std::vector<Particle> order_;
};

}  // namespace vh
