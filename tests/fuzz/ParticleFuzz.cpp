// The particle reader: the input is a particle plist; what it describes is made into an emitter and run
// for a few seconds of frames, so values the reader lets through must also be safe to simulate.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/resource/ParticleDescription.h"
#include "engine/scene/ParticleSystem.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::ParticleDescription description;
    std::string error;
    if (!eng::ParticleDescription::parse(text, description, error, "fuzz.plist")) return 0;
    eng::ParticleSystem* system = eng::ParticleSystem::createWithDescription(description);
    if (!system) return 0;
    system->retain();
    for (int i = 0; i < 120; ++i) system->update(1.0f / 30.0f);
    system->release();
    eng::AutoreleasePool::current().drain();
    return 0;
}
