/*
 * Keeps one headless host for all tests of the process and runs the demo and script text on it.
 * The host is made at first use, with its data and output in a scratch folder, and a global test
 * environment deletes it after the last test. A test launches the demo first and then runs
 * scripts, which act on the scene the Director holds.
 */
#include "TestHost.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/director/Director.h"
#include "hosts/common/AppFactory.h"

namespace hosts::testing {

const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("crustaroo-hosts-tests-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                      "-" + std::to_string(reinterpret_cast<uintptr_t>(&scratchFolder) & 0xffff));
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

namespace {

// Null before the first testHost() call and again after the environment's TearDown.
HeadlessHost* sharedHost = nullptr;

// Ends the host after the last test, while the engine's singletons are still alive.
class HostEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete sharedHost;
        sharedHost = nullptr;
    }
};

// Registered while globals are set up, before the tests run; googletest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new HostEnvironment());

}  // namespace

HeadlessHost& testHost() {
    if (sharedHost) return *sharedHost;
    sharedHost = new HeadlessHost();
    HeadlessHost& host = *sharedHost;
    {
        HostOptions options;
        options.headless = true;
        options.seed = 7;
        options.dataDir = scratchFolder() + "data";
        options.outDir = scratchFolder() + "out";
        std::string error;
        EXPECT_TRUE(host.start(options, &error)) << error;
    }
    return host;
}

void launchDemo() {
    HeadlessHost& host = testHost();
    engine::Director::getInstance()->reset();
    // A failed ASSERT_TRUE returns from this function only, so the calling test still goes on.
    ASSERT_TRUE(host.launch(createApplication()));
}

int runScript(const std::string& text, std::string* failure) {
    Script script;
    ScriptError error;
    if (!Script::parse(text, true, &script, &error)) {
        ADD_FAILURE() << error.toString();
        return 2;
    }
    std::string message;
    int code = testHost().runScript(script, &message);
    if (failure) *failure = message;
    return code;
}

}  // namespace hosts::testing
