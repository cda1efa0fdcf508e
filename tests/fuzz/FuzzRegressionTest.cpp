// Every input a fuzz target once crashed on, in tests/fuzz/regressions/<target>/, played again
// through the same target code in the normal (ASan and UBSan) build: a fault that comes back
// fails here. The targets' entry points are renamed for this build (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define FUZZ_TARGET(name)                                              \
    extern "C" int name##Initialize(int* argc, char*** argv);           \
    extern "C" int name##OneInput(const uint8_t* data, size_t size);
FUZZ_TARGET(fuzzParticles)
FUZZ_TARGET(fuzzCatalogue)
FUZZ_TARGET(fuzzSettings)
FUZZ_TARGET(fuzzPng)
FUZZ_TARGET(fuzzScript)
FUZZ_TARGET(fuzzSavedGame)

namespace {

using Initialize = int (*)(int*, char***);
using OneInput = int (*)(const uint8_t*, size_t);

// Plays each file of the target's folder; returns how many there were.
size_t replay(const std::string& target, Initialize initialize, OneInput oneInput) {
    initialize(nullptr, nullptr);
    size_t played = 0;
    const std::filesystem::path folder = std::filesystem::path(CRUSTAROO_FUZZ_REGRESSIONS) / target;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(oneInput(bytes.data(), bytes.size()), 0);
        ++played;
    }
    return played;
}

}  // namespace

TEST(FuzzRegressions, Particles) { replay("particles", fuzzParticlesInitialize, fuzzParticlesOneInput); }
TEST(FuzzRegressions, Catalogue) { EXPECT_GE(replay("catalogue", fuzzCatalogueInitialize, fuzzCatalogueOneInput), 1u); }
TEST(FuzzRegressions, Settings) { replay("settings", fuzzSettingsInitialize, fuzzSettingsOneInput); }
TEST(FuzzRegressions, Png) { EXPECT_GE(replay("png", fuzzPngInitialize, fuzzPngOneInput), 1u); }
TEST(FuzzRegressions, Script) { replay("script", fuzzScriptInitialize, fuzzScriptOneInput); }
TEST(FuzzRegressions, SavedGame) { EXPECT_GE(replay("savedgame", fuzzSavedGameInitialize, fuzzSavedGameOneInput), 1u); }
