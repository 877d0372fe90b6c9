#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/render_context.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace vh {

namespace {

Color mix(Color a, Color b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) {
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
    if (particles_.size() >= settings_.maxParticles) return;
    Random& random = platform().random();
    const double angle = random.value01() * 2 * 3.14159265358979;
    const float speed =
        settings_.speedMin + (settings_.speedMax - settings_.speedMin) * static_cast<float>(random.value01());
    Particle p;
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
        const float life = settings_.lifetime > 0 ? std::min(1.0f, p.age / settings_.lifetime) : 1.0f;
        p.size = settings_.sizeStart + (settings_.sizeEnd - settings_.sizeStart) * life;
        p.colour = mix(settings_.colourStart, settings_.colourEnd, life);
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= settings_.lifetime; });
    pending_ += settings_.rate * dt;
    const int due = static_cast<int>(std::floor(pending_));
    pending_ -= due;
    emit(due);
}

void ParticleEmitter::drawOrder(std::vector<Particle>& out) const {
    out.assign(particles_.begin(), particles_.end());
    if (!settings_.youngestInFront) std::reverse(out.begin(), out.end());
}

void ParticleEmitter::draw(RenderContext& context) {
    if (!sprite_ || particles_.empty()) return;
    drawOrder(order_);
    const float ppu = std::sqrt(std::abs(context.view.determinant()));
    for (const Particle& p : order_) {
        SpriteDraw d;
        d.sprite = sprite_;
        d.centre = context.toScreen(p.position);
        d.size = {p.size * ppu, p.size * ppu};
        d.tint = p.colour;
        context.backend.drawSprite(d);
    }
}

}  // namespace vh
