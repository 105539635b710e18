#pragma once
#include <string>

#include "engine/base/Geometry.h"

namespace eng {

// What a particle file says (keys in docs/particles.md). Angles in degrees (0 = +x, counter-clockwise,
// y up), sizes and distances in points, times in seconds, colours as 0..1 floats.
struct ParticleDescription {
    struct Color {
        float r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Color&) const = default;
    };

    int maxParticles = 100;
    float duration = 0;      // -1: emit forever
    float emissionRate = 0;  // particles per second
    float particleLifespan = 0, particleLifespanVariance = 0;
    float angle = 0, angleVariance = 0;
    float speed = 0, speedVariance = 0;
    Vec2 gravity;
    Vec2 sourcePositionVariance;
    float startParticleSize = 0, startParticleSizeVariance = 0;
    float finishParticleSize = 0, finishParticleSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;
    Color startColor, startColorVariance, finishColor, finishColorVariance;
    std::string textureFileName;
    bool blendAdditive = false;

    // Parses the text of a particle plist. False with `error` when it is not a plist dict; a key whose
    // value is not a number is logged and keeps its default.
    static bool parse(const std::string& plistText, ParticleDescription& out, std::string& error,
                      const std::string& nameForLog = "");
    // Reads and parses the asset `name`; false and one log line per name when missing or malformed.
    static bool load(const std::string& name, ParticleDescription& out);
};

}  // namespace eng
