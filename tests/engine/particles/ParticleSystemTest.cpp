// Particle systems: loading real files (named and embedded textures), bad files giving an empty
// system with one clear line, emission over time, stop / reset / duration, motion in both modes,
// the position types, and drawing in one batch.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/system/Random.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "ParticleTestSupport.h"

using namespace engine;

namespace {

// Checks particle loading, birth, motion and drawing by stepping a system and comparing counts,
// positions, log lines or pixels with figures worked out by hand. A system comes either from a
// plist through create or from a config through createWithConfig, and then moves only when update
// is called, mostly through run in ticks of 1/60 s. Tests that read the log have to build their
// LogCapture before calling create, because loading reports while it runs. Simulation tests pass a
// null texture, since births and motion can be checked without one.
constexpr float kFrame = 1.0f / 60.0f;

// Calls update directly instead of going through the Scheduler, so the system needs no running
// parent and the number of ticks is exactly the number asked for.
void run(ParticleSystem& system, int frames) {
    for (int i = 0; i < frames; ++i) system.update(kFrame);
}

// Emission follows maxParticles / lifespan: 60 over 0.5 s is 120 a second, or two births per tick
// of run. Duration keeps its default, which has to mean endless emission, as the 600-frame row of
// the rate test relies on it. Tests that need an end set duration themselves.
ParticleConfig steadyConfig(int maxParticles, float lifespan) {
    ParticleConfig config;
    config.configName = "test";
    config.maxParticles = maxParticles;
    config.lifespan = lifespan;
    config.hasStartSize = true;
    config.startSize = 8;
    return config;
}

// Writes a file into a fresh folder for this test and returns its full path.
std::string writeTemp(const std::string& name, const std::string& content) {
    // The test's name becomes a folder, so two tests can use the same file name without
    // overwriting each other. It has to be called from inside a running test, because GoogleTest
    // returns null here otherwise.
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "particles" / info->name();
    std::filesystem::create_directories(folder);
    std::filesystem::path path = folder / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller loads it. Binary mode keeps the deliberately odd bytes of some rows
    // unchanged.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

}  // namespace

TEST(ParticleSystemLoad, NamedTextureBesideThePlist) {
    REQUIRE_GL();
    particle_test::LogCapture log;
    RefPtr<ParticleSystem> system = ParticleSystem::create(particle_test::fixture("named.plist"));
    // ASSERT rather than EXPECT: the lines below dereference the texture, so the test has to end
    // here if loading failed.
    ASSERT_TRUE(system->hasEffect()) << log.all();
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 16);
    // This is the blend pair for premultiplied alpha: source colour is added as it is, and the
    // destination is scaled by one minus source alpha.
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(system->getConfig().configName, "Named");
    EXPECT_TRUE(system->isActive()) << "a loaded system emits at once";
    EXPECT_EQ(system->getParticleCount(), 0u) << "but only on ticks";
    EXPECT_EQ(log.count(log::Level::Error), 0u) << log.all();
}

TEST(ParticleSystemLoad, EmbeddedTextureWhenTheNamedFileIsMissing) {
    REQUIRE_GL();
    particle_test::LogCapture log;
    // Kept in a variable because the same string is later the first part of the texture's cache
    // key.
    const std::string path = particle_test::fixture("embedded.plist");
    RefPtr<ParticleSystem> system = ParticleSystem::create(path);
    ASSERT_TRUE(system->hasEffect()) << log.all();
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 16);
    // Falling back still leaves a trace: the log has to name the file that was not found and say
    // that the embedded copy was used, although the load succeeds.
    EXPECT_TRUE(log.contains("no-such-petal.png")) << log.all();
    EXPECT_TRUE(log.contains("embedded copy")) << log.all();
    // Compares pointers, so the cache must hold the very texture the system draws with and not a
    // second one decoded from the same data.
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey(path + "#embedded").get(), system->getTexture())
        << "cached under the file's key";
}

TEST(ParticleSystemLoad, BadFilesGiveAnEmptySystemAndOneClearLine) {
    REQUIRE_GL();   // the texture rows must fail for their own reason, not for want of GL
    // Rows that start from this text already have a usable count and lifespan, so the reason they
    // report has to come from the key they add.
    const std::string good =
        "<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>1</real>";
    struct Case { std::string name; std::string content; const char* reason; const char* why; };
    // Each reason is a fragment the log must contain, and why only labels a failure. The notpng
    // row names its own plist as the texture: that file does exist beside the plist, so the load
    // gets past the search and fails at decoding.
    const Case cases[] = {
        {"garbage.plist", "\x89PNG not a plist", "not well-formed XML", "not XML"},
        {"binary.plist", "bplist00\x01\x02\x03", "binary plist not supported", "binary plist"},
        {"nomax.plist", particle_test::plist("<key>particleLifespan</key><real>1</real>"
                                             "<key>textureFileName</key><string>dot.png</string>"),
         "missing key 'maxParticles'", "missing key"},
        {"type.plist", particle_test::plist(good + "<key>angle</key><dict/><key>textureFileName</key><string>x.png</string>"),
         "bad value: 'angle'", "bad type"},
        {"base64.plist", particle_test::plist(good + "<key>textureImageData</key><string>H4sI$$$$</string>"),
         "not valid base64", "garbage base64"},
        {"truncated.plist", particle_test::plist(good + "<key>textureImageData</key><string>H4sIAAAAAAACAwH5AAb/iVBORw0KGgo=</string>"),
         "truncated", "truncated gzip"},
        {"nofile.plist", particle_test::plist(good + "<key>textureFileName</key><string>nowhere.png</string>"),
         "texture 'nowhere.png' not found", "named texture missing, nothing embedded"},
        {"escape.plist", particle_test::plist(good + "<key>textureFileName</key><string>../particles/dot.png</string>"),
         "refused", "a name climbing out of the folders"},
        {"absolute.plist", particle_test::plist(good + "<key>textureFileName</key><string>/etc/passwd</string>"),
         "refused", "an absolute name"},
        {"notpng.plist", particle_test::plist(good + "<key>textureFileName</key><string>notpng.plist</string>"),
         "could not be decoded", "a named file that is no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = writeTemp(c.name, c.content);
        // Made anew for each row and after the file is written, so the count of one error below
        // covers this load alone.
        particle_test::LogCapture log;
        RefPtr<ParticleSystem> system = ParticleSystem::create(path);
        EXPECT_FALSE(system->hasEffect());
        // Exactly one error: a second line for the same fault would fail the row just as silence
        // would. The two checks after it require both the path and the reason.
        ASSERT_EQ(log.count(log::Level::Error), 1u) << log.all();
        EXPECT_TRUE(log.contains(path)) << "the line names the file: " << log.all();
        EXPECT_TRUE(log.contains(c.reason)) << log.all();
        // An empty system accepts everything and does nothing.
        system->resetSystem();
        // Ticking after a reset shows that resetSystem can't make a system without an effect start
        // emitting.
        run(*system, 10);
        EXPECT_EQ(system->getParticleCount(), 0u);
        system->stopSystem();
        EXPECT_FALSE(system->isActive());
    }
}

TEST(ParticleSystemLoad, MissingAndOversizedFiles) {
    {
        particle_test::LogCapture log;
        RefPtr<ParticleSystem> system = ParticleSystem::create("no-such-effect.plist");
        EXPECT_FALSE(system->hasEffect());
        EXPECT_TRUE(log.contains("particles: no-such-effect.plist: not found")) << log.all();
    }
    {
        // 8 << 20 is 8,388,608 bytes, so this file is one byte over 8 MiB. Its content is blanks,
        // which are no plist either; expecting the size message means the size has to be reported
        // ahead of any parse error.
        const std::string path = writeTemp("huge.plist", std::string((8u << 20) + 1, ' '));
        particle_test::LogCapture log;
        RefPtr<ParticleSystem> system = ParticleSystem::create(path);
        EXPECT_FALSE(system->hasEffect());
        EXPECT_TRUE(log.contains("too large")) << log.all();
    }
}

TEST(ParticleEmission, RateIsMaxParticlesOverLifespan) {
    // Expected is rate times time, capped at maxParticles. Row one: 60 / 0.5 = 120 a second for 15
    // frames (0.25 s) gives 30. Row three: 200 / 2.2 is about 90.9 in one second. Row five: 10 /
    // 100 = 0.1 a second, so it takes all 6000 frames (100 s) to reach 10.
    struct Case { int maxParticles; float lifespan; int frames; size_t expected; const char* why; };
    const Case cases[] = {
        {60, 0.5f, 15, 30, "120 per second: two a frame"},
        {60, 6.0f, 180, 30, "10 per second for 3 s"},
        {200, 2.2f, 60, 90, "about 91 per second for 1 s"},
        {60, 0.5f, 600, 60, "steady state holds about maxParticles"},
        {10, 100.0f, 6000, 10, "never more than maxParticles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(steadyConfig(c.maxParticles, c.lifespan), nullptr);
        run(*system, c.frames);
        // One particle of slack allows for rounding in the summed frame times, which can move a
        // birth or a death to the neighbouring tick. The cap checked next has no slack.
        EXPECT_NEAR(static_cast<double>(system->getParticleCount()), static_cast<double>(c.expected), 1.0);
        EXPECT_LE(system->getParticleCount(), static_cast<size_t>(c.maxParticles));
    }
}

TEST(ParticleEmission, StopLetsLiveParticlesFinish) {
    // Lifespans vary at random in this test, so a fixed seed gives the same lives on every run.
    random::seed(7);
    ParticleConfig config = steadyConfig(60, 0.5f);
    config.lifespanVariance = 0.15f;
    RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(config, nullptr);
    // One second is longer than the longest life, 0.5 + 0.15 = 0.65 s, so by now particles are
    // dying as well as being born.
    run(*system, 60);
    const size_t alive = system->getParticleCount();
    // Guards the checks below: with few or no particles alive, they would say little about what
    // stopping does.
    ASSERT_GT(alive, 40u);
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    run(*system, 1);
    EXPECT_GT(system->getParticleCount(), 0u) << "live particles are not removed by stop";
    EXPECT_LE(system->getParticleCount(), alive) << "and none are born";
    // With the single frame above this makes 40 frames, about 0.667 s, just past the 0.65 s that
    // the youngest particle could still have had left.
    run(*system, 39);   // 0.65 s after the stop: beyond the longest life
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_TRUE(system->isIdle());

    RefPtr<ParticleSystem> stoppedAtOnce = ParticleSystem::createWithConfig(config, nullptr);
    stoppedAtOnce->stopSystem();
    run(*stoppedAtOnce, 60);
    EXPECT_EQ(stoppedAtOnce->getParticleCount(), 0u) << "stopped before any tick: shows nothing";
}

TEST(ParticleEmission, DurationEndsEmissionAndResetRestartsIt) {
    ParticleConfig config = steadyConfig(60, 0.5f);
    config.duration = 0.15;   // the bite's petal pop
    RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(config, nullptr);
    // Eight frames are about 0.133 s, still short of the 0.15 s duration. The ninth reaches it,
    // and that tick still gives its two births, hence 18 and not 16.
    run(*system, 8);
    EXPECT_TRUE(system->isActive());
    run(*system, 1);
    EXPECT_FALSE(system->isActive()) << "0.15 s is nine frames";
    EXPECT_EQ(system->getParticleCount(), 18u) << "nine frames of two births";
    // Frame 14 is about 0.233 s in, well under the 0.5 s life, so nothing has died. An unchanged
    // 18 therefore means no births, not births balanced by deaths.
    run(*system, 5);
    EXPECT_EQ(system->getParticleCount(), 18u);

    // Reset has to clear the elapsed time as well as the particles. If the old 0.15 s were kept,
    // the second burst would end early and fall short of 18.
    system->resetSystem();
    EXPECT_EQ(system->getParticleCount(), 0u) << "reset removes every particle";
    EXPECT_TRUE(system->isActive());
    run(*system, 9);
    EXPECT_EQ(system->getParticleCount(), 18u) << "and the burst runs again in full";

    ParticleConfig once = steadyConfig(60, 0.5f);
    // Zero is a real duration, not a mark for endless: emission ends with the first tick, after
    // its two births. Both are still alive after ten frames, about 0.167 s into a 0.5 s life.
    once.duration = 0;
    RefPtr<ParticleSystem> oneTick = ParticleSystem::createWithConfig(once, nullptr);
    run(*oneTick, 10);
    EXPECT_EQ(oneTick->getParticleCount(), 2u) << "duration 0: one tick's worth";
}

TEST(ParticleEmission, AdvancesWithTheSchedulerOnlyWhileRunning) {
    // This scheduler belongs to the Director and is shared by the whole process, so the test has
    // to take its nodes out again before it ends.
    Scheduler& scheduler = Director::getInstance()->getScheduler();
    RefPtr<Node> stage = Node::create();
    RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(steadyConfig(60, 0.5f), nullptr);
    stage->addChild(system);
    scheduler.update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 0u) << "not running yet";
    // Entering the parent is enough to start the child. Five ticks of two births then give the 10
    // expected below.
    stage->onEnter();
    for (int i = 0; i < 5; ++i) scheduler.update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 10u);
    stage->onExit();
    scheduler.update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 10u) << "paused with the node";
    stage->cleanup();
    // Nothing is asserted here: one more tick of the shared scheduler after cleanup merely has to
    // pass without trouble while the nodes still exist.
    scheduler.update(kFrame);
}

TEST(ParticleEmission, LongStallCountsAsAQuarterSecond) {
    RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(steadyConfig(1000, 1.0f), nullptr);
    // 1000 particles over 1 s is 1000 births a second. The step of 10 s is cut to 0.25 s, which
    // gives 250; uncut, it would be time enough for ten times maxParticles.
    system->update(10.0f);
    EXPECT_NEAR(static_cast<double>(system->getParticleCount()), 250.0, 1.0);
    system->update(-1.0f);
    EXPECT_NEAR(static_cast<double>(system->getParticleCount()), 250.0, 1.0) << "a negative step does nothing";
}

TEST(ParticleMotion, GravityAndRadiusModes) {
    {
        ParticleConfig config = steadyConfig(1, 10.0f);
        config.speed = 60;
        config.angle = 0;
        config.gravityY = -60;
        RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(config, nullptr);
        run(*system, 1);
        ASSERT_EQ(system->getParticleCount(), 0u) << "first birth after one interval (10 s)";
    }
    // 600 / 10 = 60 births a second, one per tick. Particles live 10 s, so none dies during these
    // runs and index 0 stays the first one born.
    ParticleConfig config = steadyConfig(600, 10.0f);   // one birth every 1/60 s
    config.speed = 60;
    config.angle = 90;
    config.gravityX = 30;
    RefPtr<ParticleSystem> gravity = ParticleSystem::createWithConfig(config, nullptr);
    run(*gravity, 1);
    ASSERT_EQ(gravity->getParticleCount(), 1u);
    EXPECT_EQ(gravity->getParticlePosition(0), Vec2(0, 0)) << "born at the spawn point, drawn there this frame";
    // The first tick only gave birth, so these 60 are the particle's full second of motion.
    // Upward: 60 units a second for 1 s is 60. Sideways: each tick adds 30 / 60 = 0.5 to the
    // velocity and then moves by velocity / 60, so x = 0.5 × (1 + 2 + … + 60) / 60 = 0.5 × 1830 /
    // 60 = 15.25.
    run(*gravity, 60);
    Vec2 p = gravity->getParticlePosition(0);
    EXPECT_NEAR(p.y, 60, 0.5) << "angle 90 flies up (y up)";
    EXPECT_NEAR(p.x, 15.25, 0.5) << "gravity x pushes right: velocity first, then position";

    ParticleConfig radius = steadyConfig(600, 10.0f);
    radius.emitterType = ParticleConfig::EmitterType::Radius;
    radius.angle = 90;
    radius.maxRadius = 100;
    // With -1 the radius stays at maxRadius for the whole life, so the particle circles at 100. A
    // value of 0 is different and is tried below.
    radius.minRadius = -1;
    radius.rotatePerSecond = 90;
    RefPtr<ParticleSystem> circling = ParticleSystem::createWithConfig(radius, nullptr);
    run(*circling, 1);
    p = circling->getParticlePosition(0);
    EXPECT_NEAR(p.x, 0, 1e-3);
    // The position is minus (cos, sin) of the angle times the radius: at 90 degrees that is (0,
    // -100). After one second at 90 degrees a second the angle is 180, which gives (100, 0).
    EXPECT_NEAR(p.y, -100, 1e-3) << "radius mode starts below the origin at angle 90";
    run(*circling, 60);
    p = circling->getParticlePosition(0);
    EXPECT_NEAR(p.x, 100, 0.1) << "a quarter turn counter-clockwise in one second";
    EXPECT_NEAR(p.y, 0, 0.1);

    radius.minRadius = 0;   // spirals in to the origin over its life
    RefPtr<ParticleSystem> spiral = ParticleSystem::createWithConfig(radius, nullptr);
    // One tick for the birth and 300 for motion make 5 s of a 10 s life, so the radius has shrunk
    // from 100 to 50. The length is compared because the particle has also been turning.
    run(*spiral, 301);
    EXPECT_NEAR(spiral->getParticlePosition(0).length(), 50, 0.2) << "half the life, half the radius";
}

TEST(ParticleMotion, PositionTypesDecideWhetherParticlesFollowTheNode) {
    // Expected positions are in the node's own space. The particle is born with the node at x =
    // 100; when the node goes to 150, a particle that stays behind reads -50. Raising the parent
    // by 30 then lowers only the free particle to -30, since a relative one rises with the parent.
    struct Case { ParticleSystem::PositionType type; Vec2 afterNodeMove; Vec2 afterParentMove; const char* why; };
    const Case cases[] = {
        {ParticleSystem::PositionType::Free, {-50, 0}, {-50, -30}, "free: stays in the world"},
        {ParticleSystem::PositionType::Relative, {-50, 0}, {-50, 0}, "relative: follows the parent only"},
        {ParticleSystem::PositionType::Grouped, {0, 0}, {0, 0}, "grouped: moves with the node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Node> parent = Node::create();
        ParticleConfig config = steadyConfig(600, 10.0f);
        config.positionType = c.type;
        RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(config, nullptr);
        parent->addChild(system);
        system->setPosition(100, 100);
        run(*system, 1);
        system->stopSystem();
        // No tick follows, so any change in the position read below comes from moving the nodes
        // alone.
        system->setPosition(150, 100);
        Vec2 p = system->getParticlePosition(0);
        EXPECT_NEAR(p.x, c.afterNodeMove.x, 1e-3);
        EXPECT_NEAR(p.y, c.afterNodeMove.y, 1e-3);
        parent->setPosition(0, 30);
        p = system->getParticlePosition(0);
        EXPECT_NEAR(p.x, c.afterParentMove.x, 1e-3);
        EXPECT_NEAR(p.y, c.afterParentMove.y, 1e-3);
    }
}

class ParticleDrawing : public engine::test::GLTest {};

TEST_F(ParticleDrawing, AllParticlesInOneDrawCallTintedAndFaded) {
    ParticleConfig config = steadyConfig(100, 2.0f);   // 50 a second
    config.sourcePositionVarianceX = 40;
    config.sourcePositionVarianceY = 40;
    // Walks over pointers into config itself, so both colours change in place. With green and blue
    // at zero from start to finish, age can't alter the hue.
    for (float* colour : {config.startColor, config.finishColor}) {
        colour[1] = 0;
        colour[2] = 0;
    }
    // A square of 100 reaches 50 from its middle, while births stray at most 40 on either axis, so
    // the pixel at the node's position lies inside each one.
    config.startSize = 100;   // big red squares, each covering the centre
    RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(config, nullptr);
    system->setPosition(128, 128);
    // 50 a second for 30 frames (0.5 s) is about 25 particles, none of them near the end of its 2
    // s life.
    run(*system, 30);
    ASSERT_GT(system->getParticleCount(), 20u);

    // The pixel is read only after the frame has ended, when the batch has been drawn.
    auto drawAndRead = [&](uint8_t opacity) {
        system->setOpacity(opacity);
        beginScreenFrame();
        system->visit(renderer(), DrawState{});
        endScreenFrame();
        return engine::test::readPixel(128, 128);
    };
    EXPECT_TRUE(engine::test::pixelNear(drawAndRead(255), Color4B{255, 0, 0, 255}));
    // The counters describe the last finished frame, so they have to be read before drawAndRead is
    // called again with opacity 0.
    EXPECT_EQ(renderer().getDrawCallsLastFrame(), 1u) << "one batch for every particle";
    EXPECT_EQ(renderer().getQuadsLastFrame(), system->getParticleCount());
    EXPECT_TRUE(engine::test::pixelNear(drawAndRead(0), Color4B{0, 0, 0, 0})) << "node opacity 0 hides every particle";
}
