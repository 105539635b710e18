#include "engine/resource/ParticleDescription.h"

#include <cmath>
#include <limits>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/PlistValue.h"

namespace eng {

namespace {
constexpr const char* kTag = "Particles";
// Far above any effect the game draws; a pool is reserved up front, so a typo such as 1e9 must not
// ask for gigabytes (or overflow the int it is kept in).
constexpr float kMaxParticles = 10000.0f;

class Reader {
public:
    Reader(const PlistValue& dict, const std::string& name) : m_dict(dict), m_name(name) {}

    float number(const char* key, float fallback = 0.0f) const {
        const PlistValue* v = m_dict.find(key);
        if (!v) return fallback;
        // Hand-edited files sometimes write numbers as <string>; those are read when they are numbers.
        // Beyond the float range counts as not a number too: it would be infinite once converted.
        const double d = v->asNumber(std::nan(""));
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return complain(key, fallback);
        return static_cast<float>(d);
    }
    bool has(const char* key) const { return m_dict.find(key) != nullptr; }

    void color(const std::string& prefix, ParticleDescription::Color& c) const {
        c.r = number((prefix + "Red").c_str());
        c.g = number((prefix + "Green").c_str());
        c.b = number((prefix + "Blue").c_str());
        c.a = number((prefix + "Alpha").c_str());
    }

private:
    float complain(const char* key, float fallback) const {
        logOnce(LogLevel::Warn, kTag, "particle-key:" + m_name + ":" + key,
                "particle file \"%s\": \"%s\" is not a number; using %g", m_name.c_str(), key, fallback);
        return fallback;
    }
    const PlistValue& m_dict;
    const std::string& m_name;
};
}  // namespace

bool ParticleDescription::parse(const std::string& plistText, ParticleDescription& out, std::string& error,
                                const std::string& nameForLog) {
    PlistValue root;
    if (!PlistValue::parse(plistText, root, error)) return false;
    if (!root.isDict()) {
        error = "the plist is not a dict";
        return false;
    }
    const Reader r(root, nameForLog);
    ParticleDescription d;
    float maxParticles = r.number("maxParticles", 100.0f);
    if (maxParticles > kMaxParticles) {
        logOnce(LogLevel::Warn, kTag, "particle-max:" + nameForLog,
                "particle file \"%s\": maxParticles %g is more than %g; using %g", nameForLog.c_str(),
                static_cast<double>(maxParticles), static_cast<double>(kMaxParticles),
                static_cast<double>(kMaxParticles));
        maxParticles = kMaxParticles;
    }
    d.maxParticles = maxParticles > 0 ? static_cast<int>(maxParticles) : 0;
    d.duration = r.number("duration");
    d.particleLifespan = r.number("particleLifespan");
    d.particleLifespanVariance = r.number("particleLifespanVariance");
    // Without a rate the emitter keeps the pool full: one new particle for each one that dies. A zero
    // lifespan shows nothing, so it emits nothing rather than dividing by zero.
    const float defaultRate =
        d.particleLifespan > 0 ? static_cast<float>(d.maxParticles) / d.particleLifespan : 0.0f;
    d.emissionRate = r.number("emissionRate", defaultRate);
    d.angle = r.number("angle");
    d.angleVariance = r.number("angleVariance");
    d.speed = r.number("speed");
    d.speedVariance = r.number("speedVariance");
    d.gravity = Vec2(r.number("gravityx"), r.number("gravityy"));
    d.sourcePositionVariance = Vec2(r.number("sourcePositionVariancex"), r.number("sourcePositionVariancey"));
    d.startParticleSize = r.number("startParticleSize");
    d.startParticleSizeVariance = r.number("startParticleSizeVariance");
    d.finishParticleSize = r.number("finishParticleSize");
    d.finishParticleSizeVariance = r.number("finishParticleSizeVariance");
    d.rotationStart = r.number("rotationStart");
    d.rotationStartVariance = r.number("rotationStartVariance");
    d.rotationEnd = r.number("rotationEnd");
    d.rotationEndVariance = r.number("rotationEndVariance");
    r.color("startColor", d.startColor);
    r.color("startColorVariance", d.startColorVariance);
    r.color("finishColor", d.finishColor);
    r.color("finishColorVariance", d.finishColorVariance);
    d.textureFileName = root.stringFor("textureFileName");
    d.blendAdditive = r.number("blendAdditive") != 0.0f;
    out = d;
    return true;
}

bool ParticleDescription::load(const std::string& name, ParticleDescription& out) {
    FileUtils* fu = FileUtils::getInstance();
    if (fu->fullPathForFilename(name).empty()) {
        logOnce(LogLevel::Warn, kTag, "particle:" + name, "particle file not found: \"%s\"", name.c_str());
        return false;
    }
    std::string error;
    if (!parse(fu->getStringFromFile(name), out, error, name)) {
        logOnce(LogLevel::Warn, kTag, "particle:" + name, "particle file \"%s\" skipped: %s", name.c_str(),
                error.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
