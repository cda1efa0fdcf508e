/*
 * Runs the game in one process for tests: SetUp makes throwaway data and asset folders, hooks the
 * log and the trace, and starts a shared headless host, while TearDown undoes this. Each start of
 * the host also resets the game's singletons, so one test doesn't see another's state. Tests then
 * drive the game by frames and touches, and read back nodes, pixels, trace events and log lines.
 * Time moves only when frames are run, and some helpers here run them while others leave that to
 * the test.
 */
#include "support/GameTestHarness.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/system/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/director/Director.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"
#include "engine/director/TransitionScene.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/GameApplication.h"
#include "game/app/SceneFlow.h"
#include "game/gate/GateWait.h"
#include "game/keepsakes/PictureIndex.h"
#include "game/services/CalmMode.h"
#include "game/services/SoundManager.h"
#include "game/state/GameData.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/ScriptRunner.h"

namespace engine {
// The test framework finds this by argument-dependent lookup, so it must stay in the colour's own
// namespace. Without the widening to int, byte channels would be streamed as characters.
void PrintTo(const Color4B& color, std::ostream* out) {
    *out << "(" << int{color.r} << ", " << int{color.g} << ", " << int{color.b} << ", " << int{color.a} << ")";
}
}  // namespace engine

using engine::Director;
using engine::Vec2;

namespace {

// One host for the process: the GL context and the renderer's objects live as long as it.
hosts::HeadlessHost& sharedHost() {
    // Held by a pointer that is never deleted, so no destructor runs at process exit, when other
    // statics may already be gone.
    static hosts::HeadlessHost* host = new hosts::HeadlessHost();
    return *host;
}

std::string makeTempFolder(const char* what) {
    // mkdtemp replaces the six X's in place, which is why the pattern goes into a writable,
    // null-terminated buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "crustaroo-game-test-").string() + what + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    // The trailing slash lets callers append a file name directly. Failure gives an empty string,
    // which SetUp asserts on and TearDown skips.
    return made ? std::string(made) + "/" : std::string();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

}  // namespace

void GameTestHarness::SetUp() {
    dataDir_ = makeTempFolder("data");
    assetDir_ = makeTempFolder("assets");
    ASSERT_FALSE(dataDir_.empty());
    ASSERT_FALSE(assetDir_.empty());
    options_ = hosts::HostOptions();
    options_.headless = true;
    options_.dataDir = dataDir_;
    options_.assetsDir = assetDir_;
    options_.seed = 7;

    // The sink and the listener below capture this fixture, so TearDown must remove both before it
    // goes away. They are set before the host starts, so its start-up messages reach logLines_
    // too.
    engine::log::setSink([this](engine::log::Level level, std::string_view message) {
        logLines_.emplace_back(message);
        const char* name = level == engine::log::Level::Info ? "info" : level == engine::log::Level::Warn ? "warn" : "error";
        // A string_view need not end in a null, so the length is passed along with the pointer.
        std::fprintf(stderr, "[%s] %.*s\n", name, static_cast<int>(message.size()), message.data());
    });
    traceListener_ = engine::trace::addListener([this](const engine::trace::Event& event) { events_.push_back(event); });
    // A scene shown alone moves on through the game's own table, as after a launch.
    SceneFlow::install();
    startHost();
}

// Also runs after a SetUp that stopped at a failed assertion, so each step checks whether there is
// something to undo. The host stops first, while the log and trace hooks still work and its
// folders still exist.
void GameTestHarness::TearDown() {
    if (started_) sharedHost().stop();
    started_ = false;
    if (traceListener_ >= 0) engine::trace::removeListener(traceListener_);
    traceListener_ = -1;
    engine::log::setSink({});
    std::error_code ignored;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ignored);
    if (!assetDir_.empty()) std::filesystem::remove_all(assetDir_, ignored);
}

// The size is kept in options_ for restartHost. If the start fails, the assertion leaves before
// the singletons are reset, and started_ stays false so that TearDown doesn't stop the host.
void GameTestHarness::startHost(int screenWidth, int screenHeight) {
    options_.screenWidth = screenWidth;
    options_.screenHeight = screenHeight;
    if (started_) sharedHost().stop();
    std::string error;
    started_ = sharedHost().start(options_, &error);
    ASSERT_TRUE(started_) << error;
    resetGameSingletons();
}

// Both folders are kept, so the new run finds what the last one saved. started_ is still true
// after finish, so startHost calls stop as well.
void GameTestHarness::restartHost() {
    if (started_) sharedHost().finish();   // a normal end, as when the window is closed
    startHost(options_.screenWidth, options_.screenHeight);
}

void GameTestHarness::resetGameSingletons() {
    // What a new process would find: the store read from this data folder, the sound switches
    // read again, the catalogue read from the asset folders and empty caches. The host has
    // given the audio player a fresh recording backend.
    engine::SettingsStore::getInstance().reload();
    PictureIndex::forget();
    SoundManager::sharedSoundManager()->resetForNewRun();
    CalmMode::apply();
    GateWait::forgetRun();
    GameData::getInstance()->recreate();
    engine::AnimationCache::getInstance().removeAll();
    engine::SpriteFrameCache::getInstance().removeAll();
    // Cleared last, so events traced by the start and the resets above don't count for the test.
    // logLines_ is not cleared and spans restarts.
    events_.clear();
}

void GameTestHarness::launchGame() {
    ASSERT_TRUE(sharedHost().launch(std::make_unique<GameApplication>()));
    runFrames(1);
}

void GameTestHarness::showScene(engine::Scene* scene) {
    ASSERT_NE(scene, nullptr);
    Director* director = Director::getInstance();
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    runFrames(1);
}

void GameTestHarness::runFrames(int count) { sharedHost().runFrames(count); }

void GameTestHarness::advance(double seconds) {
    // The small amount taken off absorbs rounding in the division: a quotient of 30.0000000001
    // gives 30 frames, not 31, while 30.2 still rounds up to 31.
    runFrames(static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-6)));
}

bool GameTestHarness::waitForScene(const std::string& name, double maxSeconds) {
    int frames = static_cast<int>(std::ceil(maxSeconds / kFrameSeconds));
    // Checks before running a frame, so a scene already shown costs none. A matching name doesn't
    // count while a transition is still going on.
    for (int frame = 0; frame <= frames; ++frame) {
        if (!Director::getInstance()->isInTransition() && sceneName() == name) return true;
        runFrames(1);
    }
    return false;
}

void GameTestHarness::touchDown(Vec2 point, int finger) { Director::getInstance()->getTouchDispatcher().touchBegan(finger, point); }
void GameTestHarness::touchMove(Vec2 point, int finger) { Director::getInstance()->getTouchDispatcher().touchMoved(finger, point); }
void GameTestHarness::touchUp(Vec2 point, int finger) { Director::getInstance()->getTouchDispatcher().touchEnded(finger, point); }
void GameTestHarness::touchCancel(Vec2 point, int finger) {
    Director::getInstance()->getTouchDispatcher().touchCancelled(finger, point);
}

// Down and up come with no frame between or after them; the test runs frames to see what follows.
void GameTestHarness::tap(Vec2 point) {
    touchDown(point);
    touchUp(point);
}

void GameTestHarness::tap(std::string_view nodeName) {
    std::string name(nodeName);
    // Stops here when the node is missing; otherwise pointOf would return the origin and the tap
    // would land there.
    ASSERT_NE(node(name), nullptr) << "no node named '" << name << "' in " << sceneName();
    tap(pointOf(name));
}

void GameTestHarness::drag(Vec2 from, Vec2 to, int moves) {
    touchDown(from);
    for (int move = 1; move <= moves; ++move) {
        // With 4 moves from x 0 to x 100 the finger goes to 25, 50, 75 and 100, one frame each, so
        // the last move is already at the end point when the finger lifts.
        float along = static_cast<float>(move) / static_cast<float>(moves);
        touchMove(from + (to - from) * along);
        runFrames(1);
    }
    touchUp(to);
}

void GameTestHarness::drag(std::string_view fromNode, std::string_view toNode, int moves) {
    std::string from(fromNode), to(toNode);
    ASSERT_NE(node(from), nullptr) << "no node named '" << from << "'";
    ASSERT_NE(node(to), nullptr) << "no node named '" << to << "'";
    // Both points are worked out before the finger goes down, so a target that moves during the
    // drag is not followed.
    drag(pointOf(from), pointOf(to), moves);
}

engine::Scene* GameTestHarness::scene() const { return Director::getInstance()->getActiveScene(); }

engine::Node* GameTestHarness::sceneLayer() const {
    engine::Scene* shown = scene();
    if (!shown || shown->getChildren().empty()) return nullptr;
    // The scene's first child is taken as its layer, so a child placed before it would change what
    // sceneName reports.
    return shown->getChildren().front().get();
}

std::string GameTestHarness::sceneName() const {
    engine::Node* layer = sceneLayer();
    return layer ? layer->getDescription() : std::string();
}

engine::Node* GameTestHarness::node(const std::string& name) const {
    engine::Scene* shown = scene();
    return shown ? shown->findDescendantByName(name) : nullptr;
}

Vec2 GameTestHarness::pointOf(const std::string& nodeName) const {
    engine::Node* found = node(nodeName);
    // A function that returns a value can't use ASSERT, so this records the failure and goes on;
    // the return below keeps the null from being used.
    EXPECT_NE(found, nullptr) << "no node named '" << nodeName << "' in " << sceneName();
    if (!found) return {};
    std::optional<engine::Rect> box = hosts::ScriptRunner::screenBox(found);
    // A node without a screen box is touched at its own origin, converted to world space.
    return box ? box->center() : found->convertToWorldSpace(Vec2());
}

engine::Rect GameTestHarness::screenBoxOf(const std::string& nodeName) const {
    engine::Node* found = node(nodeName);
    EXPECT_NE(found, nullptr) << "no node named '" << nodeName << "' in " << sceneName();
    if (!found) return {};
    // A node that exists but has no screen box gives an empty rectangle without failing the test.
    return hosts::ScriptRunner::screenBox(found).value_or(engine::Rect());
}

engine::Size GameTestHarness::visibleSize() const { return Director::getInstance()->getVisibleSize(); }

std::vector<engine::trace::Event> GameTestHarness::eventsNamed(const std::string& event) const {
    std::vector<engine::trace::Event> found;
    for (const engine::trace::Event& each : events_)
        if (each.event == event) found.push_back(each);
    return found;
}

std::vector<std::string> GameTestHarness::soundsPlayed() const {
    std::vector<std::string> files;
    for (const engine::trace::Event& each : events_)
        if (each.event == "sound")
            if (const engine::Value* file = each.find("file")) files.push_back(file->asString());
    return files;
}

engine::RecordingBackend& GameTestHarness::recordedAudio() const {
    auto* recording = dynamic_cast<engine::RecordingBackend*>(&engine::AudioEngine::getInstance().getBackend());
    EXPECT_NE(recording, nullptr) << "the headless host plays through the recording backend";
    // Gives the reference something valid to point to after a failed check; static, so it outlives
    // the call.
    static engine::RecordingBackend none(1, false);
    return recording ? *recording : none;
}

bool GameTestHarness::logContains(const std::string& text) const {
    for (const std::string& line : logLines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

engine::Image GameTestHarness::lastFrame() const { return Director::getInstance()->captureLastFrame(); }

// Each call captures a whole frame, so a test that reads many points does better to take lastFrame
// once.
engine::Color4B GameTestHarness::pixelAt(Vec2 point) const {
    engine::Image frame = lastFrame();
    if (frame.isEmpty()) return {0, 0, 0, 0};
    // Design units are pixels; the frame's top row comes first.
    int x = static_cast<int>(std::floor(point.x));
    // Points count upwards and rows downwards: in a frame 320 high, y 0.5 is row 319 and y 319.9
    // is row 0. Floor sends -0.5 to -1, outside the frame, where a plain cast would give 0.
    int y = frame.getHeight() - 1 - static_cast<int>(std::floor(point.y));
    if (x < 0 || y < 0 || x >= frame.getWidth() || y >= frame.getHeight()) return {0, 0, 0, 0};
    const uint8_t* pixel = &frame.getData()[(static_cast<size_t>(y) * frame.getWidth() + x) * 4];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

void GameTestHarness::writeAsset(const std::string& name, const std::string& contents) {
    writeFile(assetDir_ + name, contents);
}

engine::Image GameTestHarness::solidImage(int width, int height, engine::Color4B color) {
    // The cast comes first so that the product is worked out in size_t and not in int.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t pixel = 0; pixel < rgba.size(); pixel += 4) {
        rgba[pixel] = color.r;
        rgba[pixel + 1] = color.g;
        rgba[pixel + 2] = color.b;
        rgba[pixel + 3] = color.a;
    }
    return engine::Image(width, height, std::move(rgba));
}

void GameTestHarness::writeSolidPicture(const std::string& name, int width, int height, engine::Color4B color) {
    ASSERT_TRUE(solidImage(width, height, color).savePngAtomically(assetDir_ + name, true)) << name;
}

void GameTestHarness::writeDataFile(const std::string& name, const std::string& contents) {
    writeFile(dataDir_ + name, contents);
}

std::string GameTestHarness::readDataFile(const std::string& name) const {
    std::ifstream in(dataDir_ + name, std::ios::binary);
    // A missing file and an empty one both give an empty string.
    if (!in) return "";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the search paths rather than adding to them, so lookups no longer reach the built
// assets.
void GameTestHarness::useOnlyTestAssets() { engine::FileUtils::getInstance().setSearchPaths({assetDir_}); }

std::string GameTestHarness::builtAssetDir() { return CRUSTAROO_ASSET_DIR; }

bool GameTestHarness::hasBuiltAsset(const std::string& name) {
    // Looks on the disk directly and not through the search paths, so useOnlyTestAssets doesn't
    // change the answer.
    return std::filesystem::exists(std::filesystem::path(CRUSTAROO_ASSET_DIR) / name);
}
