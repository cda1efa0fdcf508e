// ParticleSystem: a node that emits and draws a particle effect loaded from a ".plist" file
// (gravity or radius mode), advancing in update(dt) and drawing all particles in one batch.
// A missing or bad file logs one line naming the file and the reason and gives an empty system
// that draws nothing and accepts resetSystem() / stopSystem(); ask hasEffect().
#pragma once

#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleConfig.h"

namespace engine {

class ParticleSystem : public Node {
public:
    using PositionType = ParticleConfig::PositionType;

    // Resolves the file through the search paths. Starts emitting, as after resetSystem().
    [[nodiscard]] static RefPtr<ParticleSystem> create(const std::string& plistFile);
    // An effect built in code; texture null draws plain white squares.
    [[nodiscard]] static RefPtr<ParticleSystem> createWithConfig(const ParticleConfig& config, Texture2D* texture);
    [[nodiscard]] static RefPtr<ParticleSystem> createWithConfig(const ParticleConfig& config,
                                                                 const RefPtr<Texture2D>& texture) {
        return createWithConfig(config, texture.get());
    }

    // Removes every particle and starts emitting again from the node's current position.
    void resetSystem();
    // Stops emitting; live particles carry on and finish their lives.
    void stopSystem();
    bool isActive() const { return emitting_; }   // emitting
    size_t getParticleCount() const { return particles_.size(); }
    // Nothing alive and nothing to come: draws and costs nothing.
    bool isIdle() const { return !emitting_ && particles_.empty(); }
    bool hasEffect() const { return loaded_; }   // false for a file that failed to load
    // Where live particle i (0 = oldest) is now, in the node's own space.
    Vec2 getParticlePosition(size_t index) const;

    const ParticleConfig& getConfig() const { return config_; }
    int getTotalParticles() const { return config_.maxParticles; }
    float getEmissionRate() const;   // particles per second: maxParticles / particleLifespan
    double getDuration() const { return config_.duration; }
    PositionType getPositionType() const { return config_.positionType; }
    void setPositionType(PositionType type) { config_.positionType = type; }
    BlendFunc getBlendFunc() const { return config_.blend; }
    void setBlendFunc(BlendFunc blend) { config_.blend = blend; }
    Texture2D* getTexture() const { return texture_.get(); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const DrawState& state) override;
    std::string getDescription() const override { return "ParticleSystem"; }

    static constexpr float kMaxStepSeconds = 0.25f;   // a longer stall is one 0.25 s step

    // For every system of the process (a reduced-motion setting): while not allowed, systems
    // emit nothing and show no particle, and resetSystem() starts nothing; allowed again, the
    // next resetSystem() starts as usual.
    static void setEmissionAllowed(bool allowed);
    static bool isEmissionAllowed();

protected:
    ParticleSystem();

private:
    struct Particle {
        Vec2 origin;     // birth origin, in the space of the position type
        Vec2 position;   // relative to the origin, node units
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        float startRadius = 0, endRadius = 0;
        float angleRadians = 0, radiansPerSecond = 0;
        float startSize = 0, endSize = 0;
        float startColor[4] = {}, endColor[4] = {};
        float startRotation = 0, endRotation = 0;   // clockwise degrees
        float age = 0, life = 1;
    };

    void setEffect(const ParticleConfig& config, RefPtr<Texture2D> texture, const std::string& label);
    void emitOne();
    Vec2 originInStorageSpace() const;
    AffineTransform storageToLocal() const;

    ParticleConfig config_;
    RefPtr<Texture2D> texture_;
    bool loaded_ = false;
    bool emitting_ = false;
    double elapsed_ = 0;
    double accumulator_ = 0;
    std::vector<Particle> particles_;   // birth order; capacity maxParticles, reserved once
};

}  // namespace engine
