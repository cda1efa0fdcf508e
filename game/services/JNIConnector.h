// JNIConnector: the game's one point of contact with its host for what the engine does not offer:
// the rating dialog. The host is asked through the engine's host bridge (a dialog on the desktop,
// the scripted answer headless, the activity's static "showRateme" on Android) and its answer
// comes back as onRatemeYes / onRatemeNo. Once the player agreed ("isShow"), showRateme() is quiet.
#pragma once

#include <string>
#include <vector>

class JNIConnector {
public:
    static constexpr const char* kHostMethod = "showRateme";
    static constexpr const char* kAgreedKey = "isShow";
    static constexpr const char* kMessage = "I rate you 5 out of 5, can you please rate me?";
    static constexpr const char* kTitle = "Crustaroo!";
    static constexpr const char* kAcceptLabel = "Sure!";
    static constexpr const char* kDeclineLabel = "No Thanks";

    static JNIConnector* getInstance();

    // Asks for the dialog unless the player has already agreed to rate.
    void showRateme();
    // Always asks (the eating scene's star).
    void showRateme2();
    // The host's answers. Yes is remembered in memory; it reaches storage with the next flush.
    void onRatemeYes();
    void onRatemeNo();
    // The analytics service's key for the host; "" when the product has none configured.
    std::string getFlurryId() const;

    // The five texts of the dialog, in the order the host takes them; the last is the store address.
    static std::vector<std::string> ratingTexts();

private:
    JNIConnector();
};
