/*
 * Loads, emits, moves and draws a particle effect. The factory functions hand back a node even on
 * failure; setEffect() installs the config and texture, reserves the pool and raises loaded_, and
 * without that flag update(), draw() and resetSystem() do nothing. Entering a scene schedules
 * update(), which changes the particle list that draw() then turns into quads. A particle is
 * stored as a birth origin, in a space picked by the position type, plus an offset from it, so
 * originInStorageSpace() and storageToLocal() must agree on that space. One process-wide flag can
 * stop emission in all systems.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/system/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Vertex.h"
#include "engine/scene/ParticleTexture.h"

namespace engine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr uintmax_t kMaxFileBytes = 8u << 20;
// Births and the duration are compared with a little slack so that 1/60 s steps add up to
// exactly the intended number of intervals despite rounding.
constexpr double kTimeSlack = 1e-9;

// Draws a random number even when the variance is zero, so changing a variance from 0 to 5 leaves
// the other values of a seeded run as they were.
float vary(float base, float variance) { return base + variance * random::minus1To1(); }

uint8_t toByte(float fraction) {
    return static_cast<uint8_t>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

// Does not return null: each failure goes through fail(), which logs the reason and returns the
// same system with loaded_ still false, so callers can use the node without a check.
RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    RefPtr<ParticleSystem> system(new ParticleSystem());
    auto fail = [&](const std::string& reason) {
        log::error("particles: ", plistFile, ": ", reason, "; the effect shows nothing");
        return system;
    };
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(plistFile);
    if (fullPath.empty()) return fail("not found");
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(fullPath, ec);
    if (ec) return fail("not found (" + ec.message() + ")");
    if (size > kMaxFileBytes) return fail("too large (" + std::to_string(size) + " bytes, at most 8 MiB)");
    const std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(fullPath);
    // A length other than the size just measured means a failed or partial read, or a file that
    // changed in between. An empty file passes here and is left to parse().
    if (bytes.size() != size) return fail("cannot be read");

    ParticleConfig config;
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ParticleConfig::parse(text, plistFile, config, error)) return fail(error);
    const std::string logPrefix = "particles: " + plistFile + ": ";
    RefPtr<Texture2D> texture = particle_texture::load(config, fullPath, logPrefix, error);
    if (!texture) return fail(error);
    system->setEffect(config, std::move(texture), plistFile);
    return system;
}

RefPtr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    RefPtr<ParticleSystem> system(new ParticleSystem());
    // update() divides by maxParticles and needs a birth interval above zero for its loop to end.
    // Written as !(x > 0), the lifespan test also refuses NaN.
    if (config.maxParticles < 1 || config.maxParticles > ParticleConfig::kMaxParticlesLimit ||
        !(config.lifespan > 0)) {
        log::error("particles: ", config.configName, ": needs maxParticles 1..10000 and a lifespan > 0",
                   "; the effect shows nothing");
        return system;
    }
    system->setEffect(config, texture, config.configName);
    return system;
}

// The order matters: the texture must be in place before a missing start size is taken from it,
// and loaded_ must be true before resetSystem(), which otherwise returns at once.
void ParticleSystem::setEffect(const ParticleConfig& config, RefPtr<Texture2D> texture, const std::string& label) {
    config_ = config;
    texture_ = std::move(texture);
    if (!config_.hasStartSize) {
        config_.startSize = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 0.0f;
        config_.hasStartSize = true;
        log::warn("particles: ", label, ": startParticleSize missing; using the texture width ",
                  config_.startSize);
    }
    particles_.clear();
    particles_.reserve(static_cast<size_t>(config_.maxParticles));   // the pool: no allocation per frame
    loaded_ = true;
    resetSystem();
    // A node already in a running scene gets no further onEnter() call, so it is scheduled here; a
    // new one waits for onEnter().
    if (isRunning()) scheduleUpdate();
}

// Scheduled on entering, not at creation: the scheduler holds what it updates, and a system
// that never joins a scene should not be kept alive by it.
void ParticleSystem::onEnter() {
    Node::onEnter();
    if (loaded_) scheduleUpdate();
}

float ParticleSystem::getEmissionRate() const {
    return loaded_ ? static_cast<float>(config_.maxParticles) / config_.lifespan : 0.0f;
}

namespace {
bool emissionAllowed = true;
}

void ParticleSystem::setEmissionAllowed(bool allowed) { emissionAllowed = allowed; }

bool ParticleSystem::isEmissionAllowed() { return emissionAllowed; }

// The pool is emptied before the flag is tested, so a reset while emission is off still removes
// the live particles. clear() keeps the capacity that setEffect() reserved.
void ParticleSystem::resetSystem() {
    if (!loaded_) return;
    particles_.clear();
    if (!emissionAllowed) {
        emitting_ = false;
        return;
    }
    elapsed_ = 0;
    accumulator_ = 0;
    emitting_ = true;
}

void ParticleSystem::stopSystem() {
    emitting_ = false;
    elapsed_ = 0;
    accumulator_ = 0;
}

// Gives the emitter's place in the space where origins are stored: world for Free, the parent's
// for Relative, the node's own for Grouped. It is taken at birth, so a Free origin stays put when
// the node moves later.
Vec2 ParticleSystem::originInStorageSpace() const {
    const Vec2 local(config_.sourcePositionX, config_.sourcePositionY);
    switch (config_.positionType) {
        case PositionType::Free: return getNodeToWorldTransform().apply(local);
        case PositionType::Relative: return getNodeToParentTransform().apply(local);
        case PositionType::Grouped: break;
    }
    return local;
}

// Undoes originInStorageSpace() with the node's transform as it is now, so movement since birth
// shows up. With Free, an origin stored at (100, 0) under a node whose transform is now a plain
// shift by (130, 0) comes back as (-30, 0).
AffineTransform ParticleSystem::storageToLocal() const {
    switch (config_.positionType) {
        case PositionType::Free: return getNodeToWorldTransform().inverse();
        case PositionType::Relative: return getNodeToParentTransform().inverse();
        case PositionType::Grouped: break;
    }
    return AffineTransform::identity();
}

Vec2 ParticleSystem::getParticlePosition(size_t index) const {
    if (index >= particles_.size()) return {};
    return storageToLocal().apply(particles_[index].origin) + particles_[index].position;
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    // Every value draws its own number in a fixed order, in both modes, so seeded runs repeat.
    const float life = vary(c.lifespan, c.lifespanVariance);
    const float spawnX = c.sourcePositionVarianceX * random::minus1To1();
    const float spawnY = c.sourcePositionVarianceY * random::minus1To1();
    const float angleDegrees = vary(c.angle, c.angleVariance);
    const float speed = vary(c.speed, c.speedVariance);
    const float radialAccel = vary(c.radialAcceleration, c.radialAccelVariance);
    const float tangentialAccel = vary(c.tangentialAcceleration, c.tangentialAccelVariance);
    const float startRadius = vary(c.maxRadius, c.maxRadiusVariance);
    const float endRadius = vary(c.minRadius, c.minRadiusVariance);
    const float degreesPerSecond = vary(c.rotatePerSecond, c.rotatePerSecondVariance);
    const float startSize = vary(c.startSize, c.startSizeVariance);
    const float endSize = vary(c.finishSize, c.finishSizeVariance);
    float startColor[4], endColor[4];
    for (int i = 0; i < 4; ++i) startColor[i] = std::clamp(vary(c.startColor[i], c.startColorVariance[i]), 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i) endColor[i] = std::clamp(vary(c.finishColor[i], c.finishColorVariance[i]), 0.0f, 1.0f);
    const float startRotation = vary(c.rotationStart, c.rotationStartVariance);
    const float endRotation = vary(c.rotationEnd, c.rotationEndVariance);
    // update() and draw() divide by life, so a value of zero or less must not enter the pool.
    if (!(life > 0)) return;   // the birth slot is used up all the same

    Particle p;
    p.life = life;
    p.origin = originInStorageSpace();
    p.angleRadians = angleDegrees * kDegreesToRadians;
    const Vec2 direction(std::cos(p.angleRadians), std::sin(p.angleRadians));
    if (c.emitterType == ParticleConfig::EmitterType::Gravity) {
        p.position = Vec2(spawnX, spawnY);
        p.velocity = direction * speed;
        p.radialAccel = radialAccel;
        p.tangentialAccel = tangentialAccel;
    } else {
        p.startRadius = startRadius;
        // The -1 marker is looked for in the config, not in the drawn value, which the variance
        // may have moved off -1.
        p.endRadius = (c.minRadius == -1) ? startRadius : endRadius;
        p.radiansPerSecond = degreesPerSecond * kDegreesToRadians;
        // The minus sign puts the particle opposite its angle: angle 0 and radius 100 start at
        // (-100, 0). update() uses the same formula, so nothing jumps on the first step.
        p.position = direction * -startRadius;
    }
    p.startSize = std::max(0.0f, startSize);
    p.endSize = (c.finishSize == -1) ? p.startSize : std::max(0.0f, endSize);
    std::copy(startColor, startColor + 4, p.startColor);
    std::copy(endColor, endColor + 4, p.endColor);
    if (c.rotationIsDir && c.emitterType == ParticleConfig::EmitterType::Gravity) {
        // Launch angles run counter-clockwise and rotations clockwise, hence the sign: a launch at
        // 90 degrees is stored as -90. Start and end are equal, so the picture does not turn when
        // the path bends.
        p.startRotation = p.endRotation = -angleDegrees;   // points along its launch, clockwise convention
    } else {
        p.startRotation = startRotation;
        p.endRotation = endRotation;
    }
    particles_.push_back(p);   // within the reserved capacity
}

// Ageing comes before emitting, so particles that die in this step free their slots for births in
// the same step, and a newborn is first drawn at age 0 in its birth place.
void ParticleSystem::update(float dt) {
    if (!loaded_ || isIdle()) return;
    if (!emissionAllowed) {   // switched off while this system ran
        particles_.clear();
        emitting_ = false;
        return;
    }
    dt = std::clamp(dt, 0.0f, kMaxStepSeconds);

    // 1. Age, and drop the dead, keeping birth order.
    for (Particle& p : particles_) p.age += dt;
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());

    // 2. Move the living.
    if (config_.emitterType == ParticleConfig::EmitterType::Gravity) {
        const Vec2 gravity(config_.gravityX, config_.gravityY);
        for (Particle& p : particles_) {
            // A particle still at its origin has no outward direction, and a zero-length vector
            // cannot be normalised, so radial and tangential acceleration stay zero until it has
            // moved away.
            Vec2 radial = p.position.length() < 0.0001f ? Vec2() : p.position.normalized();
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acceleration = gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity changes first and its new value moves the particle: from rest, with gravity
            // -100 and a 0.1 s step, velocity becomes -10 and the particle drops 1 unit in that
            // same step.
            p.velocity += acceleration * dt;
            p.position += p.velocity * dt;
        }
    } else {
        for (Particle& p : particles_) {
            float fraction = p.age / p.life;
            float radius = p.startRadius + (p.endRadius - p.startRadius) * fraction;
            float angle = p.angleRadians + p.radiansPerSecond * p.age;
            p.position = Vec2(std::cos(angle), std::sin(angle)) * -radius;
        }
    }

    // 3. Emit.
    if (!emitting_) return;
    // Seconds between births: lifespan 2 with 100 particles gives 0.02. Steps of 1/60 s then
    // collect 0.0167, no birth, and 0.0333, one birth with 0.0133 carried over.
    const double interval = static_cast<double>(config_.lifespan) / config_.maxParticles;
    const size_t capacity = static_cast<size_t>(config_.maxParticles);
    accumulator_ += dt;
    while (particles_.size() < capacity && accumulator_ + kTimeSlack >= interval) {
        emitOne();
        // Subtracted whether or not emitOne() added a particle, so the loop ends even if none of
        // the drawn lives is above zero.
        accumulator_ -= interval;
    }
    // Time keeps collecting while the pool is full; holding it to one interval means that freed
    // slots are refilled at the normal pace, not all at once.
    if (particles_.size() >= capacity) accumulator_ = std::min(accumulator_, interval);   // no burst later
    elapsed_ += dt;
    // Checked after the births, so the last step still emits. A duration of 0 stops after one
    // update, and a negative one does not stop by itself.
    if (config_.duration >= 0 && elapsed_ + kTimeSlack >= config_.duration) stopSystem();
}

void ParticleSystem::draw(Renderer& renderer, const DrawState& state) {
    if (!loaded_ || particles_.empty()) return;
    const float nodeAlpha = static_cast<float>(opacity_) * state.opacity / (255.0f * 255.0f);
    if (nodeAlpha <= 0) return;
    const float tint[3] = {color_.r * state.color.r / (255.0f * 255.0f), color_.g * state.color.g / (255.0f * 255.0f),
                           color_.b * state.color.b / (255.0f * 255.0f)};
    // A particle's size is its width, and the height follows the picture: size 20 with a 64 x 32
    // texture draws 20 x 10.
    const float aspect = (texture_ && texture_->getPixelsWide() > 0)
                             ? static_cast<float>(texture_->getPixelsHigh()) / texture_->getPixelsWide()
                             : 1.0f;
    const bool flipped = texture_ && texture_->isFlippedVertically();
    // The picture may share a page with others: its corners in the page's coordinates.
    const float uLeft = texture_ ? texture_->getU(0) : 0.0f;
    const float uRight = texture_ ? texture_->getU(static_cast<float>(texture_->getPixelsWide())) : 1.0f;
    float vTop = texture_ ? texture_->getV(0) : 0.0f;
    float vBottom = texture_ ? texture_->getV(static_cast<float>(texture_->getPixelsHigh())) : 1.0f;
    if (flipped) std::swap(vTop, vBottom);
    const AffineTransform toLocal = storageToLocal();
    const AffineTransform& toTarget = state.transform;

    Quad quad;
    for (const Particle& p : particles_) {
        const float f = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const float width = p.startSize + (p.endSize - p.startSize) * f;
        if (width <= 0) continue;
        const float halfW = width * 0.5f, halfH = width * aspect * 0.5f;
        const float rotation = (p.startRotation + (p.endRotation - p.startRotation) * f) * kDegreesToRadians;
        const float cosR = std::cos(rotation), sinR = std::sin(rotation);
        const Vec2 centre = toLocal.apply(p.origin) + p.position;

        float colour[4];
        for (int i = 0; i < 4; ++i) colour[i] = p.startColor[i] + (p.endColor[i] - p.startColor[i]) * f;
        const float alpha = colour[3] * nodeAlpha;
        // Colour is multiplied by alpha too, to match premultiplied textures: with no tint, red 1
        // at alpha 0.5 gives 128 in both bytes.
        const uint8_t r = toByte(colour[0] * tint[0] * alpha), g = toByte(colour[1] * tint[1] * alpha),
                      b = toByte(colour[2] * tint[2] * alpha), a = toByte(alpha);

        // Corners: bottom-left, bottom-right, top-left, top-right; rotation is clockwise.
        const float xs[4] = {-halfW, halfW, -halfW, halfW};
        const float ys[4] = {-halfH, -halfH, halfH, halfH};
        const float us[4] = {uLeft, uRight, uLeft, uRight};
        const float vs[4] = {vBottom, vBottom, vTop, vTop};
        for (int i = 0; i < 4; ++i) {
            // A clockwise turn with y pointing up: at 90 degrees the offset (1, 0) lands at (0,
            // -1).
            const Vec2 local(centre.x + xs[i] * cosR + ys[i] * sinR, centre.y - xs[i] * sinR + ys[i] * cosR);
            const Vec2 target = toTarget.apply(local);
            Vertex& v = quad.corners[i];
            v.x = target.x;
            v.y = target.y;
            v.u = us[i];
            v.v = vs[i];
            v.r = r;
            v.g = g;
            v.b = b;
            v.a = a;
        }
        renderer.drawQuad(texture_.get(), config_.blend, quad);
    }
}

}  // namespace engine
