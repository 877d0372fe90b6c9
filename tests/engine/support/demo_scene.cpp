#include "engine/support/demo_scene.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/engine.h"

namespace vh {

namespace {

constexpr int kSpritePixels = 28;
constexpr int kPerCluster = 4;
constexpr int kRings = 6;

const std::array<const char*, 5> kArt = {"Sprites/demo_crate", "Sprites/demo_gem", "Sprites/demo_gear",
                                         "Sprites/demo_leaf", "Sprites/demo_missing"};

// Draws one sprite at its object's world placement.
class DemoSprite final : public Drawable {
  public:
    DemoSprite(const Sprite& sprite, Color tint) : sprite_(sprite), tint_(tint) {}

    void draw(RenderContext& context) override {
        Vec2 t, scale;
        float degrees;
        gameObject().worldMatrix().decompose(t, degrees, scale);
        const float ppu = std::sqrt(std::abs(context.view.determinant()));
        SpriteDraw d;
        d.sprite = &sprite_;
        d.centre = context.toScreen(t);
        d.size = {sprite_.width * scale.x * ppu, sprite_.height * scale.y * ppu};
        d.degreesClockwise = -degrees;  // the view turns y down, which turns the sense of rotation
        d.tint = tint_;
        context.backend.drawSprite(d);
    }

  private:
    const Sprite& sprite_;
    Color tint_;
};

// Turns its object at a steady rate.
class Spinner final : public Component {
  public:
    explicit Spinner(float degreesPerSecond) : speed_(degreesPerSecond) {}

  protected:
    void onUpdate(float dt) override {
        gameObject().setLocalRotation(gameObject().localRotation() + speed_ * dt);
    }

  private:
    float speed_;
};

Routine turnRing(GameObject* ring, const EngineTime* time, float degreesPerSecond) {
    // The ring hosts this routine, so the pointer is good for as long as the routine runs.
    for (;;) {
        ring->setLocalRotation(ring->localRotation() +
                               degreesPerSecond * static_cast<float>(time->deltaTime()));
        co_await nextFrame();
    }
}

Routine pulseRing(GameObject* ring) {
    for (int beat = 0;; ++beat) {
        const float s = beat % 2 == 0 ? 1.08f : 1.0f;
        ring->setLocalScale({s, s, 1});
        co_await waitSeconds(0.5);
    }
}

Vec3 slotPosition(int slot) {
    const float dx = (slot % 2 == 0) ? -15.0f : 15.0f;
    const float dy = (slot / 2 % 2 == 0) ? -15.0f : 15.0f;
    return {dx, dy, 0};
}

}  // namespace

DemoScene::DemoScene(Engine& engine, int spriteCount) : engine_(engine) {
    Scene& scene = engine.scene();
    Templates& templates = engine.templates();
    for (size_t i = 0; i < kArt.size(); ++i) {
        const std::string name = std::string("demo_sprite_") + std::to_string(i);
        if (templates.has(name)) continue;
        const Sprite& sprite = engine.sprites().load(kArt[i], kSpritePixels, kSpritePixels);
        templates.add(name, [&sprite, i](GameObject& root) {
            // The gears are tinted and half transparent, to show both on the target.
            const Color tint = i == 2 ? Color{255, 210, 150, 200} : Color{};
            root.addComponent<DemoSprite>(sprite, tint);
            root.setLayer("demo");
        });
    }

    GameObject* root = scene.create("DemoRoot");
    root_ = root;
    GameObject* poolRoot = scene.create("Pool", root);
    poolRoot->setActive(false);
    poolRoot_ = poolRoot;

    const int clusterCount = (spriteCount + kPerCluster - 1) / kPerCluster;
    int made = 0;
    // Clusters go to the rings in proportion to the ring's circumference.
    int radiusSum = 0;
    for (int r = 0; r < kRings; ++r) radiusSum += 60 + 40 * r;
    int clusterIndex = 0;
    for (int r = 0; r < kRings; ++r) {
        const int radius = 60 + 40 * r;
        GameObject* ring = scene.create("Ring" + std::to_string(r), root);
        const int onRing = r + 1 == kRings ? clusterCount - clusterIndex : clusterCount * radius / radiusSum;
        for (int c = 0; c < onRing; ++c, ++clusterIndex) {
            GameObject* cluster = scene.create("Cluster" + std::to_string(clusterIndex), ring);
            const float a = 6.2831853f * static_cast<float>(c) / static_cast<float>(onRing);
            cluster->setLocalPosition({radius * std::cos(a), radius * std::sin(a), 0});
            cluster->addComponent<Spinner>(clusterIndex % 2 == 0 ? 90.0f : -60.0f);
            if (clusterIndex % 5 == 0) cluster->setLocalScale({-1, 1, 1});  // mirrored art
            clusters_.push_back(cluster);
            for (int s = 0; s < kPerCluster && made < spriteCount; ++s, ++made) {
                const std::string art =
                    "demo_sprite_" + std::to_string((clusterIndex + s) % (kArt.size() - 1));
                GameObject* sprite = templates.instantiate(scene, art, cluster);
                sprite->setLocalPosition(slotPosition(s));
            }
        }
        ring->startRoutine(turnRing(ring, &engine.time(), r % 2 == 0 ? 12.0f : -18.0f));
        ring->startRoutine(pulseRing(ring));
    }
    // One sprite whose art is missing: it shows the placeholder.
    GameObject* lost = templates.instantiate(scene, "demo_sprite_4", root);
    lost->setLocalScale({1.5f, 1.5f, 1});
    root->startRoutine(recycle(this));
}

DemoScene::~DemoScene() {
    if (GameObject* root = root_.get()) root->scene().destroyNow(root);
}

Routine DemoScene::recycle(DemoScene* self) {
    // Hosted on the root, which the scene's owner destroys before itself.
    for (int tick = 0;; ++tick) {
        co_await waitSeconds(0.1);
        self->recycleStep(tick);
    }
}

void DemoScene::recycleStep(int tick) {
    const int n = static_cast<int>(clusters_.size());
    if (n == 0) return;
    // Put one sprite away...
    if (GameObject* from = clusters_[tick % n].get(); from && from->childCount() > 0) {
        GameObject* sprite = from->child(0);
        sprite->setParent(poolRoot_.get(), false);
        pool_.push_back(sprite);
        ++recycled_;
    }
    // ...and every other step take the oldest pooled one out again, into another cluster.
    if (tick % 2 == 1 && !pool_.empty()) {
        GameObject* sprite = pool_.front().get();
        pool_.erase(pool_.begin());
        GameObject* to = clusters_[(tick * 7 + 3) % n].get();
        if (sprite && to) {
            sprite->setParent(to, false);
            sprite->setLocalPosition(slotPosition(static_cast<int>(to->childCount()) - 1));
        }
    }
    // Every third step one sprite goes for good and a new one is built in its place.
    if (tick % 3 == 2) {
        GameObject* from = clusters_[(tick * 5 + 1) % n].get();
        if (from && from->childCount() > 0) {
            engine_.scene().destroy(from->child(from->childCount() - 1));
            GameObject* fresh = engine_.templates().instantiate(
                engine_.scene(), "demo_sprite_" + std::to_string(tick % (kArt.size() - 1)), from);
            if (fresh) fresh->setLocalPosition(slotPosition(tick % kPerCluster));
            ++rebuilt_;
        }
    }
}

}  // namespace vh
