#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture;
struct ParticleDescription;

// Particles described by a particle plist (keys in docs/particles.md), simulated every frame while the
// node runs and drawn as one batch of textured quads.
//
// Particles live in the node's own coordinates, around its origin: moving the node moves its particles.
// Emission stops after `duration` seconds (-1: never); once every particle has died the system is finished
// and, if auto-remove is on, removes itself from its parent. Each system has its own random generator with
// a fixed seed, so effects never disturb the game's shared generator and screenshots are reproducible.
// A missing or unreadable file gives an empty system that never emits (one log line from the loader).
//
// Keys used (all optional; see docs/particles.md for the file format):
//   maxParticles; duration (-1 = forever); emissionRate (default maxParticles / particleLifespan);
//   particleLifespan(+Variance); angle(+Variance) (degrees, 0 = +x, counter-clockwise); speed(+Variance);
//   gravityx, gravityy; sourcePositionVariancex/y; startParticleSize(+Variance);
//   finishParticleSize(+Variance) (-1 = keep the start size); rotationStart/End(+Variance) (degrees,
//   clockwise like node rotation); startColor*/finishColor* and their Variance keys (0..1, clamped);
//   textureFileName (through the texture cache; without one, particles are plain squares; a named picture
//   that is missing shows nothing); blendAdditive.
// A variance v spreads a value uniformly over [value - v, value + v]. Other keys of particle editors
// (radial mode, tangential and radial acceleration, blend functions) are ignored.
class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithDescription(const ParticleDescription& description);

    bool initWithFile(const std::string& plistFile);
    bool initWithDescription(const ParticleDescription& description);

    // Emitting now (false after the duration ran out, after stopSystem, or for an empty system).
    bool isActive() const { return m_active; }
    // Not emitting and no particle alive.
    bool isFinished() const { return !m_active && m_particles.empty(); }
    void stopSystem() { m_active = false; }
    // Starts emitting again from time 0; living particles stay.
    void resetSystem();
    void setAutoRemoveOnFinish(bool remove) { m_autoRemove = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }
    std::size_t getParticleCount() const { return m_particles.size(); }
    int getTotalParticles() const { return m_maxParticles; }
    float getEmissionRate() const { return m_emissionRate; }
    float getDuration() const { return m_duration; }
    bool isBlendAdditive() const { return m_additive; }
    const std::string& getFileName() const { return m_fileName; }
    const Texture* getTexture() const { return m_texture.get(); }
    // Seeds this system's generator (tests).
    void seed(uint32_t s) { m_random.seed(s); }

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) override;
    std::string getDescription() const override { return "ParticleSystem"; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;

private:
    struct Color4F {
        float r = 0, g = 0, b = 0, a = 0;
    };
    struct Particle {
        Vec2 pos, vel;
        float life = 0;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
    };
    // Uniform in [-1, 1].
    float spread();
    void emitOne();

    std::string m_fileName;
    bool m_loaded = false;
    bool m_active = false;
    bool m_autoRemove = false;
    bool m_additive = false;
    bool m_wantsTexture = false;
    int m_maxParticles = 0;
    float m_duration = 0, m_elapsed = 0, m_emissionRate = 0, m_emitCounter = 0;
    float m_life = 0, m_lifeVar = 0;
    float m_angle = 0, m_angleVar = 0, m_speed = 0, m_speedVar = 0;
    Vec2 m_gravity, m_posVar;
    float m_startSize = 0, m_startSizeVar = 0, m_endSize = 0, m_endSizeVar = 0;
    float m_startSpin = 0, m_startSpinVar = 0, m_endSpin = 0, m_endSpinVar = 0;
    Color4F m_startColor, m_startColorVar, m_endColor, m_endColorVar;
    RefPtr<Texture> m_texture;
    std::vector<Particle> m_particles;
    // Reused every frame so drawing allocates nothing once the system is full.
    std::vector<Vertex> m_vertices;
    std::vector<int> m_indices;
    std::mt19937 m_random;
};

}  // namespace eng
