/*
 * Simulates and draws simple sprite particles. Each step ages and moves the living ones, removes
 * the expired, then spawns what the rate calls for; drawing copies them into a scratch list in the
 * wanted order and submits one quad apiece.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/clip_controller.h"
#include "engine/render_context.h"
#include "engine/render_queue.h"
#include "engine/sprite_atlas.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace vh {

namespace {

Color mix(Color a, Color b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) {
        // Going through float lets a channel fall as well as rise: 200 to 100 at 0.25 gives 175.
        return static_cast<uint8_t>(std::lround(x + (float(y) - float(x)) * t));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

}  // namespace

ParticleEmitter::ParticleEmitter(ParticleSettings settings, const Sprite* sprite)
    : settings_(settings), sprite_(sprite) {
    settings_.rate = std::max(0.0f, settings_.rate);
    settings_.lifetime = std::max(0.0f, settings_.lifetime);
    if (settings_.speedMax < settings_.speedMin) std::swap(settings_.speedMin, settings_.speedMax);
}

void ParticleEmitter::spawn() {
    // At the cap the request is dropped, not postponed, and no random numbers are drawn.
    if (particles_.size() >= settings_.maxParticles) return;
    Random& random = platform().random();
    const double angle = random.value01() * 2 * 3.14159265358979;
    const float speed =
        settings_.speedMin + (settings_.speedMax - settings_.speedMin) * static_cast<float>(random.value01());
    Particle p;
    // The position is copied at birth, so later moves of the object do not drag the particle
    // along.
    p.position = gameObject().position().xy();
    p.velocity = {static_cast<float>(std::cos(angle)) * speed, static_cast<float>(std::sin(angle)) * speed};
    p.size = settings_.sizeStart;
    p.colour = settings_.colourStart;
    particles_.push_back(p);
}

void ParticleEmitter::emit(int n) {
    for (int i = 0; i < n; ++i) spawn();
}

void ParticleEmitter::advance(double dt) {
    if (dt <= 0) return;
    const float step = static_cast<float>(dt);
    for (Particle& p : particles_) {
        p.age += step;
        p.position = p.position + p.velocity * step;
        // Fraction of the lifetime used, capped at 1 so size and colour stop at their end values.
        // A zero lifetime counts as fully used, avoiding the division.
        const float life = settings_.lifetime > 0 ? std::min(1.0f, p.age / settings_.lifetime) : 1.0f;
        p.size = settings_.sizeStart + (settings_.sizeEnd - settings_.sizeStart) * life;
        p.colour = mix(settings_.colourStart, settings_.colourEnd, life);
    }
    // Expired particles go before new ones spawn, which frees room under the cap. Newcomers start
    // at age 0 and first move on the next step.
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= settings_.lifetime; });
    // The fraction carries over: rate 30 with steps of 0.05 adds 1.5, so one particle is due, then
    // two.
    pending_ += settings_.rate * dt;
    const int due = static_cast<int>(std::floor(pending_));
    pending_ -= due;
    emit(due);
}

void ParticleEmitter::drawOrder(std::vector<Particle>& out) const {
    out.assign(particles_.begin(), particles_.end());
    // Spawning appends and erasing keeps order, so the copy runs oldest to youngest until reversed
    // here.
    if (!settings_.youngestInFront) std::reverse(out.begin(), out.end());
}

void ParticleEmitter::draw(RenderContext& context) {
    if (!sprite_ || !sprite_->page || particles_.empty() || !context.queue) return;
    const DrawPlacement at = placementOf(*this, *this);
    if (at.alpha <= 0) return;
    drawOrder(order_);
    for (const Particle& p : order_) {
        Color tint = p.colour;
        // The object's opacity scales the particle's own: alpha 200 at 0.5 becomes 100.
        if (at.alpha < 1) tint.a = static_cast<uint8_t>(std::lround(static_cast<float>(tint.a) * at.alpha));
        if (tint.a == 0 || p.size <= 0) continue;
        const Vec2 half{p.size * 0.5f, p.size * 0.5f};
        const SortKey key = context.queue->keyFor(*this, at.layer, at.order);
        context.queue->submit(*this, *sprite_->page, sprite_->rect, Affine2::trs(p.position, 0, {1, 1}),
                              Vec2{} - half, half, tint, key, at.clip);
    }
}

}  // namespace vh
