// JNIConnector: the game's one point of contact with its host for what the engine does not offer:
// the rating dialog. The host is asked through the engine's host bridge (a dialog on the desktop,
// the scripted answer headless, the activity's static "showRateme" on Android) and its answer
// comes back as onRatemeYes / onRatemeNo. Once the player agreed ("isShow"), showRateme() is quiet.
// The dialog never carries the store address: a yes hands it to the store opener the application
// installs (the parental gate, then the host's "openAddress"), and the player counts as agreed
// once the store was opened; a gate closed or failed leaves the offer to come back later. With no
// opener or no store address the yes is remembered at once and nothing is opened.
#pragma once

#include <functional>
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
    // The host's answers. Yes is remembered in memory (once the store opened, when there is one to
    // open); it reaches storage with the next flush.
    void onRatemeYes();
    void onRatemeNo();
    // The analytics service's key for the host; "" when the product has none configured.
    std::string getFlurryId() const;

    static constexpr const char* kOpenAddressMethod = "openAddress";

    // The five texts of the dialog, in the order the host takes them; the last, the store
    // address, is left empty, so the host cannot open the store before a grown-up passed the gate.
    static std::vector<std::string> ratingTexts();

    // Runs on a yes with the product's store address (when it has a usable one); calls `opened`
    // if and when it opened the address.
    using StoreOpener = std::function<void(const std::string& address, std::function<void()> opened)>;
    void setStoreOpener(StoreOpener opener) { storeOpener_ = std::move(opener); }

private:
    JNIConnector();

    StoreOpener storeOpener_;
};
