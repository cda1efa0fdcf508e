// web_engine_sprites: the peer workload (bench/PeerWorkload.h) drawn by the engine in a web page,
// into the page's WebGL 2 canvas of 768 x 1024. Each frame ends when the browser has drawn it: a
// one-pixel read waits for that (WebGL's finish() does not).
// raw-webgl.html draws the same frames with WebGL 2 alone; tests/web/bench.mjs times both.
#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include "bench/PeerWorkload.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

int main() {
    using namespace engine;
    using namespace peer;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    emscripten_set_canvas_element_size("#canvas", kScreenWide, kScreenHigh);
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    Director* director = Director::getInstance();
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS ||
        !director->getRenderer().init()) {
        std::fprintf(stderr, "web_engine_sprites: no WebGL 2 context\n");
        return 1;
    }
    director->setScreenSize(kScreenWide, kScreenHigh);
    director->setViewTarget(0, kScreenWide, kScreenHigh);

    RefPtr<Texture2D> picture = Texture2D::createWithImage(Image(kSpriteSize, kSpriteSize, checkerPixels()));
    RefPtr<Scene> scene = Scene::create();
    for (int i = 0; i < kSprites; ++i) {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(spriteX(i), spriteY(i));
        sprite->runAction(RepeatForever::create(RotateBy::create(kTurnSeconds, 360)));
        sprite->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(kSlideSeconds, {kSlideUnits, 0}), MoveBy::create(kSlideSeconds, {-kSlideUnits, 0})})));
        scene->addChild(sprite);
    }
    director->runWithScene(scene.get());
    uint8_t pixel[4];
    double ms = medianFrameMs([&](float) {
        director->mainLoop(kFrameSeconds);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    });
    printResult("engine", ms);
    return 0;
}
