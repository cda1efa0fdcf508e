// Trace lines: every event the engine reports prints as one JSON line exactly in the form the
// headless trace promises (field names, order, types, time with two decimals), and stays valid JSON
// whatever bytes its strings hold.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/director/Director.h"
#include "engine/system/HostBridge.h"
#include "engine/scene/Scene.h"
#include "tests/engine/files/FilesTestSupport.h"

using namespace engine;

namespace {
// The alias adds nothing to the shared fixture. It gives these tests their own suite name, while
// folder_, files() and the recorded events_ come from FilesTest.
class TraceLinesTest : public files_test::FilesTest {};
}  // namespace

TEST_F(TraceLinesTest, EveryEventPrintsAsTheTraceShowsIt) {
    Director* director = Director::getInstance();
    director->reset();
    // Empty files are enough, because a name only has to resolve through the search path. The name
    // missing.mp3 is deliberately not written, so that its event shows handle -1.
    files_test::writeText(folder_ + "pop.mp3", "");
    files_test::writeText(folder_ + "music.mp3", "");
    files().setSearchPaths({folder_});
    SettingsStore::getInstance().reload();
    AudioEngine& audio = AudioEngine::getInstance();
    audio.setBackend(std::make_unique<RecordingBackend>());

    // The scene starts while the clock is still at 0.00, and the single 0.5 s frame then moves it
    // on. Every later call happens without another frame, which is why all the other lines carry
    // 0.50.
    director->runWithScene(Scene::create());
    director->mainLoop(0.5f);
    int handle = audio.playEffect("pop.mp3");
    audio.stopEffect(handle);
    audio.playEffect("missing.mp3");
    audio.playBackgroundMusic("music.mp3", true);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    SettingsStore::getInstance().setBoolForKey("First", true);
    SettingsStore::getInstance().setIntegerForKey("image22", 3);
    SettingsStore::getInstance().flush();
    HostBridge::getInstance().call("showRateme", {"a", "b \"c\""});

    // The engine picks the handle, so the expected lines are built from the returned value instead
    // of a fixed number.
    const std::string h = std::to_string(handle);
    const std::vector<std::string> expected = {
        R"({"t":0.00,"event":"scene","name":"Scene"})",
        R"({"t":0.50,"event":"sound","file":"pop.mp3","handle":)" + h + "}",
        R"({"t":0.50,"event":"sound-stop","handle":)" + h + "}",
        R"({"t":0.50,"event":"sound","file":"missing.mp3","handle":-1})",
        R"({"t":0.50,"event":"music","op":"play","file":"music.mp3","loop":true})",
        R"({"t":0.50,"event":"music","op":"pause"})",
        R"({"t":0.50,"event":"music","op":"resume"})",
        R"({"t":0.50,"event":"setting","key":"First","value":true})",
        R"({"t":0.50,"event":"setting","key":"image22","value":3})",
        R"({"t":0.50,"event":"flush"})",
        R"({"t":0.50,"event":"host","call":"showRateme","args":["a","b \"c\""]})",
    };
    std::vector<std::string> lines;
    // Comparing the whole list, not single lines, also catches an extra, absent or reordered
    // event.
    for (const trace::Event& event : events_) lines.push_back(event.toJson());
    EXPECT_EQ(lines, expected);

    // The audio engine and the director are singletons that outlive this test, so the recording
    // backend and the scene are taken out again.
    audio.setBackend(nullptr);
    director->reset();
}

TEST(TraceQuoting, AnyBytesAndNumbersMakeValidJson) {
    struct Case { std::string bytes; std::string json; const char* why; };
    const Case cases[] = {
        {"plain /tmp/d", R"("plain /tmp/d")", "ASCII as it is"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\x95", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\x95\"", "good UTF-8 as it is"},
        {"a\"b\\c\n\r\t", R"("a\"b\\c\n\r\t")", "the usual escapes"},
        {std::string("\x01\x1F\x7F\0z", 5), R"("\u0001\u001f\u007f\u0000z")", "C0 controls, DEL and NUL"},
        {"\xC2\x85\xE2\x80\xA8\xE2\x80\xA9", R"("\u0085\u2028\u2029")", "C1 controls and line separators"},
        {"caf\xE9!", R"("caf\ufffd!")", "a byte of another encoding"},
        {"\x80\xBF", R"("\ufffd\ufffd")", "stray continuation bytes"},
        {"\xC0\xAF\xE0\x80\xAF", R"("\ufffd\ufffd\ufffd\ufffd\ufffd")", "overlong forms"},
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")", "a surrogate"},
        {"\xF4\x90\x80\x80\xF5\xFF", R"("\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd")", "past U+10FFFF, and bytes no UTF-8 has"},
        {"\xE2\x82", R"("\ufffd\ufffd")", "a sequence cut at the end"},
        {"\xE2\x82z\xF0\x9F\x8D", R"("\ufffd\ufffdz\ufffd\ufffd\ufffd")", "cut sequences before more text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(trace::jsonQuote(c.bytes), c.json);
    }

    // Field names go through the same quoting as string values, so the FF byte in the key is
    // replaced too.
    trace::Event event{1.5, "setting", {{"key\xFF", "v\x01"}, {"value", std::nan("")}, {"far", -HUGE_VAL}}};
    EXPECT_EQ(event.toJson(), R"({"t":1.50,"event":"setting","key\ufffd":"v\u0001","value":null,"far":null})")
        << "names and numbers too: JSON has no nan or inf";
}
