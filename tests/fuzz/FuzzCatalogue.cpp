// The item catalogue: "items.json" read from the asset folder as the game does at launch, then
// every item looked at the way the stations read values.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/system/FileUtils.h"
#include "game/state/GameData.h"
#include "game/state/JsonValueFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::string assetFolder;

void readEveryValue(const engine::Value& value, int depth) {
    // Bounds the recursion, so deeply nested input cannot use up the stack; values below level 64
    // are skipped.
    if (depth > 64) return;
    switch (value.getType()) {
        case engine::Value::Type::Vector:
            for (const engine::Value& item : value.asValueVector()) readEveryValue(item, depth + 1);
            break;
        case engine::Value::Type::Map:
            for (const auto& [key, item] : value.asValueMap()) readEveryValue(item, depth + 1);
            break;
        // Each conversion is tried on each plain value whatever its type, so text is read as a
        // number too. The results are thrown away, as only the reading matters.
        default:
            (void)value.asInt();
            (void)value.asFloat();
            (void)value.asDouble();
            (void)value.asBool();
            (void)value.asString();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    // A writable array, because mkdtemp replaces the X characters in place. Each fuzzing process
    // gets a folder of its own.
    char pattern[] = "/tmp/crustaroo-fuzz-catalogue-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) std::abort();
    // The slash is needed because the file name is simply appended to this string.
    assetFolder = std::string(made) + "/";
    engine::FileUtils::getInstance().setSearchPaths({assetFolder});
    return 0;
}

// Feeds the same bytes in twice: straight to the parser, then as the catalogue file that the game
// data loads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readEveryValue(parseJsonValue(fuzz::asText(data, size), "fuzz.json"), 0);

    const std::string path = assetFolder + GameData::kCatalogueFile;
    // Mode "wb" empties the file first, so nothing of a longer earlier input remains.
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    GameData* game = GameData::getInstance();
    // The instance lives on between inputs, so it is rebuilt after the file is written.
    game->recreate();
    for (int slot = 0; slot < GameData::kSlotCount; ++slot)
        for (const auto& [key, value] : game->getSlotRecord(slot)) readEveryValue(value, 0);
    readEveryValue(engine::Value(game->getCatalogue()), 0);
    return 0;
}
