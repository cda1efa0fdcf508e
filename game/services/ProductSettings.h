// ProductSettings: the two values of the product that are not the game's own: the address of the
// game's page in the app store (shown by the rating dialog) and the analytics service's key
// handed to the host. Never built in: read from the environment (CRUSTAROO_STORE_ADDRESS,
// CRUSTAROO_ANALYTICS_KEY), else from "product.json" in the writable folder
// ({"storeAddress": "...", "analyticsKey": "..."}); empty when unset or unusable (one log line).
#pragma once

#include <cstddef>
#include <string>

struct ProductSettings {
    static constexpr const char* kFileName = "product.json";
    static constexpr const char* kStoreAddressVariable = "CRUSTAROO_STORE_ADDRESS";
    static constexpr const char* kAnalyticsKeyVariable = "CRUSTAROO_ANALYTICS_KEY";
    static constexpr size_t kAnalyticsKeyLength = 20;
    static constexpr size_t kMaxAddressLength = 2048;
    // Two short strings: a file over this is not the product's and is not read.
    static constexpr size_t kMaxFileBytes = 64u << 10;

    std::string storeAddress;   // "https://..." or "market://..."; anything else is refused
    std::string analyticsKey;   // 20 upper-case letters and digits; anything else is refused

    // Read afresh at every call: both are asked for rarely.
    static ProductSettings read();

    static bool isUsableStoreAddress(const std::string& address);
    static bool isUsableAnalyticsKey(const std::string& key);
};
