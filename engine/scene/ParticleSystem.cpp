/*
 * Plays a particle effect: the init functions copy a description into members, update() emits,
 * ages and moves the particles, and draw() turns the living ones into one batch of quads.
 * emitOne() draws a particle's random values once, at birth, and stores rates of change per
 * second, so later frames only add rate times dt. Until initWithDescription() has set m_loaded,
 * update() and resetSystem() return at once. m_particles carries the state from update() to
 * draw(), and its order changes whenever a particle dies.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"
#include "engine/resource/ParticleDescription.h"
#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"

namespace eng {

namespace {

const char* const kTag = "ParticleSystem";
// A fixed seed: every system of the same file plays the same way.
constexpr uint32_t kSeed = 0x5eed1234u;
constexpr float kDegToRad = static_cast<float>(M_PI / 180.0);

// Clamps before converting, since a value outside 0..1 would not fit the byte. Halves round away
// from zero: 0.5 gives 127.5 and so 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

ParticleSystem::ParticleSystem() : m_random(kSeed) {}
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new ParticleSystem();
    p->initWithFile(plistFile);
    p->autorelease();
    return p;
}

ParticleSystem* ParticleSystem::createWithDescription(const ParticleDescription& description) {
    auto* p = new ParticleSystem();
    p->initWithDescription(description);
    p->autorelease();
    return p;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!Node::init()) return false;
    // Stored before loading, so getFileName() names the requested file even when the load fails.
    m_fileName = plistFile;
    ParticleDescription description;
    if (!ParticleDescription::load(plistFile, description)) {
        // The loader has said why; the node stays, empty and inactive, so callers need no null checks.
        return true;
    }
    return initWithDescription(description);
}

bool ParticleSystem::initWithDescription(const ParticleDescription& d) {
    if (!Node::init()) return false;
    m_loaded = true;
    // A negative count becomes 0, which leaves the system inactive and keeps the unsigned cast for
    // reserve() below from turning into a huge number.
    m_maxParticles = std::max(0, d.maxParticles);
    m_duration = d.duration;
    m_life = std::max(0.0f, d.particleLifespan);
    m_lifeVar = d.particleLifespanVariance;
    m_emissionRate = d.emissionRate;
    m_angle = d.angle;
    m_angleVar = d.angleVariance;
    m_speed = d.speed;
    m_speedVar = d.speedVariance;
    m_gravity = d.gravity;
    m_posVar = d.sourcePositionVariance;
    m_startSize = d.startParticleSize;
    m_startSizeVar = d.startParticleSizeVariance;
    m_endSize = d.finishParticleSize;
    m_endSizeVar = d.finishParticleSizeVariance;
    m_startSpin = d.rotationStart;
    m_startSpinVar = d.rotationStartVariance;
    m_endSpin = d.rotationEnd;
    m_endSpinVar = d.rotationEndVariance;
    m_startColor = {d.startColor.r, d.startColor.g, d.startColor.b, d.startColor.a};
    m_startColorVar = {d.startColorVariance.r, d.startColorVariance.g, d.startColorVariance.b,
                       d.startColorVariance.a};
    m_endColor = {d.finishColor.r, d.finishColor.g, d.finishColor.b, d.finishColor.a};
    m_endColorVar = {d.finishColorVariance.r, d.finishColorVariance.g, d.finishColorVariance.b,
                     d.finishColorVariance.a};
    m_additive = d.blendAdditive;
    m_wantsTexture = !d.textureFileName.empty();
    // The result may be null. draw() compares it with m_wantsTexture to tell a missing picture
    // from a description that names none.
    if (m_wantsTexture) m_texture = TextureCache::getInstance()->addImage(d.textureFileName);
    // update() stops emitting at this count, so with the space reserved here adding a particle
    // does not reallocate.
    m_particles.reserve(static_cast<std::size_t>(m_maxParticles));
    m_active = m_maxParticles > 0;
    m_elapsed = 0;
    m_emitCounter = 0;
    scheduleUpdate();
    return true;
}

// Also restarts a system that was stopped or ran out. Living particles still count towards the
// maximum, so a full system emits again only as they die.
void ParticleSystem::resetSystem() {
    if (!m_loaded) return;
    m_active = m_maxParticles > 0;
    m_elapsed = 0;
    m_emitCounter = 0;
}

float ParticleSystem::spread() {
    // Each call advances m_random, so adding, removing or reordering calls in emitOne() changes
    // how effects look for a given seed.
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(m_random);
}

void ParticleSystem::emitOne() {
    Particle p;
    // A life of 0 is possible here. Such a particle is removed by the same update() that emitted
    // it, before it can be drawn.
    p.life = std::max(0.0f, m_life + m_lifeVar * spread());
    p.pos = Vec2(m_posVar.x * spread(), m_posVar.y * spread());
    const float angle = (m_angle + m_angleVar * spread()) * kDegToRad;
    const float speed = m_speed + m_speedVar * spread();
    // An angle of 90 with speed 100 gives about (0, 100), straight up.
    p.vel = Vec2(std::cos(angle), std::sin(angle)) * speed;
    // Each channel gets its own random number, so a variance shifts the hue and not just the
    // brightness.
    auto colour = [this](const Color4F& base, const Color4F& var) {
        return Color4F{std::clamp(base.r + var.r * spread(), 0.0f, 1.0f),
                       std::clamp(base.g + var.g * spread(), 0.0f, 1.0f),
                       std::clamp(base.b + var.b * spread(), 0.0f, 1.0f),
                       std::clamp(base.a + var.a * spread(), 0.0f, 1.0f)};
    };
    p.color = colour(m_startColor, m_startColorVar);
    const Color4F end = colour(m_endColor, m_endColorVar);
    const float startSize = std::max(0.0f, m_startSize + m_startSizeVar * spread());
    // A finish size of -1 keeps the start size, as particle editors write it.
    const float endSize = m_endSize < 0 ? startSize : std::max(0.0f, m_endSize + m_endSizeVar * spread());
    p.size = startSize;
    const float startSpin = m_startSpin + m_startSpinVar * spread();
    const float endSpin = m_endSpin + m_endSpinVar * spread();
    p.rotation = startSpin;
    // A zero life would divide by zero, so the rates then stay 0. With life 2, a size going from
    // 10 to 30 gets a rate of 10 per second.
    if (p.life > 0) {
        const float inv = 1.0f / p.life;
        p.deltaColor = {(end.r - p.color.r) * inv, (end.g - p.color.g) * inv, (end.b - p.color.b) * inv,
                        (end.a - p.color.a) * inv};
        p.deltaSize = (endSize - startSize) * inv;
        p.deltaRotation = (endSpin - startSpin) * inv;
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (!m_loaded || dt <= 0) return;
    if (m_active) {
        // Without a rate of its own, the system emits just enough to stay full: 100 particles
        // living 2 seconds need 50 per second. With no lifespan either, the maximum count serves
        // as the rate per second.
        const float rate = m_emissionRate > 0 ? m_emissionRate
                           : m_life > 0       ? static_cast<float>(m_maxParticles) / m_life
                                              : static_cast<float>(m_maxParticles);
        // The fraction carries over between frames. At 50 per second and 1/60 s, the counter
        // reaches 0.83 and emits nothing, then 1.67, which emits one and leaves 0.67.
        m_emitCounter += dt * rate;
        while (m_emitCounter >= 1.0f && static_cast<int>(m_particles.size()) < m_maxParticles) {
            emitOne();
            m_emitCounter -= 1.0f;
        }
        // A full system does not bank emissions for later bursts.
        if (static_cast<int>(m_particles.size()) >= m_maxParticles)
            m_emitCounter = std::min(m_emitCounter, 1.0f);
        // Time is checked after emitting, so even a duration of 0 emits for one update. A negative
        // duration never ends.
        m_elapsed += dt;
        if (m_duration >= 0 && m_elapsed >= m_duration) m_active = false;
    }
    // A dead particle is overwritten by the last one and the list shortened, which avoids shifting
    // the rest. The index stays put then, because the particle moved into this slot has not been
    // advanced yet.
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.life -= dt;
        if (p.life <= 0) {
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        // Velocity changes first and the position uses the new value; swapping the two lines would
        // alter the paths. Particles emitted above take this full step too.
        p.vel += m_gravity * dt;
        p.pos += p.vel * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (m_autoRemove && isFinished() && getParent()) {
        logMessage(LogLevel::Debug, kTag, "%s finished, removing it", m_fileName.c_str());
        // The parent may hold the last reference: keep one until the frame ends, as this call is still
        // running.
        retain();
        removeFromParentAndCleanup(true);
        autorelease();
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& world, uint8_t displayedOpacity) {
    if (m_particles.empty() || displayedOpacity == 0) return;
    // A named texture that is missing shows nothing, like any missing picture.
    if (m_wantsTexture && !m_texture) return;
    std::vector<Vertex>& vertices = m_vertices;
    std::vector<int>& indices = m_indices;
    vertices.clear();
    indices.clear();
    const Color3B& tint = getDisplayedColor();
    for (const Particle& p : m_particles) {
        const float half = p.size / 2;
        if (half <= 0) continue;
        const Color4B col(toByte(p.color.r * tint.r / 255.0f), toByte(p.color.g * tint.g / 255.0f),
                          toByte(p.color.b * tint.b / 255.0f), toByte(p.color.a * displayedOpacity / 255.0f));
        // Clockwise spin, as node rotation.
        const float r = -p.rotation * kDegToRad;
        // Scaling by half the size makes ax and ay the half edges of the turned square. Size 10
        // without rotation gives (5, 0) and (0, 5), so the corners lie 5 away from the centre on
        // each axis.
        const float cs = std::cos(r) * half, sn = std::sin(r) * half;
        const Vec2 ax(cs, sn), ay(-sn, cs);
        const int base = static_cast<int>(vertices.size());
        // Corners run from the lower left counter-clockwise. The texture's v is 1 at the bottom
        // because it grows downwards while y grows upwards.
        vertices.push_back({world.apply(p.pos - ax - ay), col, {0, 1}});
        vertices.push_back({world.apply(p.pos + ax - ay), col, {1, 1}});
        vertices.push_back({world.apply(p.pos + ax + ay), col, {1, 0}});
        vertices.push_back({world.apply(p.pos - ax + ay), col, {0, 0}});
        // Two triangles share the diagonal from corner 0 to 2. The base moves them to this
        // particle's vertices: the second one drawn uses 4, 5, 6, 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    if (indices.empty()) return;
    if (m_additive) renderer.setBlendMode(BlendMode::Additive);
    renderer.drawTriangles(m_texture.get(), vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    // The blend mode stays set in the renderer, so it goes back to Alpha for whatever is drawn
    // next.
    if (m_additive) renderer.setBlendMode(BlendMode::Alpha);
}

}  // namespace eng
