// Helpers for the file and settings tests: a fresh temporary folder per test, the writable
// directory pointed at it, and captured log lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/system/Log.h"
#include "engine/system/Trace.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"

namespace files_test {

inline std::string makeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "crustaroo-files-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern + "/";
}

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points the writable directory at a fresh folder, captures log lines and trace events, and
// puts everything back afterwards.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = makeTempFolder();
        files().setWritablePath(folder_);
        savedSearchPaths_ = files().getSearchPaths();
        engine::log::setSink([this](engine::log::Level, std::string_view line) { logLines_.emplace_back(line); });
        listener_ = engine::trace::addListener([this](const engine::trace::Event& e) { events_.push_back(e); });
    }
    void TearDown() override {
        engine::trace::removeListener(listener_);
        engine::log::setSink({});
        files().setSearchPaths(savedSearchPaths_);
        files().setWritablePath(folder_);   // not left on a broken folder for later tests
        std::filesystem::remove_all(folder_);
    }
    static engine::FileUtils& files() { return engine::FileUtils::getInstance(); }

    // Log lines that mention text.
    int linesMentioning(const std::string& text) const {
        int count = 0;
        for (const std::string& line : logLines_) count += line.find(text) != std::string::npos;
        return count;
    }

    std::string folder_;
    std::vector<std::string> savedSearchPaths_;
    std::vector<std::string> logLines_;
    std::vector<engine::trace::Event> events_;
    int listener_ = 0;
};

}  // namespace files_test
