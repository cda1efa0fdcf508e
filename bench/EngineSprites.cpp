// engine_sprites: the peer workload drawn by the engine: 200 sprites of one picture in a scene,
// each with a turning and a sliding action, frames run by the Director on the headless context.
#include <GLES3/gl3.h>

#include "bench/PeerWorkload.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/render/EglContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

// Builds the scene once, then hands medianFrameMs a callback that steps the Director by one fixed
// frame and waits for GL to finish. The actions advance by that step, so the callback ignores the
// elapsed time it is given. The context has to exist before the renderer is initialised.
int main() {
    using namespace engine;
    using namespace peer;
    // Declared before the picture and the scene, so it is destroyed after those references are
    // released.
    auto context = EglContext::create(kScreenWide, kScreenHigh);
    Director* director = Director::getInstance();
    if (!context || (!director->getRenderer().isReady() && !director->getRenderer().init())) {
        std::fprintf(stderr, "engine_sprites: no OpenGL ES 3 context\n");
        return 1;
    }
    director->setScreenSize(kScreenWide, kScreenHigh);
    director->setViewTarget(context->getFramebuffer(), kScreenWide, kScreenHigh);

    RefPtr<Texture2D> picture = Texture2D::createWithImage(Image(kSpriteSize, kSpriteSize, checkerPixels()));
    RefPtr<Scene> scene = Scene::create();
    for (int i = 0; i < kSprites; ++i) {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(spriteX(i), spriteY(i));
        sprite->runAction(RepeatForever::create(RotateBy::create(kTurnSeconds, 360)));
        // The two moves cancel out, +10 units and then -10, so repeating them leaves each sprite
        // around its starting place.
        sprite->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(kSlideSeconds, {kSlideUnits, 0}), MoveBy::create(kSlideSeconds, {-kSlideUnits, 0})})));
        scene->addChild(sprite);
    }
    director->runWithScene(scene.get());
    uint32_t drawCalls = 0;
    double ms = medianFrameMs([&](float) {
        director->mainLoop(kFrameSeconds);
        glFinish();
        drawCalls = director->getRenderer().getDrawCallsLastFrame();
    });
    // Goes to stderr, so that stdout carries just the JSON line from printResult.
    std::fprintf(stderr, "engine_sprites: %u draw call(s) a frame\n", drawCalls);
    printResult("engine", ms);
    director->reset();
    return 0;
}
