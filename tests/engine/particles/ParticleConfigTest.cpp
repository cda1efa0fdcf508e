// Particle file checks: the loose number forms real files use, blend factor rewriting, the
// warnings that let loading go on, and every error that must refuse a file.
#include <climits>

#include <gtest/gtest.h>

#include "engine/scene/ParticleConfig.h"
#include "ParticleTestSupport.h"

using namespace engine;

namespace {

// The smallest body that parse accepts. Tests append it after their own keys, and because the
// later of two duplicates wins, it would override a maxParticles or particleLifespan given
// earlier. Tests of those keys therefore write their bodies without it.
const std::string kRequired =
    "<key>maxParticles</key><integer>60</integer>\n"
    "<key>particleLifespan</key><real>0.5</real>\n"
    "<key>textureFileName</key><string>dot.png</string>\n";

// Wraps the body in a complete plist and parses it under the name test.plist, which is the name
// that log lines carry. On success the result is in config; on refusal the reason is in error.
bool parse(const std::string& body, ParticleConfig& config, std::string& error) {
    return ParticleConfig::parse(particle_test::plist(body), "test.plist", config, error);
}

}  // namespace

TEST(ParticleConfig, AcceptsTheNumberFormsToolsWrite) {
    // The member pointer lets one table check different fields. A null field means the row tests
    // acceptance alone.
    struct Case { std::string body; float ParticleConfig::*field; float expected; const char* why; };
    const Case cases[] = {
        {"<key>angle</key><integer>90</integer>", &ParticleConfig::angle, 90, "a real key written as <integer>"},
        {"<key>angle</key><string> -45.5 </string>", &ParticleConfig::angle, -45.5f, "a number in a string"},
        {"<key>angle</key><real>+.25</real>", &ParticleConfig::angle, 0.25f, "sign and no leading digit"},
        {"<key>speed</key><real>1e2</real>", &ParticleConfig::speed, 100, "exponent form"},
        {"<key>speed</key><true/>", &ParticleConfig::speed, 1, "<true/> is 1 for a number"},
        {"<key>speed</key><real/>", &ParticleConfig::speed, 0, "empty element: the default"},
        {"<key>speed</key><real>3</real><key>speed</key><real>7</real>", &ParticleConfig::speed, 7,
         "a duplicate key: the later value"},
        {"<key>FinishParticleSizeVariance</key><real>4</real>", &ParticleConfig::finishSizeVariance, 4,
         "a key in the wrong letter case"},
        {"<key>particleLifeSpanVariance</key><real>0.1</real>", &ParticleConfig::lifespanVariance, 0.1f,
         "a known spelling slip"},
        {"<key>startColorRed</key><real>0.2</real>", nullptr, 0, "keys in any order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new config for each row keeps a value parsed earlier from passing for this one, which
        // matters most for the row that expects the default.
        ParticleConfig config;
        std::string error;
        ASSERT_TRUE(parse(c.body + kRequired, config, error)) << error;
        if (c.field) {
            // Values such as 0.1 have no exact float form, so the comparison allows the few
            // last-place steps that FLOAT_EQ tolerates.
            EXPECT_FLOAT_EQ(config.*(c.field), c.expected);
        }
    }
}

TEST(ParticleConfig, IntegerKeysRoundAndWarn) {
    particle_test::LogCapture log;
    ParticleConfig config;
    std::string error;
    // The body names no texture file and is still accepted, because textureImageData alone meets
    // the need for a texture. It also carries its own maxParticles, since the shared one would win
    // as the later duplicate.
    ASSERT_TRUE(parse("<key>maxParticles</key><real>59.9</real>"
                      "<key>particleLifespan</key><real>1</real>"
                      "<key>emitterType</key><string>1.0</string>"
                      "<key>positionType</key><integer>7</integer>"
                      "<key>textureImageData</key><string>AAAA</string>",
                      config, error))
        << error;
    // The fraction is cut off, not rounded to the nearest number, so 59.9 gives 59 where rounding
    // would give 60.
    EXPECT_EQ(config.maxParticles, 59) << "maxParticles rounds down";
    // The string "1.0" passes as the whole number 1, which selects the radius emitter.
    EXPECT_EQ(config.emitterType, ParticleConfig::EmitterType::Radius);
    // An unknown position type falls back with a warning, unlike an unknown emitter type, which
    // refuses the file.
    EXPECT_EQ(config.positionType, ParticleConfig::PositionType::Free) << "an unknown position type is free";
    EXPECT_TRUE(log.contains("not a whole number")) << log.all();
    EXPECT_TRUE(log.contains("positionType 7")) << log.all();
}

TEST(ParticleConfig, DefaultsWhenKeysAreAbsent) {
    ParticleConfig config;
    std::string error;
    ASSERT_TRUE(parse(kRequired, config, error)) << error;
    // Here -1 is a marker and not a length of time, so code using duration has to test for it
    // before counting down.
    EXPECT_EQ(config.duration, -1) << "no duration: forever";
    // The flag is needed because a size of 0 is a legal value and could not also mean that the key
    // was absent.
    EXPECT_FALSE(config.hasStartSize) << "start size comes from the texture";
    // As with duration, -1 marks a missing key. A negative size written in a file is clamped to 0
    // instead.
    EXPECT_EQ(config.finishSize, -1);
    // Colours start and finish at full white and opaque with no start variance, so a file without
    // colour keys shows its texture unchanged.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(config.startColor[i], 1);
        EXPECT_EQ(config.finishColor[i], 1);
        EXPECT_EQ(config.startColorVariance[i], 0);
    }
    EXPECT_EQ(config.blend, BlendFunc::ALPHA_PREMULTIPLIED);
}

// When colours already carry their alpha, multiplying by source alpha again would darken soft
// edges. A source of 770 is therefore drawn as 1, while the destination stays as written: (770,
// 771) becomes (1, 771) and (770, 1) becomes (1, 1).
TEST(ParticleConfig, BlendFactorsAreRewrittenForPremultipliedDrawing) {
    struct Case { std::string keys; BlendFunc drawn; bool warns; const char* why; };
    // An unusable factor replaces the whole pair, not just its own half: (12345, 1) ends as (1,
    // 771), losing the valid destination of 1. The pair (0x0306, 0) shows that other known factors
    // pass through without a warning.
    const Case cases[] = {
        {"<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>771</integer>",
         {1, 771}, false, "straight alpha becomes premultiplied alpha"},
        {"<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>",
         {1, 1}, false, "additive glow"},
        {"<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>771</integer>",
         {1, 771}, false, "already premultiplied"},
        {"<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>1</integer>",
         {1, 1}, false, "additive"},
        {"<key>blendFuncSource</key><string>0x0306</string><key>blendFuncDestination</key><integer>0</integer>",
         {0x0306, 0}, false, "hex in a string; other factors as written"},
        {"<key>blendAdditive</key><true/>", {1, 1}, false, "the older additive key alone"},
        {"<key>blendAdditive</key><string>YES</string><key>blendFuncSource</key><integer>1</integer>"
         "<key>blendFuncDestination</key><integer>771</integer>",
         {1, 771}, true, "factor keys win over a contradicting blendAdditive"},
        {"<key>blendFuncSource</key><integer>12345</integer><key>blendFuncDestination</key><integer>1</integer>",
         {1, 771}, true, "unknown factor: the defaults"},
        {"<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>776</integer>",
         {1, 771}, true, "SRC_ALPHA_SATURATE is a source factor only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        particle_test::LogCapture log;
        ParticleConfig config;
        std::string error;
        ASSERT_TRUE(parse(c.keys + kRequired, config, error)) << error;
        // Source and destination are compared separately, so a failure tells which half went
        // wrong.
        EXPECT_EQ(config.blend.src, c.drawn.src);
        EXPECT_EQ(config.blend.dst, c.drawn.dst);
        // Checks just whether something was warned about; the exact wording is covered by the
        // tests further down.
        EXPECT_EQ(log.count(log::Level::Warn) > 0, c.warns) << log.all();
    }
}

TEST(ParticleConfig, RefusesBadFilesWithTheReason) {
    // The required keys are kept apart so that a row can leave one out or give it a bad value.
    // With the shared body, a bad maxParticles would be replaced by the later 60 and the file
    // accepted.
    const std::string life = "<key>particleLifespan</key><real>0.5</real>";
    const std::string max = "<key>maxParticles</key><integer>60</integer>";
    const std::string texture = "<key>textureFileName</key><string>dot.png</string>";
    struct Case { std::string body; const char* reason; const char* why; };
    // Limits are tried just past their edge where possible: 0 and 10001 against 1..10000, and 3601
    // for the lifespan. Sizes are judged together with their variance, so 4000 with 200 reaches
    // 4200 and is refused although 4000 alone is under 4096. For acceleration the magnitude
    // counts, so -100001 fails as well.
    const Case cases[] = {
        {life + texture, "missing key 'maxParticles'", "no maxParticles"},
        {max + texture, "missing key 'particleLifespan'", "no lifespan"},
        {max + life, "missing key", "no texture at all"},
        {max + life + "<key>textureFileName</key><string></string>", "missing key", "an empty texture name"},
        {kRequired + "<key>angle</key><dict/>", "bad value: 'angle' must be a number, not <dict>", "a dict for a number"},
        {kRequired + "<key>angle</key><array><real>1</real></array>", "bad value", "an array for a number"},
        {max + life + "<key>textureFileName</key><integer>3</integer>", "must be a <string>", "a number for a name"},
        {kRequired + "<key>angle</key><real>abc</real>", "is not a number", "text that is no number"},
        {kRequired + "<key>angle</key><real>nan</real>", "is not a number", "nan"},
        {kRequired + "<key>angle</key><string>inf</string>", "is not a number", "inf"},
        {kRequired + "<key>angle</key><real>1e999</real>", "is not a number", "beyond a double"},
        {kRequired + "<key>angle</key><real>1,5</real>", "is not a number", "a decimal comma"},
        {kRequired + "<key>rotationIsDir</key><string>maybe</string>", "is not a boolean", "a bad boolean"},
        {"<key>maxParticles</key><integer>0</integer>" + life + texture, "maxParticles must be 1..10000", "zero particles"},
        {"<key>maxParticles</key><integer>10001</integer>" + life + texture, "maxParticles must be 1..10000", "too many"},
        {max + "<key>particleLifespan</key><real>0</real>" + texture, "particleLifespan must be > 0", "zero life"},
        {max + "<key>particleLifespan</key><real>3601</real>" + texture, "particleLifespan must be", "too long a life"},
        {kRequired + "<key>particleLifespanVariance</key><real>-4000</real>", "particleLifespanVariance", "huge variance"},
        {kRequired + "<key>emitterType</key><integer>2</integer>", "bad emitter type", "unknown emitter"},
        {kRequired + "<key>startParticleSize</key><real>4000</real><key>startParticleSizeVariance</key><real>200</real>",
         "absurd value: 'startParticleSize'", "a size over 4096 with its variance"},
        {kRequired + "<key>maxRadius</key><real>200000</real>", "absurd value: 'maxRadius'", "a huge radius"},
        {kRequired + "<key>gravityy</key><real>-100001</real>", "absurd value: 'gravityy'", "a huge acceleration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ParticleConfig config;
        std::string error;
        EXPECT_FALSE(parse(c.body, config, error));
        // The reason is matched as a part of the message, so wording around it may change without
        // breaking the table.
        EXPECT_NE(error.find(c.reason), std::string::npos) << "error was: " << error;
    }
}

// Keys are read in one fixed order whatever the file's order, and the first fault is the reason;
// a refused file logs nothing of the checks after it, and a named effect is named in every line.
TEST(ParticleConfig, ReasonsAndWarningsFollowTheReadingOrder) {
    // Built once for the rows without a configName. With one, the name follows in brackets before
    // the colon, as in the first row.
    const std::string prefix = "particles: test.plist: ";
    // A null error means the file must be accepted. The log holds the complete expected lines in
    // order, and an empty list means that nothing at all may be logged.
    struct Case { std::string body; const char* error; std::vector<std::string> log; const char* why; };
    // Most refused rows hold two faults, and the error shows which was found first. With
    // emitterType 3 and speed 200000, both are unacceptable, but the emitter type is reported. In
    // the last row only the source factor is given, so the warning pairs 12345 with the default
    // destination 771.
    const Case cases[] = {
        {"<key>configName</key><string>Pop</string><key>startColorRed</key><real>255</real>" + kRequired, nullptr,
         {"particles: test.plist (Pop): 'startColorRed' is 255, outside 0..1 (written as 0..255?); clamped per particle"},
         "the effect's name joins the file's in later lines"},
        {"<key>textureFileName</key><integer>3</integer><key>angle</key><dict/>"
         "<key>maxParticles</key><integer>60</integer><key>particleLifespan</key><real>0.5</real>",
         "bad value: 'angle' must be a number, not <dict>", {}, "angle is read before the texture, wherever it sits"},
        {"<key>maxParticles</key><integer>0</integer><key>textureFileName</key><string>dot.png</string>",
         "missing key 'particleLifespan'", {}, "a missing key before a bad count"},
        {"<key>maxParticles</key><integer>0</integer><key>particleLifespan</key><real>0</real>"
         "<key>textureFileName</key><string>dot.png</string>",
         "maxParticles must be 1..10000 (got 0)", {}, "the count before the life"},
        {kRequired + "<key>emitterType</key><integer>3</integer><key>speed</key><real>200000</real>",
         "bad emitter type: emitterType must be 0 or 1 (got 3)", {}, "the emitter type before the limits of two keys"},
        {kRequired + "<key>positionType</key><integer>7</integer><key>speed</key><real>200000</real>",
         "absurd value: 'speed' 200000 with variance 0 is beyond 100000", {},
         "refused: no warning about the position type follows"},
        {kRequired + "<key>blendFuncSource</key><integer>12345</integer><key>positionType</key><integer>9</integer>"
         "<key>startParticleSize</key><real>-5</real><key>emissionRate</key><real>30</real>",
         nullptr,
         {prefix + "a negative particle size is clamped to 0", prefix + "positionType 9 is not 0..2; using 0 (free)",
          prefix + "blend factors (12345, 771) are not usable; using (1, 771)",
          prefix + "emissionRate is ignored; the rate is maxParticles / particleLifespan"},
         "accepted: sizes, then position type, then blending, then the ignored rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        particle_test::LogCapture log;
        ParticleConfig config;
        std::string error;
        // Parse must succeed exactly when the row has no error text.
        EXPECT_EQ(parse(c.body, config, error), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
        // The captured entries are reduced to their text, so the whole list can be compared at
        // once. A missing, extra or reordered line then fails, which a search for single phrases
        // would not show.
        std::vector<std::string> lines;
        for (const auto& line : log.lines) lines.push_back(line.text);
        EXPECT_EQ(lines, c.log);
    }
}

// Integer keys take any number a file writes; one far outside int is held at the int limit
// instead of being converted with undefined results.
TEST(ParticleConfig, HugeIntegerValuesStayInRange) {
    // The warning also decides how many are expected: one when it is set, none when it is null.
    struct Case { std::string keys; const char* warning; int yCoordFlipped; const char* why; };
    // The hex value 0xFFFFFFFF is 4294967295 and is held at 2147483647. Likewise 3e9 ends at that
    // limit, where a wrapped conversion would give -1294967296. A limit value is still checked
    // afterwards, so as a blend factor it is refused by the usual rule.
    const Case cases[] = {
        {"<key>blendFuncSource</key><real>1e20</real>", "blend factors (2147483647, 771) are not usable", 0,
         "a huge source factor"},
        {"<key>blendFuncDestination</key><string>0xFFFFFFFF</string>", "blend factors (1, 2147483647) are not usable",
         0, "the largest hex a string may hold"},
        {"<key>yCoordFlipped</key><real>-1e20</real>", nullptr, INT_MIN, "a huge negative flag"},
        {"<key>yCoordFlipped</key><real>3e9</real>", nullptr, INT_MAX, "just past int: the limit, not a wrapped negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        particle_test::LogCapture log;
        ParticleConfig config;
        std::string error;
        ASSERT_TRUE(parse(c.keys + kRequired, config, error)) << error;
        // This holds for all four rows: two have their unusable factors replaced by the default
        // pair, and two give no blend keys.
        EXPECT_EQ(config.blend, BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_EQ(config.yCoordFlipped, c.yCoordFlipped);
        // The yCoordFlipped rows expect no warning, so holding a number at the limit is silent by
        // itself. The warning in the other two comes from the blend check.
        EXPECT_EQ(log.count(log::Level::Warn), c.warning ? 1u : 0u) << log.all();
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning)) << log.all();
        }
    }
}
