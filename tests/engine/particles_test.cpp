// The particle emitter: its rate, particle life, colour and size over life, draw order.
#include <gtest/gtest.h>

#include <vector>

#include "engine/particles.h"
#include "engine_fixture.h"

namespace vh {
namespace {

using test::EngineFixture;

TEST_F(EngineFixture, ParticlesFollowRateLifeAndOrder) {
    GameObject* fx = scene.create("fx");
    fx->setLocalPosition({3, 4, 0});
    ParticleSettings s;
    s.rate = 10;
    s.lifetime = 1;
    // Equal bounds leave the direction free but fix the speed at 2, so only the length of the
    // velocity can be checked.
    s.speedMin = s.speedMax = 2;
    s.sizeStart = 1;
    s.sizeEnd = 0;
    s.colourStart = {255, 0, 0, 255};
    s.colourEnd = {0, 0, 255, 0};
    auto* emitter = fx->addComponent<ParticleEmitter>(s);

    emitter->advance(0.25);  // 2.5 owed: two now, the half carried
    ASSERT_EQ(emitter->particles().size(), 2u);
    for (const Particle& p : emitter->particles()) {
        EXPECT_EQ(p.position, (Vec2{3, 4}));
        EXPECT_NEAR(std::hypot(p.velocity.x, p.velocity.y), 2, 1e-5);
    }
    // Another 2.5 owed plus the carried half makes three births, so 2 + 3 = 5. The first two are
    // now a quarter through their life: size 1 falls to 0.75, red 255 x 0.75 gives 191, blue 255 x
    // 0.25 rounds to 64, and speed 2 has carried them 0.5 from the emitter.
    emitter->advance(0.25);
    EXPECT_EQ(emitter->particles().size(), 5u);
    const Particle& oldest = emitter->particles().front();
    EXPECT_NEAR(oldest.size, 0.75f, 1e-5);
    EXPECT_EQ(oldest.colour, (Color{191, 0, 64, 191}));
    EXPECT_NEAR(std::hypot(oldest.position.x - 3, oldest.position.y - 4), 0.5f, 1e-5);

    // Youngest in front: drawn last.
    std::vector<Particle> order;
    emitter->drawOrder(order);
    EXPECT_EQ(order.back().age, 0);
    EXPECT_NEAR(order.front().age, 0.25f, 1e-6);

    emitter->advance(0.75);  // the first two reach their lifetime
    EXPECT_EQ(emitter->particles().size(), 5u - 2u + 7u);
    emitter->setRate(0);
    // With no births, one full lifetime is enough to clear even the youngest particle.
    emitter->advance(1);
    EXPECT_TRUE(emitter->particles().empty());

    // A direct burst does not depend on the rate, which is still 0 here.
    emitter->emit(3);
    EXPECT_EQ(emitter->particles().size(), 3u);
    frame(0.25);  // updates ride on the frame
    EXPECT_NEAR(emitter->particles().front().age, 0.25f, 1e-6);
    emitter->setSprite(&engine.sprites().load("Sprites/missing_spark", 8, 8));
    engine.render();
}

TEST_F(EngineFixture, ParticlesStopAtTheirCapAndCanDrawOldestInFront) {
    ParticleSettings s;
    s.rate = 100;
    s.maxParticles = 15;
    s.youngestInFront = false;
    auto* emitter = scene.create("fx")->addComponent<ParticleEmitter>(s);
    emitter->advance(0.1);
    EXPECT_EQ(emitter->particles().size(), 10u);
    // Ten more are owed, but only five fit under the cap of 15.
    emitter->advance(0.1);
    EXPECT_EQ(emitter->particles().size(), 15u);
    std::vector<Particle> order;
    // With the flag off the list runs from youngest to oldest, the reverse of the default.
    emitter->drawOrder(order);
    EXPECT_EQ(order.front().age, 0);
    EXPECT_NEAR(order.back().age, 0.1f, 1e-6);
}

}  // namespace
}  // namespace vh
