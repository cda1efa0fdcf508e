// The waiting pizza's files: the bytes as "pizza.json" in a data folder, read as Play reads it
// (the station, every check of the pizza and the progress, a bad file kept aside), and as
// "product.json" read for the product's settings.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/system/FileUtils.h"
#include "game/services/ProductSettings.h"
#include "game/state/SavedPizza.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::string dataFolder;

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    char pattern[] = "/tmp/crustaroo-fuzz-savedgame-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) std::abort();
    dataFolder = std::string(made) + "/";
    engine::FileUtils::getInstance().setWritablePath(dataFolder);
    ::unsetenv(ProductSettings::kStoreAddressVariable);
    ::unsetenv(ProductSettings::kAnalyticsKeyVariable);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string saved = dataFolder + SavedPizza::kFileName;
    writeFile(saved, data, size);
    if (!SavedPizza::waitingStation().empty()) {
        for (const auto& [key, value] : SavedPizza::waitingProgress()) (void)SavedPizza::keptNumber(value, 0);
    }
    std::remove(saved.c_str());
    std::remove((saved + SavedPizza::kCorruptSuffix).c_str());

    const std::string product = dataFolder + ProductSettings::kFileName;
    writeFile(product, data, size);
    ProductSettings settings = ProductSettings::read();
    (void)settings;
    std::remove(product.c_str());
    return 0;
}
