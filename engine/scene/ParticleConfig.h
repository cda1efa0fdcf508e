// ParticleConfig: the settings of one particle effect, read from a ".plist" particle file and
// checked. parse() never throws: a bad file gives false and one reason; warnings (duplicate keys,
// odd letter case, rounded integers, unknown blend factors...) go to the log as it reads.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/BlendFunc.h"

namespace engine {

struct ParticleConfig {
    enum class EmitterType { Gravity = 0, Radius = 1 };
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    std::string configName;
    int maxParticles = 0;
    double duration = -1;   // negative: forever
    EmitterType emitterType = EmitterType::Gravity;
    PositionType positionType = PositionType::Free;
    float sourcePositionX = 0, sourcePositionY = 0;
    float sourcePositionVarianceX = 0, sourcePositionVarianceY = 0;
    float angle = 0, angleVariance = 0;   // degrees, counter-clockwise from +x
    float lifespan = 0, lifespanVariance = 0;

    // Gravity mode.
    float speed = 0, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;

    // Radius mode.
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;   // minRadius -1: same as the start radius
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    bool hasStartSize = false;   // absent: the texture's width
    float startSize = 0, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0;   // -1: keep the start size
    float rotationStart = 0, rotationStartVariance = 0;   // clockwise degrees
    float rotationEnd = 0, rotationEndVariance = 0;
    bool rotationIsDir = false;

    float startColor[4] = {1, 1, 1, 1}, startColorVariance[4] = {0, 0, 0, 0};
    float finishColor[4] = {1, 1, 1, 1}, finishColorVariance[4] = {0, 0, 0, 0};

    // As drawn: a source factor of SRC_ALPHA is already rewritten to ONE (textures are premultiplied).
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    int yCoordFlipped = 0;   // kept, no effect

    std::string textureFileName;
    std::string textureImageData;   // base64 as in the file

    // bytes: the whole file. fileLabel names the file in messages.
    static bool parse(std::string_view bytes, const std::string& fileLabel, ParticleConfig& out,
                      std::string& error);

    static constexpr int kMaxParticlesLimit = 10000;
};

}  // namespace engine
