#pragma once
// What the map's views reach besides their own objects: the engine (scene, templates, sprites,
// text), the tweens the game runs and the sound port. The game installs one set at start-up;
// tests install their own for their lifetime.
namespace vh {
class Engine;
class Tweens;
}  // namespace vh

namespace vh::presentation {

class SoundPort;

class ViewServices {
  public:
    ViewServices(Engine& engine, Tweens& tweens, SoundPort& sound)
        : engine_(&engine), tweens_(&tweens), sound_(&sound) {}

    Engine& engine() const { return *engine_; }
    Tweens& tweens() const { return *tweens_; }
    SoundPort& sound() const { return *sound_; }

    // The installed set; null (with one error line per call) when none is.
    static ViewServices* current();
    // Installs services (null: none) and returns the set installed before.
    static ViewServices* install(ViewServices* services);

  private:
    Engine* engine_;
    Tweens* tweens_;
    SoundPort* sound_;
};

// Installs a set for its lifetime and puts the previous one back.
class ScopedViewServices {
  public:
    ScopedViewServices(Engine& engine, Tweens& tweens, SoundPort& sound)
        : services_(engine, tweens, sound), previous_(ViewServices::install(&services_)) {}
    ~ScopedViewServices() { ViewServices::install(previous_); }
    ScopedViewServices(const ScopedViewServices&) = delete;
    ScopedViewServices& operator=(const ScopedViewServices&) = delete;

    ViewServices& services() { return services_; }

  private:
    ViewServices services_;
    ViewServices* previous_;
};

}  // namespace vh::presentation
