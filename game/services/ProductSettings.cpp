/*
 * Gathers two product values, each from its environment variable first and from a JSON file in the
 * writable folder if that gave nothing. read() fetches both, remembers where each came from for
 * the log, and passes on only those that meet the format checks. A refused value stays empty and
 * does not affect the other.
 */
#include "game/services/ProductSettings.h"

#include <jansson.h>

#include <cstdlib>
#include <vector>

#include "engine/system/Log.h"
#include "engine/system/FileUtils.h"

namespace {

// getenv gives null for an unset variable, which must not reach the std::string constructor. Unset
// and set-but-empty both come back as "", so both lead read() to the file.
std::string fromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? std::string(value) : std::string();
}

// The string member of the product file, "" when the file or the member is absent.
std::string fromFile(const std::string& path, const char* key) {
    std::vector<uint8_t> bytes;   // read through the data folder, never through a link
    engine::FileUtils::ReadResult read = engine::FileUtils::readFileCapped(path, engine::FileUtils::kMaxReadBytes, bytes);
    if (read != engine::FileUtils::ReadResult::Ok) {
        engine::log::warn("ProductSettings: '", path, "' ", engine::FileUtils::describe(read, engine::FileUtils::kMaxReadBytes));
        return "";
    }
    json_error_t error;
    // The length is passed along, so the bytes need no closing zero.
    json_t* root = json_loadb(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 0, &error);
    if (!root) {
        engine::log::warn("ProductSettings: cannot read '", path, "' (line ", error.line, ": ", error.text, ")");
        return "";
    }
    std::string value;
    // The member is borrowed from root, so its text is copied into value before json_decref frees
    // the tree. A root that is not an object gives null here, and the result is "".
    json_t* member = json_object_get(root, key);
    if (member && json_is_string(member)) value = json_string_value(member);
    else if (member) engine::log::warn("ProductSettings: '", key, "' in '", path, "' is not a string");
    json_decref(root);
    return value;
}

}  // namespace

bool ProductSettings::isUsableStoreAddress(const std::string& address) {
    if (address.empty() || address.size() > kMaxAddressLength) return false;
    // The host opens it: only the store's own schemes, no spaces or control characters.
    if (address.rfind("https://", 0) != 0 && address.rfind("market://", 0) != 0) return false;
    // Unsigned, so bytes from 0x80 up compare as 128 or more and pass; as negative chars they
    // would count as control characters.
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool ProductSettings::isUsableAnalyticsKey(const std::string& key) {
    if (key.size() != kAnalyticsKeyLength) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

ProductSettings ProductSettings::read() {
    ProductSettings settings;
    std::string address = fromEnvironment(kStoreAddressVariable);
    std::string key = fromEnvironment(kAnalyticsKeyVariable);
    std::string addressSource = kStoreAddressVariable;
    std::string keySource = kAnalyticsKeyVariable;
    // One missing value is enough to look at the file, but a value the environment gave is kept.
    if (address.empty() || key.empty()) {
        std::string folder = engine::FileUtils::getInstance().getWritablePath();
        std::string path = folder.empty() ? std::string() : folder + kFileName;
        // A missing file is normal and is passed over here, before fromFile would log it.
        if (!path.empty() && engine::FileUtils::fileExistsAtPath(path)) {
            if (address.empty()) {
                address = fromFile(path, "storeAddress");
                addressSource = path;
            }
            if (key.empty()) {
                key = fromFile(path, "analyticsKey");
                keySource = path;
            }
        }
    }
    // An empty value takes the else branch without a warning.
    if (!address.empty() && !isUsableStoreAddress(address))
        engine::log::warn("ProductSettings: the store address from ", addressSource,
                          " is not an https:// or market:// address; none is used");
    else settings.storeAddress = address;
    if (!key.empty() && !isUsableAnalyticsKey(key))
        engine::log::warn("ProductSettings: the analytics key from ", keySource,
                          " is not 20 upper-case letters and digits; none is used");
    else settings.analyticsKey = key;
    return settings;
}
