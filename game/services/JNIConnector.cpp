/*
 * Puts the rating question to the host and turns its text answer into a stored agreement. The
 * constructor registers the answer handler, so answers are heard only after the first
 * getInstance(). showRateme() checks the agreement before asking, while onRatemeYes() is what sets
 * it.
 */
#include "game/services/JNIConnector.h"

#include "engine/system/Log.h"
#include "engine/system/HostBridge.h"
#include "engine/system/SettingsStore.h"
#include "game/services/ProductSettings.h"

JNIConnector* JNIConnector::getInstance() {
    static JNIConnector* instance = new JNIConnector();   // lives as long as the process
    return instance;
}

JNIConnector::JNIConnector() {
    engine::HostBridge::getInstance().setAnswerHandler([](const std::string& method, const std::string& answer) {
        // An answer to another method is dropped without a log line.
        if (method != kHostMethod) return;
        if (answer == "yes") getInstance()->onRatemeYes();
        else if (answer == "no") getInstance()->onRatemeNo();
        else engine::log::warn("JNIConnector: unknown answer '", answer, "' to ", method);
    });
}

std::vector<std::string> JNIConnector::ratingTexts() {
    return {kMessage, kTitle, kAcceptLabel, kDeclineLabel, ""};
}

void JNIConnector::showRateme() {
    if (engine::SettingsStore::getInstance().getBoolForKey(kAgreedKey, false)) return;
    showRateme2();
}

void JNIConnector::showRateme2() { engine::HostBridge::getInstance().call(kHostMethod, ratingTexts()); }

void JNIConnector::onRatemeYes() {
    // Captures nothing, so the opener can keep it and call it after this method has returned.
    auto agree = [] { engine::SettingsStore::getInstance().setBoolForKey(kAgreedKey, true); };
    std::string address = ProductSettings::read().storeAddress;   // empty: the product's settings logged why
    if (address.empty() || !storeOpener_) {
        agree();
        return;
    }
    storeOpener_(address, agree);
}

// Nothing is stored, so the next showRateme() asks again.
void JNIConnector::onRatemeNo() {}

std::string JNIConnector::getFlurryId() const { return ProductSettings::read().analyticsKey; }
