/*
 * Asks for a rating through JNIConnector and reads back what the configured product values come
 * to. A test scripts the host's answer, asks, runs frames, and then looks at the recorded "host"
 * events and the "isShow" setting. The product values are tested through the environment and
 * "product.json", which both feed ProductSettings. The fixture unsets both variables around each
 * test, so a value can only come from what the test itself sets up.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "engine/system/SettingsStore.h"
#include "game/services/JNIConnector.h"
#include "game/services/ProductSettings.h"
#include "support/GameTestHarness.h"

namespace {

// Sets an environment variable for the length of a test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv() runs, because the pointer from getenv() may no
        // longer be valid after the environment changes.
        if (const char* old = getenv(name)) old_ = old, hadOld_ = true;
        // A null value means the variable is to be absent during the test, which is not the same
        // as empty.
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Nested instances end in reverse order, so an inner override hands back the outer one's
    // state. A variable that was set but empty comes back empty, not unset.
    ~ScopedVariable() {
        if (hadOld_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string constants do.
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

class RatingTest : public GameTestHarness {
protected:
    void startWithAnswer(hosts::RateAnswer answer) {
        // The answer goes into the options before the restart, so the restarted host comes up with
        // it.
        options().rateAnswer = answer;
        restartHost();
    }
    // The argument lists of the host calls so far.
    std::vector<std::vector<std::string>> hostCalls() const {
        std::vector<std::vector<std::string>> calls;
        for (const auto& event : eventsNamed("host")) {
            // Any host call other than the rating question fails here, so a test that counts calls
            // also checks their kind.
            EXPECT_EQ(event.find("call")->asString(), "showRateme");
            std::vector<std::string> args;
            for (const engine::Value& arg : event.find("args")->asValueVector()) args.push_back(arg.asString());
            calls.push_back(args);
        }
        return calls;
    }
    // The default is false, so a setting that was never written reads the same as a refusal.
    bool agreed() { return engine::SettingsStore::getInstance().getBoolForKey("isShow", false); }

    // Members are built before SetUp() and destroyed after TearDown(), so the variables are absent
    // for the whole run of the harness.
    ScopedVariable noAddress_{ProductSettings::kStoreAddressVariable, nullptr};
    ScopedVariable noKey_{ProductSettings::kAnalyticsKeyVariable, nullptr};
};

TEST_F(RatingTest, TheHostIsGivenTheFiveTextsInOrderButNeverTheStoreAddress) {
    ScopedVariable address(ProductSettings::kStoreAddressVariable, "https://store.example/crustaroo");
    JNIConnector::getInstance()->showRateme2();
    // ASSERT, because the next check indexes the first call.
    ASSERT_EQ(hostCalls().size(), 1u);
    EXPECT_EQ(hostCalls()[0], (std::vector<std::string>{"I rate you 5 out of 5, can you please rate me?", "Crustaroo!",
                                                        "Sure!", "No Thanks", ""}))
        << "the store opens only after the parental gate";
}

TEST_F(RatingTest, YesIsRememberedAndReachesStorageWithTheNextFlush) {
    startWithAnswer(hosts::RateAnswer::Yes);
    JNIConnector* bridge = JNIConnector::getInstance();
    bridge->showRateme();
    EXPECT_FALSE(agreed()) << "the answer comes back on the next frame";
    runFrames(1);
    EXPECT_TRUE(agreed());
    EXPECT_EQ(readDataFile("settings.json").find("isShow"), std::string::npos) << "not flushed at once";
    engine::SettingsStore::getInstance().flush();
    EXPECT_NE(readDataFile("settings.json").find("isShow"), std::string::npos);

    // Drops the first question, so the counts below cover only what is asked after agreeing.
    clearEvents();
    bridge->showRateme();
    EXPECT_TRUE(hostCalls().empty()) << "once agreed, the title scene no longer asks";
    bridge->showRateme2();
    EXPECT_EQ(hostCalls().size(), 1u) << "the eating scene's star still does";
}

TEST_F(RatingTest, NoAndNoAnswerChangeNothing) {
    // Neither answer sets "isShow", so the second showRateme() asks again and two calls are
    // counted in each pass.
    for (hosts::RateAnswer answer : {hosts::RateAnswer::No, hosts::RateAnswer::None}) {
        startWithAnswer(answer);
        JNIConnector::getInstance()->showRateme();
        runFrames(2);
        EXPECT_FALSE(agreed());
        JNIConnector::getInstance()->showRateme();
        EXPECT_EQ(hostCalls().size(), 2u) << "asked again later";
    }
}

TEST_F(RatingTest, ProductValuesComeFromTheEnvironmentOrTheProductFileAndBadOnesAreRefused) {
    EXPECT_EQ(JNIConnector::getInstance()->getFlurryId(), "") << "nothing configured";
    EXPECT_EQ(ProductSettings::read().storeAddress, "");

    // No restart is needed: the getter reads the file again when called and sees the new contents
    // at once.
    writeDataFile("product.json", R"({"storeAddress": "market://details?id=game", "analyticsKey": "ABCDEFGHIJ0123456789"})");
    EXPECT_EQ(JNIConnector::getInstance()->getFlurryId(), "ABCDEFGHIJ0123456789");
    EXPECT_EQ(ProductSettings::read().storeAddress, "market://details?id=game");
    {
        ScopedVariable key(ProductSettings::kAnalyticsKeyVariable, "ZYXWVUTSRQ9876543210");
        EXPECT_EQ(JNIConnector::getInstance()->getFlurryId(), "ZYXWVUTSRQ9876543210") << "the environment first";
    }

    struct Case { const char* address; const char* key; const char* why; };
    // Each row spoils the address and the key together. The valid product.json from above is still
    // there, so the empty results also show that a refused variable does not fall back to the
    // file.
    const Case refused[] = {
        {"javascript:alert(1)", "abcdefghij0123456789", "another scheme; lower-case key"},
        {"http://store.example/x", "ABCDEFGHIJ012345678", "plain http; 19 characters"},
        {"https://store.example/a b", "ABCDEFGHIJ0123456789X", "a space; 21 characters"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.why);
        ScopedVariable address(ProductSettings::kStoreAddressVariable, c.address);
        ScopedVariable key(ProductSettings::kAnalyticsKeyVariable, c.key);
        EXPECT_EQ(JNIConnector::getInstance()->getFlurryId(), "");
        EXPECT_EQ(ProductSettings::read().storeAddress, "");
    }
    EXPECT_TRUE(logContains("is not 20 upper-case letters and digits"));

    // The scoped variables are gone by now, so the lookup reaches the broken file.
    writeDataFile("product.json", "{not json");
    EXPECT_EQ(JNIConnector::getInstance()->getFlurryId(), "");
    EXPECT_TRUE(logContains("ProductSettings: cannot read"));
}

}  // namespace
