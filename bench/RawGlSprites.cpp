// raw_gl_sprites: the peer workload drawn by a minimal OpenGL ES 3 program, the floor the engine
// is measured against: an off-screen EGL context, one shader, one vertex buffer rewritten each
// frame, one draw call for all 200 quads, the same texture. Exit 1 when no context can be made.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>

#include "bench/PeerWorkload.h"

namespace {

// Draws the sprites with plain GL calls: main sets up the context, framebuffer, program, texture
// and vertex layout once and leaves them bound. The frame lambda depends on that bound state and
// only recomputes the vertices, uploads them and draws. Positions come straight from the elapsed
// seconds, so no animation state is carried between frames.
struct Vertex {
    float x, y, u, v;
};

// The #version line must be the first line of the source, so it follows the opening delimiter
// directly. Positions are in pixels with y up: with u_scale at 2/768, x = 384 becomes 384 * 2/768
// - 1 = 0, the middle of the target.
const char* const kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoord;
uniform vec2 u_scale;
out vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_scale - 1.0, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";
const char* const kFragmentShader = R"(#version 300 es
precision highp float;
in vec2 v_texCoord;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() { fragColor = texture(u_texture, v_texCoord); }
)";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Tries Mesa's surfaceless platform first and falls back to the default display. The context is
// made current without any surface, so the caller must bind a framebuffer object before drawing.
bool makeContext() {
    EGLDisplay display = EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API))
        return false;
    // A surface type of 0 asks for no kind of surface; left out, EGL would demand configs that
    // support windows.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no matching config, hence the separate look at count.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return false;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

}  // namespace

int main() {
    using namespace peer;
    if (!makeContext()) {
        std::fprintf(stderr, "raw_gl_sprites: no OpenGL ES 3 context\n");
        return 1;
    }
    // The same target as the engine's headless host: RGBA8 colour, depth and stencil.
    GLuint framebuffer = 0, colour = 0, depthStencil = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kScreenWide, kScreenHigh);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kScreenWide, kScreenHigh);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    // A context first made current without a surface starts with an empty viewport, so nothing
    // would be drawn without this.
    glViewport(0, 0, kScreenWide, kScreenHigh);

    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    glUseProgram(program);
    // glUniform2f writes to the program in use, so it has to follow glUseProgram.
    glUniform2f(glGetUniformLocation(program, "u_scale"), 2.0f / kScreenWide, 2.0f / kScreenHigh);

    std::vector<uint8_t> pixels = checkerPixels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpriteSize, kSpriteSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    std::vector<Vertex> vertices(kSprites * 6);
    GLuint buffer = 0, vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Reserves storage only: 1200 vertices of 16 bytes, filled by each frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Records the buffer bound at this moment in the vertex array, so both must be bound first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    auto frame = [&](float seconds) {
        // At 0.5 s the turn is 90 degrees, giving c = 0 and s = -1: the corner (60, 60) moves to
        // (60, -60), from top right to bottom right.
        float radians = -turnDegrees(seconds) * 3.14159265f / 180.0f;   // clockwise
        float c = std::cos(radians), s = std::sin(radians), half = kSpriteSize / 2.0f;
        // Two triangles per quad as x, y, u, v. The picture is uploaded top row first, so v is 0
        // at the top edge.
        const float corners[6][4] = {{-half, -half, 0, 1}, {half, -half, 1, 1}, {-half, half, 0, 0},
                                     {-half, half, 0, 0},  {half, -half, 1, 1}, {half, half, 1, 0}};
        float slide = slideOffset(seconds);
        for (int i = 0; i < kSprites; ++i) {
            // The slide is added to the centre, outside the rotation, so it stays horizontal while
            // the quad turns.
            float cx = spriteX(i) + slide, cy = spriteY(i);
            for (int k = 0; k < 6; ++k) {
                Vertex& out = vertices[static_cast<size_t>(i * 6 + k)];
                out.x = cx + corners[k][0] * c - corners[k][1] * s;
                out.y = cy + corners[k][0] * s + corners[k][1] * c;
                out.u = corners[k][2];
                out.v = corners[k][3];
            }
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data());
        // Quads overlap, being 120 wide but 36 apart, and are drawn in index order, so later
        // sprites cover earlier ones.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        glFinish();
    };
    printResult("raw_gl", medianFrameMs(frame));
    return 0;
}
