// bare_window: the floor for the game's window, an SDL2 window with an OpenGL ES 3 context.
//   bare_window                      clears once, shows it, and ends: the floor for start-up
//   bare_window --frames N [--size WxH]
//                                    clears and shows N frames without vsync, then prints
//                                    {"frames": N, "cpu_ms_per_frame": ...}: the CPU time of the
//                                    whole process (every thread) for a frame of a window that
//                                    draws nothing but a clear (the first 30 frames not counted)
// Exit 1 when no window or context can be made, 2 on bad arguments.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 0, wide = 768, high = 1024;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &wide, &high) != 2) wide = 0;
        } else {
            wide = 0;
        }
        if (frames < 0 || wide <= 0 || high <= 0) {
            std::fprintf(stderr, "usage: bare_window [--frames N] [--size WxH]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, wide, high, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    auto clearColor = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
    auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    clearColor(0, 0, 0, 1);
    if (frames == 0) {
        clear(0x00004000);   // GL_COLOR_BUFFER_BIT
        SDL_GL_SwapWindow(window);
        finish();
    } else {
        SDL_GL_SetSwapInterval(0);
        constexpr int kWarmUp = 30;
        double start = 0;
        for (int frame = 0; frame < kWarmUp + frames; ++frame) {
            if (frame == kWarmUp) start = processCpuSeconds();
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            clear(0x00004000 | 0x00000400 | 0x00000100);   // colour, stencil, depth: what a frame clears
            SDL_GL_SwapWindow(window);
        }
        finish();
        const double spent = processCpuSeconds() - start;
        std::printf("{\"frames\": %d, \"cpu_ms_per_frame\": %.4f}\n", frames, spent * 1000 / frames);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
