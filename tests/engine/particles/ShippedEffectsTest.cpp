// The game's three effects, loaded from the built assets, behave as their numbers promise:
// a short petal pop, a fountain near its cap at the end of emission, a steady lava glow.
#include <gtest/gtest.h>

#include "engine/system/Random.h"
#include "engine/scene/ParticleSystem.h"
#include "ParticleTestSupport.h"

using namespace engine;

TEST(ShippedEffects, LoadCleanAndRunAsDesigned) {
    REQUIRE_GL();
    struct Checkpoint { int frame; size_t least, most; bool active; };
    struct Case { const char* file; std::vector<Checkpoint> checkpoints; const char* why; };
    const Case cases[] = {
        {"Flower.plist", {{9, 18, 18, false}, {48, 0, 0, false}},
         "0.15 s of two crumbs a frame; all gone within 0.8 s of the bite"},
        {"ending_particle.plist", {{150, 170, 200, false}, {330, 0, 0, false}},
         "near the cap of 200 when emission ends at 2.5 s; the last star fades by about 5 s"},
        {"LavaFlow.plist", {{600, 40, 60, true}, {1800, 40, 60, true}}, "holds 40 to 60 bubbles, forever"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        random::seed(7);
        particle_test::LogCapture log;
        RefPtr<ParticleSystem> system = ParticleSystem::create(std::string(CRUSTAROO_ASSET_DIR) + "/" + c.file);
        ASSERT_TRUE(system->hasEffect()) << log.all();
        for (const auto& line : log.lines)   // every texture is found by name: no fallback note either
            EXPECT_EQ(line.level, log::Level::Info) << line.text;
        system->resetSystem();
        int frame = 0;
        for (const Checkpoint& point : c.checkpoints) {
            for (; frame < point.frame; ++frame) system->update(1.0f / 60.0f);
            SCOPED_TRACE(testing::Message() << "at frame " << frame);
            EXPECT_GE(system->getParticleCount(), point.least);
            EXPECT_LE(system->getParticleCount(), point.most);
            EXPECT_EQ(system->isActive(), point.active);
        }
    }
}
