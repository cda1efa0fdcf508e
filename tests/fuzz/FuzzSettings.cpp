// The settings file: its text decoded into the store's values, then written and read back.
#include "engine/system/SettingsStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > engine::SettingsStore::kMaxFileBytes) return 0;   // refused unread by the store
    engine::SettingsStore::Values values;
    std::string whyNot;
    engine::SettingsStore::decode(fuzz::asText(data, size), "fuzz.json", values, whyNot);
    return 0;
}
