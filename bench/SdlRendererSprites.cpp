// sdl_renderer_sprites: the peer workload drawn by SDL2's own 2D renderer (SDL_RenderCopyEx, its
// batching on), in an SDL window of 768 x 1024 (run it with SDL_VIDEODRIVER=offscreen or under a
// virtual X server). Each frame ends with the driver finished, as in the other programs.
#include <SDL2/SDL.h>

#include "bench/PeerWorkload.h"

int main() {
    using namespace peer;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_renderer_sprites: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sprites", 0, 0, kScreenWide, kScreenHigh, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "sdl_renderer_sprites: %s\n", SDL_GetError());
        return 1;
    }
    auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::vector<uint8_t> pixels = checkerPixels();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSpriteSize, kSpriteSize);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kSpriteSize * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    auto frame = [&](float seconds) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        float slide = slideOffset(seconds), angle = turnDegrees(seconds);
        for (int i = 0; i < kSprites; ++i) {
            // SDL counts y from the top; the engine's sprites stand the other way up.
            SDL_FRect to{spriteX(i) + slide - kSpriteSize / 2.0f, kScreenHigh - spriteY(i) - kSpriteSize / 2.0f,
                         static_cast<float>(kSpriteSize), static_cast<float>(kSpriteSize)};
            SDL_RenderCopyExF(renderer, texture, nullptr, &to, angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(renderer);
        if (finish) finish();
    };
    double ms = medianFrameMs(frame);
    std::fprintf(stderr, "sdl_renderer_sprites: renderer %s\n", info.name);
    printResult("sdl_renderer", ms);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
