// scene_bench: the real scenes of the game, driven headless, measured one by one. Modes (one JSON
// line per result on standard output):
//   scene_bench scenes DATA_DIR        every scene entered straight from the scene table, run into a
//                                      steady state, then frames counted: heap allocations made by
//                                      our code, draw calls, frame time (to glFinish)
//   scene_bench save-stall DATA_DIR    the eating station with the host's asynchronous background
//                                      work: frames after a tap on the save button that miss the
//                                      budget (16.7 ms or 1.5 x the steady frame, the larger), each
//                                      frame's time, and as many frames before the tap over it
//   scene_bench gallery DATA_DIR       time from making the gallery to its first whole frame (the
//                                      page shown decoded and drawn)
//   scene_bench played DATA_DIR SCRIPT OUT_DIR
//                                      the script played with every frame drawn, as a window draws
//                                      them: per scene, frames played, frames that went to GL,
//                                      the most draw calls and the most overdraw (fragments per
//                                      screen pixel) of a frame
// Exit 1 when the host cannot start, 2 on bad arguments.
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/app/CreateApplication.h"
#include "game/app/SceneFlow.h"
#include "game/keepsakes/GalleryScene.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

using engine::Director;
using Clock = std::chrono::steady_clock;

constexpr int kSettleFrames = 180;    // 3 s: transitions, hints and intros are over
constexpr int kMeasuredFrames = 600;  // 10 s: the one-second repeats (the oven's hum) and the slower loops
constexpr int kSaveFrames = 90;       // the tap's frame and the 89 after it

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// One frame as the player gets it: the frame, then the driver done with it.
double timedFrame(hosts::HeadlessHost& host) {
    auto start = Clock::now();
    host.runFrame();
    glFinish();
    return msSince(start);
}

void showScene(const char* name) {
    for (const SceneChange& row : SceneFlow::table())
        if (std::strcmp(row.to, name) == 0) {
            Director::getInstance()->replaceScene(row.createScene().get());
            return;
        }
}

bool tapNode(const char* name) {
    std::string whyNot;
    hosts::ScriptPoint point;
    point.nodePath = name;
    std::optional<engine::Vec2> at = hosts::ScriptRunner::resolvePoint(point, &whyNot);
    if (!at) {
        std::fprintf(stderr, "scene_bench: %s\n", whyNot.c_str());
        return false;
    }
    engine::TouchDispatcher& touches = Director::getInstance()->getTouchDispatcher();
    touches.touchBegan(0, *at);
    touches.touchEnded(0, *at);
    return true;
}

int measureScenes(hosts::HeadlessHost& host) {
    const char* scenes[] = {"HomeScene", "PrivacyScene",   "GalleryScene",   "TronBanhScene",
                            "RollScene", "TronBanhScene2", "SotCaChua",      "VeBanhScene",
                            "NuongBanhScene", "CutScene",  "AnBanh"};
    engine::Renderer& renderer = Director::getInstance()->getRenderer();
    for (const char* name : scenes) {
        showScene(name);
        for (int i = 0; i < kSettleFrames; ++i) host.runFrame();
        std::string running = Director::getInstance()->getActiveScene()->getDescription();
        uint64_t allocationsMax = 0, allocationsTotal = 0, libraryTotal = 0;
        uint32_t drawCallsMax = 0, drawnFrames = 0;
        float overdrawMax = 0;
        std::vector<double> times;
        times.reserve(kMeasuredFrames);
        for (int i = 0; i < kMeasuredFrames; ++i) {
            uint64_t ownBefore = bench::ownAllocations(), libraryBefore = bench::libraryAllocations();
            auto start = Clock::now();
            host.runFrame();
            glFinish();
            double ms = msSince(start);
            uint64_t own = bench::ownAllocations() - ownBefore;
            libraryTotal += bench::libraryAllocations() - libraryBefore;
            times.push_back(ms);   // the vector's room was reserved: no allocation of ours
            allocationsMax = std::max(allocationsMax, own);
            allocationsTotal += own;
            drawCallsMax = std::max(drawCallsMax, renderer.getDrawCallsLastFrame());
            drawnFrames += renderer.wasLastFrameDrawn();
            overdrawMax = std::max(overdrawMax, renderer.getOverdrawLastFrame());
        }
        std::printf("{\"scene\":\"%s\",\"running\":\"%s\",\"allocs_max\":%llu,\"allocs_per_frame\":%.3f,"
                    "\"library_mallocs_per_frame\":%.3f,\"draw_calls_max\":%u,\"frame_ms\":%.3f,"
                    "\"drawn_frames\":%u,\"overdraw_max\":%.3f}\n",
                    name, running.c_str(), static_cast<unsigned long long>(allocationsMax),
                    static_cast<double>(allocationsTotal) / kMeasuredFrames,
                    static_cast<double>(libraryTotal) / kMeasuredFrames, drawCallsMax, median(times), drawnFrames,
                    overdrawMax);
        std::fflush(stdout);
    }
    return 0;
}

int measureSaveStall(hosts::HeadlessHost& host) {
    Director* director = Director::getInstance();
    director->setBackgroundWork(Director::BackgroundWork::Asynchronous);   // as on a device
    showScene("AnBanh");
    for (int i = 0; i < kSettleFrames; ++i) host.runFrame();
    std::vector<double> steady;
    for (int i = 0; i < 120; ++i) steady.push_back(timedFrame(host));
    double steadyMs = median(steady);
    double budget = std::max(1000.0 / 60, steadyMs * 1.5);
    auto overBudget = [&](auto begin, auto end) {
        return static_cast<int>(std::count_if(begin, end, [&](double ms) { return ms > budget; }));
    };
    // The tap is delivered at the start of a frame, so its work counts in that frame.
    auto start = Clock::now();
    if (!tapNode("save-button")) return 1;
    host.runFrame();
    glFinish();
    std::vector<double> after{msSince(start)};
    for (int i = 1; i < kSaveFrames; ++i) after.push_back(timedFrame(host));
    int missed = overBudget(after.begin(), after.end());
    double worst = *std::max_element(after.begin(), after.end());
    director->waitForBackgroundWork();
    // The same count over the last steady frames before the tap: what the machine's load alone misses.
    int missedBefore = overBudget(steady.end() - kSaveFrames, steady.end());
    std::printf("{\"save_stall_frames\":%d,\"steady_frame_ms\":%.3f,\"budget_ms\":%.3f,\"tap_frame_ms\":%.3f,"
                "\"worst_frame_ms\":%.3f,\"steady_over_budget\":%d,\"frames_ms\":[",
                missed, steadyMs, budget, after[0], worst, missedBefore);
    for (size_t i = 0; i < after.size(); ++i) std::printf("%s%.2f", i ? "," : "", after[i]);
    std::printf("]}\n");
    return 0;
}

int measureGallery(hosts::HeadlessHost& host) {
    Director* director = Director::getInstance();
    director->setBackgroundWork(Director::BackgroundWork::Asynchronous);
    for (int i = 0; i < 30; ++i) host.runFrame();
    auto start = Clock::now();
    showScene("GalleryScene");
    int frames = 0;
    for (;;) {
        host.runFrame();
        glFinish();
        ++frames;
        auto* gallery = dynamic_cast<GalleryScene*>(director->getActiveScene()->getChildren().empty()
                                                        ? nullptr
                                                        : director->getActiveScene()->getChildren().front().get());
        // The first frame drawn with the page shown decoded (or the empty gallery) is whole.
        bool whole = gallery && (gallery->isEmptyGallery() || gallery->isPageDecoded(static_cast<size_t>(gallery->getPage())));
        if (whole && frames > 1) break;
        if (frames > 6000) {
            std::fprintf(stderr, "scene_bench: the gallery never showed its first page\n");
            return 1;
        }
    }
    double ms = msSince(start);
    std::printf("{\"gallery_open_ms\":%.3f,\"frames\":%d}\n", ms, frames);
    return 0;
}

struct PlayedScene {
    std::string name;
    uint64_t frames = 0, drawn = 0, inPart = 0, overGoal = 0;
    uint64_t allocsMax = 0, allocsTotal = 0, framesAllocating = 0;   // our code's, touches included
    uint32_t drawCallsMax = 0;
    float overdrawMax = 0;
    double overdrawSum = 0;
};
constexpr float kOverdrawGoal = 2.5f;

int measurePlayed(hosts::HeadlessHost& host, const char* scriptPath, const char* outDir) {
    hosts::Script script;
    hosts::ScriptError error;
    if (!hosts::Script::load(scriptPath, true, &script, &error)) {
        std::fprintf(stderr, "scene_bench: %s: the script cannot be read\n", scriptPath);
        return 2;
    }
    std::vector<PlayedScene> scenes;
    engine::Renderer& renderer = Director::getInstance()->getRenderer();
    uint64_t inPartBefore = renderer.getFramesDrawnInPart();
    uint64_t ownBefore = bench::ownAllocations();   // from one frame's end to the next: its touches too
    hosts::ScriptRunner runner(
        [&](bool) {
            host.runFrame();
            const uint64_t own = bench::ownAllocations() - ownBefore;
            engine::Scene* active = Director::getInstance()->getActiveScene();
            std::string name = active ? active->getDescription() : "";
            if (scenes.empty() || scenes.back().name != name) scenes.push_back({name});
            PlayedScene& scene = scenes.back();
            ++scene.frames;
            scene.drawn += renderer.wasLastFrameDrawn();
            scene.inPart += renderer.getFramesDrawnInPart() - inPartBefore;
            inPartBefore = renderer.getFramesDrawnInPart();
            scene.overdrawSum += renderer.getOverdrawLastFrame();
            scene.overGoal += renderer.getOverdrawLastFrame() > kOverdrawGoal;
            scene.drawCallsMax = std::max(scene.drawCallsMax, renderer.getDrawCallsLastFrame());
            scene.overdrawMax = std::max(scene.overdrawMax, renderer.getOverdrawLastFrame());
            scene.allocsMax = std::max(scene.allocsMax, own);
            scene.allocsTotal += own;
            scene.framesAllocating += own > 0;
            ownBefore = bench::ownAllocations();
            return true;
        },
        outDir);
    if (runner.run(script) != 0) {
        std::fprintf(stderr, "scene_bench: %s\n", runner.getFailure().c_str());
        return 1;
    }
    for (const PlayedScene& scene : scenes)
        std::printf("{\"scene\":\"%s\",\"frames\":%llu,\"drawn\":%llu,\"drawn_in_part\":%llu,"
                    "\"draw_calls_max\":%u,\"overdraw_max\":%.3f,\"overdraw_mean\":%.3f,\"frames_over_%.1f\":%llu,"
                    "\"allocs_max\":%llu,\"allocs_per_frame\":%.3f,\"frames_allocating\":%llu}\n",
                    scene.name.c_str(), static_cast<unsigned long long>(scene.frames),
                    static_cast<unsigned long long>(scene.drawn), static_cast<unsigned long long>(scene.inPart),
                    scene.drawCallsMax, scene.overdrawMax, scene.overdrawSum / static_cast<double>(scene.frames),
                    kOverdrawGoal, static_cast<unsigned long long>(scene.overGoal),
                    static_cast<unsigned long long>(scene.allocsMax),
                    static_cast<double>(scene.allocsTotal) / static_cast<double>(scene.frames),
                    static_cast<unsigned long long>(scene.framesAllocating));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool played = argc == 5 && std::strcmp(argv[1], "played") == 0;
    if (argc != 3 && !played) {
        std::fprintf(stderr, "usage: scene_bench scenes|save-stall|gallery DATA_DIR\n"
                             "       scene_bench played DATA_DIR SCRIPT OUT_DIR\n");
        return 2;
    }
    std::string mode = argv[1];
    if (mode != "scenes" && mode != "save-stall" && mode != "gallery" && mode != "played") {
        std::fprintf(stderr, "scene_bench: unknown mode '%s'\n", mode.c_str());
        return 2;
    }
    hosts::HostOptions options;
    options.headless = true;
    options.dataDir = argv[2];
    options.seed = 7;
    hosts::HeadlessHost host;
    std::string error;
    if (!host.start(options, &error) || !host.launch(createApplication())) {
        std::fprintf(stderr, "scene_bench: %s\n", error.empty() ? "the game did not start" : error.c_str());
        return 1;
    }
    int code = 0;
    if (played) {
        code = measurePlayed(host, argv[3], argv[4]);
    } else {
        for (int i = 0; i < 60; ++i) host.runFrame();
        code = mode == "scenes" ? measureScenes(host) : mode == "save-stall" ? measureSaveStall(host) : measureGallery(host);
    }
    host.stop();
    return code;
}
