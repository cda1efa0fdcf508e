// Gallery benchmark: the gallery must stay fast and small however many pictures the player saved.
// For data folders of 10, 100 and 1000 screen-sized pictures it reports the time to build the
// gallery (build_ms), the time of a frame while a finger swipes back and forth over its first ten
// pages (frame_ms, frame_max_ms), and what the gallery holds: decoded pages and texture bytes,
// right after building and at most while swiping. Only the first two should grow with the count.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/system/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/director/Director.h"
#include "engine/render/EglContext.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/keepsakes/GalleryScene.h"
#include "game/keepsakes/PictureStore.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWide = 768, kScreenHigh = 1024;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kSwipePages = 10;     // the finger travels over this many pages, whatever the count
constexpr float kSwipeStep = 40;    // units a frame: a brisk swipe, a new page every ~19 frames

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The headless GL context and the Director, made once for the whole program.
class Engine {
public:
    // Never destroyed: the renderer's GL objects live in the context until the process ends.
    static Engine& get() {
        static Engine* engine = new Engine();
        return *engine;
    }
    bool ready() const { return context_ != nullptr; }
    // The Director as a fresh run finds it, drawing into the context.
    void resetDirector() {
        Director* director = Director::getInstance();
        director->reset();
        director->setScreenSize(kScreenWide, kScreenHigh);
        director->setViewTarget(context_->getFramebuffer(), kScreenWide, kScreenHigh);
    }

private:
    Engine() {
        // Missing-picture warnings would drown the figures; errors still show.
        log::setSink([](log::Level level, std::string_view message) {
            if (level == log::Level::Error)
                std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(message.size()), message.data());
        });
        context_ = EglContext::create(kScreenWide, kScreenHigh);
        if (!context_ || !context_->makeCurrent()) {
            context_.reset();
            return;
        }
        resetDirector();
        Director* director = Director::getInstance();
        if (!director->getRenderer().isReady() && !director->getRenderer().init()) {
            context_.reset();
            return;
        }
#ifdef CRUSTAROO_ASSET_DIR
        FileUtils::getInstance().setSearchPaths({std::string(CRUSTAROO_ASSET_DIR) + "/"});
#endif
    }
    std::unique_ptr<EglContext> context_;
};

// Data folders of saved pictures, written once per count and removed when the program ends.
class PictureFolders {
public:
    static PictureFolders& get() {
        static PictureFolders folders;
        return folders;
    }
    // A folder holding IMGE_1.png .. IMGE_<count>.png, each a plate-like picture of the screen.
    const std::string& folderWith(int count) {
        auto found = folders_.find(count);
        if (found != folders_.end()) return found->second;
        std::string folder = root_ + std::to_string(count) + "/";
        std::filesystem::create_directories(folder);
        for (int number = 1; number <= count; ++number) picture(number).savePngAtomically(folder + PictureStore::fileName(number), true);
        return folders_[count] = folder;
    }
    ~PictureFolders() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }

private:
    PictureFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "crustaroo-gallery-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (const char* made = mkdtemp(buffer.data())) root_ = std::string(made) + "/";
    }
    // A table colour of its own, a white plate and a pizza disc with a bite out of it: small as a
    // PNG, yet decoded and uploaded at full size like the pictures the eating station saves.
    static Image picture(int number) {
        std::vector<uint8_t> rgba(static_cast<size_t>(kScreenWide) * kScreenHigh * 4);
        const float cx = kScreenWide / 2.0f, cy = kScreenHigh / 2.0f;
        const float biteX = cx + 150 + static_cast<float>(number % 7) * 10, biteY = cy - 120;
        for (int y = 0; y < kScreenHigh; ++y)
            for (int x = 0; x < kScreenWide; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kScreenWide + x) * 4];
                float r = std::hypot(x - cx, y - cy), bite = std::hypot(x - biteX, y - biteY);
                if (r < 260 && bite > 60) {
                    p[0] = 230; p[1] = 170; p[2] = 70;
                } else if (r < 330) {
                    p[0] = 250; p[1] = 250; p[2] = 245;
                } else {
                    p[0] = static_cast<uint8_t>(60 + number * 37 % 150);
                    p[1] = static_cast<uint8_t>(90 + number * 53 % 120);
                    p[2] = 60;
                }
                p[3] = 255;
            }
        return Image(kScreenWide, kScreenHigh, std::move(rgba));
    }
    std::string root_;
    std::map<int, std::string> folders_;
};

// Points the game at a data folder of `count` pictures, with the counter saying as much.
bool useFolderOf(int count, benchmark::State& state) {
    if (!Engine::get().ready()) {
        state.SkipWithError("no headless EGL context");
        return false;
    }
    Engine::get().resetDirector();
    FileUtils::getInstance().setWritablePath(PictureFolders::get().folderWith(count));
    SettingsStore::getInstance().reload();
    SettingsStore::getInstance().setIntegerForKey(PictureStore::kCounterKey, count);
    return true;
}

GalleryScene* galleryOf(Scene* scene) {
    return scene && !scene->getChildren().empty() ? dynamic_cast<GalleryScene*>(scene->getChildren().front().get())
                                                  : nullptr;
}

// Bytes of every distinct texture the node's tree holds.
size_t textureBytes(const Node* node, std::set<const Texture2D*>& seen) {
    size_t bytes = 0;
    if (auto* sprite = dynamic_cast<const Sprite*>(node))
        if (Texture2D* texture = sprite->getTexture(); texture && seen.insert(texture).second)
            bytes += static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4;
    for (const RefPtr<Node>& child : node->getChildren()) bytes += textureBytes(child.get(), seen);
    return bytes;
}
size_t textureBytes(const Node* node) {
    std::set<const Texture2D*> seen;
    return textureBytes(node, seen);
}

void BM_GalleryBuild(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (!useFolderOf(count, state)) return;
    double totalMs = 0;
    size_t decoded = 0, bytes = 0, pages = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        RefPtr<Scene> scene = GalleryScene::createScene();
        double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        GalleryScene* gallery = galleryOf(scene.get());
        if (!gallery) {
            state.SkipWithError("the gallery did not build");
            return;
        }
        pages = gallery->getPageCount();
        decoded = std::max(decoded, gallery->getDecodedPageCount());
        bytes = std::max(bytes, textureBytes(gallery));
    }
    state.counters["pictures"] = static_cast<double>(count);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["build_ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["decoded_pages"] = static_cast<double>(decoded);
    state.counters["texture_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    TextureCache::getInstance().removeAll();
}

void BM_GallerySwipeFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (!useFolderOf(count, state)) return;
    Director* director = Director::getInstance();
    RefPtr<Scene> scene = GalleryScene::createScene();
    GalleryScene* gallery = galleryOf(scene.get());
    if (!gallery || gallery->getPageCount() != static_cast<size_t>(count)) {
        state.SkipWithError("the gallery does not show every picture");
        return;
    }
    director->runWithScene(scene.get());
    for (int frame = 0; frame < 30; ++frame) director->mainLoop(kFrameSeconds);   // warm up
    glFinish();   // else the first timed frame waits for the warm-up's drawing too

    // One finger held down, sweeping left over the first pages and back again.
    const float lastX = -static_cast<float>(std::min(count, kSwipePages) - 1) * kScreenWide;
    const float y = kScreenHigh / 2.0f;
    float fingerX = kScreenWide / 2.0f, direction = -1;
    TouchDispatcher& touches = director->getTouchDispatcher();
    touches.touchBegan(0, Vec2(fingerX, y));

    double totalMs = 0, maxMs = 0;
    size_t decoded = 0, bytes = 0;
    for (auto _ : state) {
        float stripX = gallery->getStrip()->getPositionX();
        if (direction < 0 && stripX <= lastX) direction = 1;
        else if (direction > 0 && stripX >= 0) direction = -1;
        fingerX += direction * kSwipeStep;

        Clock::time_point start = Clock::now();
        touches.touchMoved(0, Vec2(fingerX, y));
        director->mainLoop(kFrameSeconds);
        glFinish();   // the frame is done when the software rasteriser is
        double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        maxMs = std::max(maxMs, ms);
        decoded = std::max(decoded, gallery->getDecodedPageCount());
        bytes = std::max(bytes, textureBytes(gallery));
    }
    touches.touchEnded(0, Vec2(fingerX, y));
    state.counters["pictures"] = static_cast<double>(count);
    state.counters["frame_ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["frame_max_ms"] = maxMs;
    state.counters["decoded_pages"] = static_cast<double>(decoded);
    state.counters["texture_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    director->reset();
    TextureCache::getInstance().removeAll();
}

BENCHMARK(BM_GalleryBuild)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GallerySwipeFrame)
    ->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
