// torture_probe: the in-process parts of the torture runs, on the real game in the headless host.
//
//   torture_probe gallery DATA_DIR WxH
//       launches, opens the gallery from the title and prints "pages N" (the pictures it shows),
//       then goes back to the title. Exit 0 when every step answered, 1 otherwise.
//   torture_probe monkey DATA_DIR WxH EVENTS SEED
//       random taps, drags, multi-finger touches and waits. After every scene change it checks
//       that the game answers: back to the title by the scene's own controls, then into a station.
//       Prints "rss EVENT KB SCENES" now and then and a last "monkey events E scenes S checks C stuck K".
//   torture_probe saver DATA_DIR WxH SAVES SEED
//       launches, goes straight to the eating table and saves SAVES pictures with bites and
//       waits between them, then goes home and quits as a player would. Prints "click" at every
//       tap on the save control; the game's events (pictures, flushes) as trace lines.
//   TORTURE_NO_LOCK=1 lets it share its data folder with another game; TORTURE_SETTING=KEY sets
//   that setting to true as it starts.
//   torture_probe soak DATA_DIR WxH MINUTES SCRIPT
//       plays SCRIPT again and again for MINUTES of game time and prints "sample MINUTE RSS_KB FDS"
//       at every minute of game time.
//   torture_probe gate DATA_DIR WxH STRETCHES MINUTES SEED
//       a child at the parental gate: two random taps a second on the shown keys of the gate (its
//       digits and "Close"), or on the parents' button that opens it when it is closed, for
//       STRETCHES stretches of MINUTES of game time, each from a gate with nothing kept. Prints
//       "stretch N passed 0|1 tries T openings O" (a stretch ends at its first pass) and a last
//       "gate stretches S passed P tries T minutes M".
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/system/SettingsStore.h"
#include "engine/system/Trace.h"
#include "engine/scene/MenuItem.h"
#include "engine/system/SettingsStore.h"
#include "game/app/SceneFlow.h"
#include "game/keepsakes/GalleryScene.h"
#include "game/gate/GateWait.h"
#include "hosts/common/AppFactory.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

using engine::Director;
using engine::Vec2;

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int openDescriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.') ++count;
        closedir(folder);
        --count;   // the one opendir holds
    }
    return count;
}

std::string activeScene() {
    engine::Scene* scene = Director::getInstance()->getActiveScene();
    return scene ? scene->getDescription() : "";
}

class Probe {
public:
    bool start(const std::string& dataDir, const std::string& screen, long seed) {
        hosts::HostOptions options;
        options.headless = true;
        options.seed = seed;
        options.dataDir = dataDir;
        if (std::sscanf(screen.c_str(), "%dx%d", &options.screenWidth, &options.screenHeight) != 2) {
            std::fprintf(stderr, "torture_probe: bad screen '%s'\n", screen.c_str());
            return false;
        }
        options.screenGiven = true;
        // Two games made to share a folder on purpose: what is beneath the lock must hold alone.
        if (const char* off = std::getenv("TORTURE_NO_LOCK"); off && off[0] == '1') options.lockDataFolder = false;
        hosts::setHostOptions(options);
        std::string error;
        if (!host_.start(options, &error)) {
            std::fprintf(stderr, "torture_probe: %s\n", error.c_str());
            return false;
        }
        if (!host_.launch(createApplication())) return false;
        // A settings change of this run's own, which no other game's write may undo.
        if (const char* key = std::getenv("TORTURE_SETTING"); key && key[0])
            engine::SettingsStore::getInstance().setBoolForKey(key, true);
        return true;
    }
    void stop() { host_.stop(); }

    void frames(int count) { host_.runFrames(count); }
    // Frames nobody looks at: the game goes on the same, the screen is not drawn.
    void quietFrames(int count) {
        for (int frame = 0; frame < count; ++frame) host_.runFrame(Director::FrameDrawing::SkipScreen);
    }

    // Runs frames until the active scene is `name` (transitions end), at most `limit` frames.
    bool reach(const std::string& name, int limit = 240) {
        for (int frame = 0; frame < limit; ++frame) {
            if (activeScene() == name && !Director::getInstance()->isInTransition()) return true;
            frames(1);
        }
        return activeScene() == name;
    }

    engine::Node* shownNode(const std::string& name) {
        engine::Scene* scene = Director::getInstance()->getActiveScene();
        engine::Node* node = scene ? scene->findDescendantByName(name) : nullptr;
        return node && hosts::ScriptRunner::isShown(node) ? node : nullptr;
    }

    std::optional<Vec2> centreOf(engine::Node* node) {
        std::optional<engine::Rect> box = hosts::ScriptRunner::screenBox(node);
        if (!box) return std::nullopt;
        return box->center();
    }

    bool tapNode(const std::string& name) {
        engine::Node* node = shownNode(name);
        if (!node) return false;
        std::optional<Vec2> at = centreOf(node);
        if (!at) return false;
        tap(*at);
        return true;
    }

    void tap(Vec2 at) {
        engine::TouchDispatcher& touches = Director::getInstance()->getTouchDispatcher();
        touches.touchBegan(0, at);
        touches.touchEnded(0, at);
    }

    // Back to the title by the controls a child would use, then into the first station. A control
    // may still be on its way in, so each is tried a few times before the game counts as stuck.
    bool answers(std::string* why) {
        static const char* const kWaysOut[] = {"home-button", "back-button", "done-button"};
        cancelFingers();
        for (int step = 0; step < 12 && activeScene() != "HomeScene"; ++step) {
            std::string before = activeScene();
            bool left = false;
            for (int attempt = 0; attempt < 6 && !left; ++attempt) {
                for (int frame = 0; frame < 60 && Director::getInstance()->isInTransition(); ++frame) frames(1);
                frames(attempt == 0 ? 2 : 30);
                bool tapped = false;
                for (const char* name : kWaysOut)
                    if (!tapped && tapNode(name)) tapped = true;
                if (!tapped) continue;
                for (int frame = 0; frame < 60 && activeScene() == before; ++frame) frames(1);
                left = activeScene() != before;
            }
            if (!left) {
                *why = "no way out of " + before + " answered";
                return false;
            }
        }
        if (!reach("HomeScene")) {
            *why = "the title was not reached (at " + activeScene() + ")";
            return false;
        }
        for (int attempt = 0; attempt < 6; ++attempt) {
            frames(attempt == 0 ? 2 : 30);
            if (tapNode("play-button") && reach("TronBanhScene", 60)) return true;
        }
        *why = "play on the title did not open the first station (at " + activeScene() + ")";
        return false;
    }

    // Fingers the monkey left down are lifted, so a check starts from a calm screen.
    void cancelFingers() {
        engine::TouchDispatcher& touches = Director::getInstance()->getTouchDispatcher();
        for (int finger = 0; finger < 5; ++finger)
            if (down_[finger]) {
                touches.touchCancelled(finger, last_[finger]);
                down_[finger] = false;
            }
    }

    int monkey(long events, long seed);
    int saver(int saves, long seed);
    int gallery();
    int soak(double minutes, const std::string& scriptFile);
    int gate(long stretches, double minutes, long seed);

private:
    hosts::HeadlessHost host_;
    bool down_[5] = {};
    Vec2 last_[5];
};

int Probe::gallery() {
    if (!reach("HomeScene")) return std::printf("no title at launch\n"), 1;
    frames(90);
    if (!tapNode("gallery-button")) return std::printf("no gallery button\n"), 1;
    if (!reach("GalleryScene")) return std::printf("the gallery did not open\n"), 1;
    frames(60);
    // Every page visited, so each picture is read whole or dropped, then the pages counted.
    auto* gallery = dynamic_cast<GalleryScene*>(Director::getInstance()->getActiveScene()->getChildren().empty()
                                                    ? nullptr
                                                    : Director::getInstance()->getActiveScene()->getChildren().front().get());
    if (!gallery) return std::printf("no gallery layer\n"), 1;
    engine::TouchDispatcher& touches = Director::getInstance()->getTouchDispatcher();
    const engine::Size visible = Director::getInstance()->getVisibleSize();
    for (int page = 0; !gallery->isEmptyGallery() && page + 1 < static_cast<int>(gallery->getPageCount()); ++page) {
        const Vec2 from(visible.width * 0.75f, visible.height / 2), to(visible.width * 0.25f, visible.height / 2);
        touches.touchBegan(0, from);
        for (int step = 1; step <= 5; ++step) {
            touches.touchMoved(0, from + (to - from) * (static_cast<float>(step) / 5));
            frames(1);
        }
        touches.touchEnded(0, to);
        frames(40);
        Director::getInstance()->waitForBackgroundWork();
        frames(1);
    }
    const int pages = gallery->isEmptyGallery() ? 0 : static_cast<int>(gallery->getPageCount());
    std::printf("pages %d\n", pages);
    if (!tapNode("done-button") && !tapNode("back-button")) return std::printf("no way out of the gallery\n"), 1;
    if (!reach("HomeScene")) return std::printf("the gallery did not lead back to the title\n"), 1;
    return 0;
}

int Probe::monkey(long events, long seed) {
    std::mt19937_64 random(static_cast<uint64_t>(seed));
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    engine::Size visible = Director::getInstance()->getVisibleSize();
    engine::TouchDispatcher& touches = Director::getInstance()->getTouchDispatcher();

    // Half the points land on a named node of the scene, so the stations are played, not only
    // the empty table; the others anywhere, a little off the screen too.
    auto somePoint = [&]() -> Vec2 {
        if (chance(0.5)) {
            std::vector<engine::Node*> named;
            std::vector<engine::Node*> open{Director::getInstance()->getActiveScene()};
            while (!open.empty()) {
                engine::Node* node = open.back();
                open.pop_back();
                if (!node) continue;
                if (!node->getName().empty() && hosts::ScriptRunner::isShown(node)) named.push_back(node);
                for (const auto& child : node->getChildren()) open.push_back(child.get());
            }
            if (!named.empty())
                if (std::optional<Vec2> at = centreOf(named[random() % named.size()]))
                    return *at + Vec2(static_cast<float>(uniform(-20, 20)), static_cast<float>(uniform(-20, 20)));
        }
        return Vec2(static_cast<float>(uniform(-10, visible.width + 10)), static_cast<float>(uniform(-10, visible.height + 10)));
    };

    long done = 0, scenes = 0, checks = 0;
    std::string lastScene = activeScene();
    long nextSample = 0;
    while (done < events) {
        double kind = uniform(0, 1);
        if (kind < 0.35) {   // a tap
            Vec2 at = somePoint();
            int finger = static_cast<int>(random() % 5);
            if (!down_[finger]) {
                touches.touchBegan(finger, at);
                touches.touchEnded(finger, at);
                done += 2;
            }
            if (chance(0.5)) frames(1);
        } else if (kind < 0.6) {   // a drag, one move a frame
            int finger = static_cast<int>(random() % 5);
            if (down_[finger]) continue;
            Vec2 from = somePoint(), to = somePoint();
            int moves = 1 + static_cast<int>(random() % 12);
            int perFrame = 1 + static_cast<int>(random() % 3);
            touches.touchBegan(finger, from);
            for (int move = 1; move <= moves; ++move) {
                touches.touchMoved(finger, from + (to - from) * (static_cast<float>(move) / moves));
                if (move % perFrame == 0) frames(1);
            }
            if (chance(0.9)) touches.touchEnded(finger, to); else touches.touchCancelled(finger, to);
            done += moves + 2;
        } else if (kind < 0.85) {   // fingers put down, moved and lifted independently, across frames
            int finger = static_cast<int>(random() % 5);
            if (!down_[finger]) {
                last_[finger] = somePoint();
                touches.touchBegan(finger, last_[finger]);
                down_[finger] = true;
            } else if (chance(0.6)) {
                last_[finger] = last_[finger] + Vec2(static_cast<float>(uniform(-60, 60)), static_cast<float>(uniform(-60, 60)));
                touches.touchMoved(finger, last_[finger]);
            } else {
                if (chance(0.85)) touches.touchEnded(finger, last_[finger]); else touches.touchCancelled(finger, last_[finger]);
                down_[finger] = false;
            }
            ++done;
            if (chance(0.4)) frames(1);
        } else {   // a wait
            int count = chance(0.98) ? 1 + static_cast<int>(random() % 3) : 30 + static_cast<int>(random() % 60);
            frames(count);
            ++done;
        }

        std::string now = activeScene();
        if (now != lastScene && !Director::getInstance()->isInTransition()) {
            ++scenes;
            ++checks;
            std::string why;
            if (!answers(&why)) {
                std::printf("stuck after event %ld: %s\n", done, why.c_str());
                std::printf("monkey events %ld scenes %ld checks %ld stuck 1\n", done, scenes, checks);
                return 1;
            }
            lastScene = activeScene();
        }
        if (done >= nextSample) {
            std::printf("rss %ld %ld %ld\n", done, residentKilobytes(), scenes);
            std::fflush(stdout);
            nextSample += std::max(1L, events / 50);
        }
    }
    cancelFingers();
    std::printf("rss %ld %ld\n", done, residentKilobytes());
    std::printf("monkey events %ld scenes %ld checks %ld stuck 0\n", done, scenes, checks);
    return 0;
}

int Probe::saver(int saves, long seed) {
    std::mt19937_64 random(static_cast<uint64_t>(seed));
    int traceId = engine::trace::addListener([](const engine::trace::Event& event) {
        std::string line = event.toJson() + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    });
    if (!reach("HomeScene")) return std::printf("no title at launch\n"), 1;
    frames(10);
    const SceneChange* toTable = nullptr;
    for (const SceneChange& row : SceneFlow::table())
        if (std::string(row.to) == "AnBanh") toTable = &row;
    if (!toTable) return std::printf("no way to the eating table\n"), 1;
    Director::getInstance()->replaceScene(toTable->createScene());
    if (!reach("AnBanh")) return std::printf("the eating table did not open\n"), 1;
    frames(30);
    for (int save = 0; save < saves; ++save) {
        if (engine::Node* pizza = shownNode("pizza-picture"))
            if (std::optional<Vec2> at = centreOf(pizza))
                tap(*at + Vec2(static_cast<float>(random() % 300) - 150, static_cast<float>(random() % 300) - 150));
        frames(1 + static_cast<int>(random() % 6));
        if (!tapNode("save-button")) return std::printf("no save control\n"), 1;
        std::printf("click\n");
        std::fflush(stdout);
        frames(1 + static_cast<int>(random() % 10));
        if (save % 4 == 3 && tapNode("eat-again-button")) frames(4);
    }
    frames(30);
    if (!tapNode("home-button")) return std::printf("no home control\n"), 1;
    if (!reach("HomeScene")) return std::printf("home did not lead to the title\n"), 1;
    frames(5);
    stop();   // the host's own end: saves finish, settings flushed
    engine::trace::removeListener(traceId);
    return 0;
}

int Probe::soak(double minutes, const std::string& scriptFile) {
    std::ifstream in(scriptFile);
    if (!in) return std::fprintf(stderr, "torture_probe: cannot read '%s'\n", scriptFile.c_str()), 2;
    // One script per line, so the samples fall at whole minutes inside a game.
    std::vector<hosts::Script> lines;
    std::vector<long> lineFrames;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t hash = line.find('#');
        if (line.substr(0, hash).find_first_not_of(" \t") == std::string::npos) continue;
        hosts::Script script;
        hosts::ScriptError error;
        if (!hosts::Script::parse(line, false, &script, &error)) {
            std::fprintf(stderr, "torture_probe: %s:%d: %s\n", scriptFile.c_str(), number, error.toString().c_str());
            return 2;
        }
        lines.push_back(std::move(script));
    }
    const long framesPerMinute = 3600;
    const long total = static_cast<long>(minutes * framesPerMinute);
    long frame = 0, nextSample = 0, games = 0;
    long startFrames = Director::getInstance()->getTotalFrames();
    while (frame < total) {
        for (const hosts::Script& script : lines) {
            std::string failure;
            if (host_.runScript(script, &failure) != 0) {
                std::printf("game %ld failed: %s\n", games + 1, failure.c_str());
                return 1;
            }
            frame = static_cast<long>(Director::getInstance()->getTotalFrames() - startFrames);
            while (frame >= nextSample) {
                std::printf("sample %ld %ld %d\n", nextSample / framesPerMinute, residentKilobytes(), openDescriptors());
                std::fflush(stdout);
                nextSample += framesPerMinute;
            }
        }
        ++games;
        // The same moment of every game (back at the title): what a game leaves behind shows here.
        std::printf("game %ld %ld %d\n", games, residentKilobytes(), openDescriptors());
        std::fflush(stdout);
    }
    std::printf("soak games %ld frames %ld\n", games, frame);
    return 0;
}

int Probe::gate(long stretches, double minutes, long seed) {
    std::mt19937_64 random(static_cast<uint64_t>(seed));
    constexpr int kFramesPerTap = 30;   // two taps a second
    const long taps = static_cast<long>(minutes * 60 * 2);
    if (!reach("HomeScene")) return std::printf("no title at launch\n"), 1;
    frames(90);
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    long passedStretches = 0, allTries = 0;
    for (long stretch = 1; stretch <= stretches; ++stretch) {
        // A gate with nothing kept, as for a child who never met it.
        settings.setIntegerForKey(GateWait::kMissesKey, 0);
        settings.setIntegerForKey(GateWait::kWaitEndsKey, 0);
        GateWait::forgetRun();
        bool passed = false;
        long tries = 0, openings = 0;
        int misses = 0;
        for (long tap = 0; tap < taps && !passed; ++tap) {
            if (engine::Node* gate = shownNode("parental-gate")) {
                std::vector<engine::Node*> keys;
                std::vector<engine::Node*> open{gate};
                while (!open.empty()) {
                    engine::Node* node = open.back();
                    open.pop_back();
                    const std::string& name = node->getName();
                    if ((name.rfind("key-", 0) == 0 || name == "gate-close") && hosts::ScriptRunner::isShown(node))
                        keys.push_back(node);
                    for (const auto& child : node->getChildren()) open.push_back(child.get());
                }
                if (keys.empty()) return std::printf("the gate shows no key\n"), 1;
                engine::Node* key = keys[random() % keys.size()];
                if (std::optional<engine::Rect> box = hosts::ScriptRunner::screenBox(key)) {
                    auto within = [&](float size) {
                        return std::uniform_real_distribution<float>(-0.4f * size, 0.4f * size)(random);
                    };
                    this->tap(box->center() + Vec2(within(box->size.width), within(box->size.height)));
                }
            } else {
                if (!tapNode("parents-button")) return std::printf("no parents' button on the title\n"), 1;
                ++openings;
            }
            quietFrames(kFramesPerTap);
            if (shownNode("parents-panel")) {
                passed = true;
                ++tries;
            } else if (GateWait::misses() != misses) {
                tries += GateWait::misses() - misses;
                misses = GateWait::misses();
            }
        }
        if (passed) {
            ++passedStretches;
            if (!tapNode("parents-done")) return std::printf("no way out of the parents' panel\n"), 1;
            frames(30);
        } else if (shownNode("parental-gate") && !tapNode("gate-close")) {
            return std::printf("no way out of the gate\n"), 1;
        }
        quietFrames(2);
        if (activeScene() != "HomeScene") return std::printf("the title was left (at %s)\n", activeScene().c_str()), 1;
        allTries += tries;
        std::printf("stretch %ld passed %d tries %ld openings %ld\n", stretch, passed ? 1 : 0, tries, openings);
        std::fflush(stdout);
    }
    std::printf("gate stretches %ld passed %ld tries %ld minutes %g\n", stretches, passedStretches, allTries, minutes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: torture_probe gallery|monkey|saver|soak|gate DATA_DIR WxH ...\n");
        return 2;
    }
    Probe probe;
    long seed = (args[0] == "monkey" || args[0] == "saver") && args.size() > 4 ? std::atol(args[4].c_str())
                : args[0] == "gate" && args.size() > 5                          ? std::atol(args[5].c_str())
                                                                                : 7;
    if (!probe.start(args[1], args[2], seed)) return 1;
    int code = 2;
    if (args[0] == "gallery") code = probe.gallery();
    else if (args[0] == "monkey" && args.size() == 5) code = probe.monkey(std::atol(args[3].c_str()), seed);
    else if (args[0] == "saver" && args.size() == 5) code = probe.saver(std::atoi(args[3].c_str()), seed);
    else if (args[0] == "soak" && args.size() == 5) code = probe.soak(std::atof(args[3].c_str()), args[4]);
    else if (args[0] == "gate" && args.size() == 6)
        code = probe.gate(std::atol(args[3].c_str()), std::atof(args[4].c_str()), seed);
    else std::fprintf(stderr, "torture_probe: bad arguments\n");
    probe.stop();
    return code;
}
