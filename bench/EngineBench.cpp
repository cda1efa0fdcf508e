// Engine frame benchmarks, drawn headless: a steady scene of 200 sprites with running actions,
// and a mixed one (particles, labels, draw nodes, clipping, a render texture, per-frame updates).
// Each reports frame_ms, draw_calls_per_frame and allocs_per_frame: heap allocations made by our code,
// counted by bench/AllocationCounter (the global operator new, and malloc called from this
// program's own code; a steady scene must allocate nothing). mallocs made inside other libraries, the software GL
// driver above all, are reported apart as library_mallocs_per_frame: they are not ours to remove.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/render/EglContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleConfig.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

RefPtr<Texture2D> checkerTexture(int size, uint8_t shade) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            bool dark = ((x / 8) + (y / 8)) % 2;
            p[0] = dark ? shade : 255;
            p[1] = dark ? 80 : 200;
            p[2] = 60;
            p[3] = 255;
        }
    return Texture2D::createWithImage(Image(size, size, std::move(rgba)));
}

// Sets up the Director on an off-screen context; false (and the benchmark skipped) without one.
std::unique_ptr<EglContext> startDirector(benchmark::State& state) {
    auto context = EglContext::create(768, 1024);
    if (!context) {
        state.SkipWithError("no EGL context");
        return nullptr;
    }
    Director* director = Director::getInstance();
    director->reset();
    director->setScreenSize(768, 1024);
    director->setViewTarget(context->getFramebuffer(), 768, 1024);
    if (!director->getRenderer().isReady() && !director->getRenderer().init()) {
        state.SkipWithError("renderer init failed");
        return nullptr;
    }
    return context;
}

// Runs the scene until its buffers reach their size, then measures frames.
void measureSteadyFrames(benchmark::State& state, Scene* scene) {
    Director* director = Director::getInstance();
    director->runWithScene(scene);
    for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60);   // warm up: buffers reach size

    uint64_t frames = 0, drawCalls = 0;
    uint64_t own = 0, library = 0;
    double frameSeconds = 0;
    for (auto _ : state) {
        // Counted around the frame alone: the benchmark's own bookkeeping allocates now and then.
        uint64_t ownBefore = bench::ownAllocations(), libraryBefore = bench::libraryAllocations();
        auto start = std::chrono::steady_clock::now();
        director->mainLoop(1.0f / 60);
        glFinish();   // the frame is done when the software rasteriser is
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        own += bench::ownAllocations() - ownBefore;
        library += bench::libraryAllocations() - libraryBefore;
        drawCalls += director->getRenderer().getDrawCallsLastFrame();
        ++frames;
    }
    auto perFrame = [&](double total) { return total / static_cast<double>(frames); };
    state.counters["frame_ms"] = perFrame(frameSeconds * 1000);
    state.counters["draw_calls_per_frame"] = perFrame(static_cast<double>(drawCalls));
    state.counters["allocs_per_frame"] = perFrame(static_cast<double>(own));
    state.counters["library_mallocs_per_frame"] = perFrame(static_cast<double>(library));
    director->reset();
}

void BM_SteadyFrame200Sprites(benchmark::State& state) {
    auto context = startDirector(state);
    if (!context) return;
    RefPtr<Texture2D> picture = checkerTexture(64, 120);
    RefPtr<Scene> scene = Scene::create();
    for (int i = 0; i < 200; ++i) {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(40.0f + (i % 20) * 36.0f, 60.0f + (i / 20) * 90.0f);
        sprite->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
        sprite->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0})})));
        scene->addChild(sprite);
    }
    measureSteadyFrames(state, scene.get());
}

// A node whose per-frame update turns it: the scheduler's steady path.
class Spinner final : public Node {
public:
    static RefPtr<Spinner> create() { return RefPtr<Spinner>(new Spinner()); }
    void update(float dt) override { setRotation(getRotation() + 90 * dt); }
};

void BM_SteadyFrameMixedNodes(benchmark::State& state) {
    auto context = startDirector(state);
    if (!context) return;
    RefPtr<Texture2D> picture = checkerTexture(32, 90);
    RefPtr<Scene> scene = Scene::create();

    ParticleConfig fountain;   // emits and dies steadily: about 120 alive
    fountain.maxParticles = 150;
    fountain.lifespan = 1.2f;
    fountain.lifespanVariance = 0.3f;
    fountain.angle = 90;
    fountain.angleVariance = 40;
    fountain.speed = 300;
    fountain.gravityY = -400;
    fountain.hasStartSize = true;
    fountain.startSize = 16;
    fountain.finishSize = 4;
    fountain.finishColor[3] = 0;
    RefPtr<ParticleSystem> particles = ParticleSystem::createWithConfig(fountain, picture);
    particles->setPosition(384, 300);
    scene->addChild(particles);

    for (int i = 0; i < 4; ++i) {
        RefPtr<Label> label = Label::createWithSystemFont("Pizza " + std::to_string(i), "Helvetica", 32);
        label->setPosition(200.0f + 120 * i, 900);
        label->runAction(RepeatForever::create(RotateBy::create(3.0f, 360)));
        scene->addChild(label);
    }

    RefPtr<DrawNode> shapes = DrawNode::create();
    const Vec2 triangle[3] = {{0, 0}, {80, 0}, {40, 70}};
    shapes->drawPolygon(triangle, 3, {1, 0.5f, 0, 1}, 3, {0, 0, 0, 1});
    shapes->drawDot({150, 40}, 30, {0.2f, 0.6f, 1, 1});
    shapes->setPosition(40, 600);
    scene->addChild(shapes);

    RefPtr<DrawNode> hole = DrawNode::create();
    hole->drawDot({0, 0}, 120, {1, 1, 1, 1});
    RefPtr<ClippingNode> clip = ClippingNode::create(hole);
    clip->setPosition(560, 600);
    for (int i = 0; i < 20; ++i) {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(-150.0f + 16 * i, static_cast<float>((i % 5) * 30 - 60));
        clip->addChild(sprite);
    }
    scene->addChild(clip);

    RefPtr<RenderTexture> canvas = RenderTexture::create(256, 256);
    if (canvas) {
        RefPtr<Sprite> stamp = Sprite::createWithTexture(picture);
        stamp->setPosition(128, 128);
        canvas->beginWithClear(1, 1, 1, 1);
        stamp->visit();
        canvas->end();
        canvas->setPosition(200, 300);
        scene->addChild(canvas);
    }

    for (int i = 0; i < 10; ++i) {
        RefPtr<Spinner> spinner = Spinner::create();
        RefPtr<Sprite> arm = Sprite::createWithTexture(picture);
        arm->setPosition(20, 0);
        spinner->addChild(arm);
        spinner->setPosition(60.0f + 70 * i, 100);
        spinner->scheduleUpdate();
        scene->addChild(spinner);
    }
    measureSteadyFrames(state, scene.get());
}

BENCHMARK(BM_SteadyFrame200Sprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SteadyFrameMixedNodes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
