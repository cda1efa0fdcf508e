// Renderer: three shaders (texture times colour, the texture alone, and with the clipping
// threshold), one dynamic vertex/index buffer pair, and a stack of targets each with its own
// clipping levels. Sections: shaders, setup, frames and targets, submitting, flushing, clipping,
// reading back.
#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/system/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// --- Shaders ---

const char* const kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoord;
layout(location = 2) in vec4 a_color;
uniform vec4 u_projection;   // xy: scale, zw: offset, design units to clip space
out vec2 v_texCoord;
out vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// For batches whose every vertex is opaque white: the picture as it is, no colour to carry.
const char* const kPictureVertexShader = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoord;
uniform vec4 u_projection;
out vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// Texture and vertex colour are both premultiplied. The threshold only matters while a clipping
// stencil is drawn (colour writes are off then): fragments at or below it leave no mark. Every
// other draw uses the shader built without it: a shader that may discard costs a software
// rasteriser a good part of its fill rate.
const char* const kPlainFragmentShader = R"(#version 300 es
precision highp float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture, v_texCoord) * v_color;
}
)";

const char* const kPictureFragmentShader = R"(#version 300 es
precision highp float;
in vec2 v_texCoord;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture, v_texCoord);
}
)";

const char* const kFragmentShader = R"(#version 300 es
precision highp float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
out vec4 fragColor;
void main() {
    vec4 color = texture(u_texture, v_texCoord) * v_color;
    if (u_alphaThreshold < 1.0 && color.a <= u_alphaThreshold) discard;
    fragColor = color;
}
)";

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log::error("Renderer: shader does not compile: ", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(const char* vertexSource, const char* fragmentSource) {
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        log::error("Renderer: shader program does not link: ", info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

constexpr int kMaxClipDepth = 8;             // one stencil bit per level
constexpr size_t kMaxBatchVertices = 65536;  // 16-bit indices
constexpr size_t kInitialBatchVertices = 8192;
constexpr size_t kGpuVertexCapacity = 65536;  // several batches a frame before the buffer is orphaned

Renderer* activeRenderer = nullptr;

// Counts every change of what some texture shows (a picture made, rewritten, moved into a page or
// deleted, a render texture drawn into): a screen frame drawn with the same textures and the same
// vertices as the one on screen shows the same pixels only while this has not moved.
uint64_t textureGeneration = 1;
// Which textures changed since the last frame drawn (so that a frame draws again only where it
// shows them); a change of a texture not named, or too many, leave the whole screen to draw.
constexpr size_t kChangedTexturesKept = 32;
std::vector<uint32_t> changedTextures;
bool changedUnnamed = false;

void noteTextureChanged(uint32_t name) {
    ++textureGeneration;
    if (changedUnnamed) return;
    if (name == 0 || changedTextures.size() == kChangedTexturesKept) {
        changedUnnamed = true;
        return;
    }
    if (std::find(changedTextures.begin(), changedTextures.end(), name) == changedTextures.end())
        changedTextures.push_back(name);
}

bool hasChanged(uint32_t name) {
    return std::find(changedTextures.begin(), changedTextures.end(), name) != changedTextures.end();
}

bool isOpaqueWhite(const Vertex& vertex) { return (vertex.r & vertex.g & vertex.b & vertex.a) == 255; }
// The white texture stands in for a missing one, and it is opaque.
bool isOpaqueTexture(const Texture2D* texture) { return !texture || texture->isOpaque(); }

// Whether a draw with this blend leaves nothing of what is under it where its pixels have alpha 1.
bool hidesWhatIsUnder(BlendFunc blend) {
    if (blend == BlendFunc::DISABLE) return true;
    return (blend.src == blend::ONE || blend.src == blend::SRC_ALPHA) && blend.dst == blend::ONE_MINUS_SRC_ALPHA;
}

// The area of the convex polygon points[0..count) inside [x0, x1] x [y0, y1].
float areaInside(const Vertex* const* points, int count, float x0, float y0, float x1, float y1) {
    // Clipped one edge at a time (at most 4 + 4 corners), then the shoelace formula.
    std::array<std::array<float, 2>, 12> a{}, b{};
    int n = 0;
    for (int i = 0; i < count; ++i) a[n++] = {points[i]->x, points[i]->y};
    auto clip = [&](int axis, float limit, bool keepBelow) {
        int m = 0;
        for (int i = 0; i < n && m < 11; ++i) {
            const auto& p = a[i];
            const auto& q = a[(i + 1) % n];
            const bool pIn = keepBelow ? p[axis] <= limit : p[axis] >= limit;
            const bool qIn = keepBelow ? q[axis] <= limit : q[axis] >= limit;
            if (pIn) b[m++] = p;
            if (pIn != qIn && m < 12) {
                const float t = (limit - p[axis]) / (q[axis] - p[axis]);
                b[m++] = {p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t};
            }
        }
        a = b;
        n = m;
    };
    clip(0, x0, false);
    clip(0, x1, true);
    clip(1, y0, false);
    clip(1, y1, true);
    float twice = 0;
    for (int i = 0; i < n; ++i) {
        const auto& p = a[i];
        const auto& q = a[(i + 1) % n];
        twice += p[0] * q[1] - q[0] * p[1];
    }
    return std::abs(twice) / 2;
}

float quadAreaInside(const Quad& quad, float width, float height) {
    const Vertex* c = quad.corners;
    // Corners bottom-left, bottom-right, top-left, top-right: round the outline in that order.
    const Vertex* outline[4] = {&c[0], &c[1], &c[3], &c[2]};
    if (c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x) {
        // Upright (most sprites): the rectangle's overlap with the target.
        const float x0 = std::max(0.0f, std::min(c[0].x, c[1].x)), x1 = std::min(width, std::max(c[0].x, c[1].x));
        const float y0 = std::max(0.0f, std::min(c[0].y, c[2].y)), y1 = std::min(height, std::max(c[0].y, c[2].y));
        return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0.0f;
    }
    return areaInside(outline, 4, 0, 0, width, height);
}

// An upright quad that covers the whole target.
bool coversTarget(const Quad& quad, float width, float height) {
    const Vertex* c = quad.corners;
    if (!(c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x)) return false;
    return std::min(c[0].x, c[1].x) <= 0 && std::max(c[0].x, c[1].x) >= width && std::min(c[0].y, c[2].y) <= 0 &&
           std::max(c[0].y, c[2].y) >= height;
}

// A rectangle in design units; empty while x0 > x1.
struct Box {
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    bool empty() const { return x0 > x1 || y0 > y1; }
    void add(const Vertex& v) {
        if (empty()) {
            x0 = x1 = v.x;
            y0 = y1 = v.y;
            return;
        }
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    void add(const Box& b) {
        if (b.empty()) return;
        if (empty()) {
            *this = b;
            return;
        }
        x0 = std::min(x0, b.x0), x1 = std::max(x1, b.x1);
        y0 = std::min(y0, b.y0), y1 = std::max(y1, b.y1);
    }
};

bool sameVertex(const Vertex& a, const Vertex& b) { return std::memcmp(&a, &b, sizeof(Vertex)) == 0; }

}  // namespace

struct Renderer::Impl {
    struct ClipLevel {
        float alphaThreshold = 1;
        bool inverted = false;
        bool drawingStencil = false;
    };
    struct Target {
        GLuint framebuffer = 0;
        GLuint texture = 0;   // what the framebuffer draws into, when known
        int originX = 0, originY = 0;   // the bottom-left pixel drawn into, in the framebuffer
        int pixelsWide = 1, pixelsHigh = 1;
        Size designSize{1, 1};
        std::array<ClipLevel, kMaxClipDepth> levels{};
        int depth = 0;
        int overflowDepth = 0;   // levels past the eighth: their stencils draw nothing, unclipped
        bool overflowInStencil = false;
    };

    // A shader program and what was last uploaded to it.
    struct Shader {
        GLuint program = 0;
        GLint projectionLocation = -1;
        GLint thresholdLocation = -1;   // -1 in the plain shader
        float uploadedThreshold = -1;
        std::array<float, 4> uploadedProjection{};
    };

    // What a screen frame asked for, in order; GL sees it at the frame's end (or earlier, when
    // something in the frame needs the screen's pixels or draws into a texture).
    enum class OpKind : uint8_t { Clear, ClearStencil, ClipStencil, ClipContent, ClipEnd, Draw };
    struct Op {
        OpKind kind = OpKind::Draw;
        bool white = false, opaque = false, inverted = false;
        GLuint texture = 0;
        BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        std::array<float, 4> values{};   // Clear: the colour; ClipStencil: the threshold
        float area = 0;                  // Draw: design units covered inside the target
        bool operator==(const Op&) const = default;
    };
    // The screen frame: where it went, what it drew and with which texture generation.
    struct ScreenFrame {
        GLuint framebuffer = 0;
        int originX = 0, originY = 0, pixelsWide = 0, pixelsHigh = 0;
        Size designSize;
        bool sameView(const ScreenFrame& o) const {
            return framebuffer == o.framebuffer && originX == o.originX && originY == o.originY &&
                   pixelsWide == o.pixelsWide && pixelsHigh == o.pixelsHigh && designSize.width == o.designSize.width &&
                   designSize.height == o.designSize.height;
        }
    };

    bool ready = false;
    bool softwareDriver = false;
    Shader plain;      // every draw but a clipping stencil's
    Shader clipping;   // with the alpha threshold, for stencils
    Shader picture;    // a plain draw whose vertices are all opaque white: the texture alone
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint whiteTexture = 0;

    // Vertices and indices of the screen frame so far (or of the batch being gathered outside
    // one); a batch starts at batchFirstVertex and its indices count from there.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    size_t batchFirstVertex = 0;
    size_t batchFirstIndex = 0;
    GLuint batchTexture = 0;
    BlendFunc batchBlend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool batchWhite = true;    // every vertex of the batch is opaque white
    bool batchOpaque = true;   // every pixel the batch draws has alpha 1 (texture and colour opaque)
    float batchArea = 0;       // on the screen: design units its triangles cover inside it

    // Write positions in the GPU buffers; batches follow one another until the buffer is full.
    size_t gpuVertexCapacity = 0, gpuIndexCapacity = 0;
    size_t gpuVertexCursor = 0, gpuIndexCursor = 0;

    std::vector<Target> targets;
    float threshold = 1;   // for the next draws

    // The screen frame being made: its operations, the part already sent to GL and the screen's
    // clipping state at that point.
    bool frameOpen = false;
    bool frameSent = false;   // some of it went to GL: it is drawn whatever it holds
    ScreenFrame frame;
    std::vector<Op> ops;
    size_t sentOps = 0, sentVertices = 0, sentIndices = 0;
    Target sentTarget;
    uint64_t generationAtBegin = 0;
    // The frame on screen now, to compare the next one with; valid while its pixels are known
    // to be what its operations make.
    bool shownValid = false;
    ScreenFrame shown;
    uint64_t shownGeneration = 0;
    std::vector<Op> shownOps;
    std::vector<Vertex> shownVertices;
    std::vector<uint16_t> shownIndices;
    size_t shownVertexCount = 0, shownIndexCount = 0;

    uint32_t drawCalls = 0;
    uint32_t verticesDrawn = 0;
    uint64_t framesDrawn = 0, framesUnchanged = 0, framesInPart = 0;
    // Where the frame being sent is drawn (pixels of its framebuffer), when only a part changed.
    bool windowShownOnlyWhenDrawn = false;
    bool scissored = false;
    int scissorX = 0, scissorY = 0, scissorWide = 0, scissorHigh = 0;

    Target& target() { return targets.back(); }
    bool recording() const { return frameOpen && targets.size() == 1; }

    bool init();
    void destroy();
    void bindTarget();
    void applyClipState(bool sendToGl);
    void clearTarget(Color4F color);
    void clearStencilBits();
    void clipStencil(float alphaThreshold, bool inverted, bool sendToGl);
    bool clipContent(bool sendToGl);
    bool clipEnd(bool sendToGl);
    void flush();
    void draw(const Op& batch, size_t gpuVertexBase, size_t gpuIndexBase);
    size_t upload(size_t firstVertex, size_t count, size_t firstIndex, size_t indexCount, size_t* gpuIndexBase);
    void startScreenState();
    void sendFrame();
    bool changedPart(Box* damage) const;
    float areaDrawn() const;
    void hideWhatIsUnder();
    void drewOffScreen();
    void reserve(size_t moreVertices, size_t moreIndices, GLuint texture, BlendFunc blend);
    void resetBatch();
    uint32_t stencilReference() const;
};

// --- Setup ---

namespace {
std::atomic<bool> checkEachAllocation{true};
}

void Renderer::setCheckEachAllocation(bool check) { checkEachAllocation = check; }
bool Renderer::checksEachAllocation() { return checkEachAllocation; }

Renderer& Renderer::getInstance() {
    static Renderer* instance = new Renderer();   // never destroyed: its GL objects die with the context
    return *instance;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    if (activeRenderer == this) activeRenderer = nullptr;
    impl_->destroy();
}

bool Renderer::init() {
    if (impl_->ready) return true;
#if defined(__GLIBC__)
    // Textures of a software driver, decoded pictures and pages come and go with the scenes in
    // blocks of megabytes. glibc raises its threshold for mapping blocks on their own each time
    // such a block is freed, after which they come from the heap and stay there once freed (40 MB
    // more at the peak of a whole game). A fixed threshold gives them back to the system.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    if (!impl_->init()) {
        impl_->destroy();
        return false;
    }
    activeRenderer = this;
    return true;
}

bool Renderer::isReady() const { return impl_->ready; }

bool Renderer::Impl::init() {
    const auto* driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    softwareDriver = driver && (std::strstr(driver, "llvmpipe") || std::strstr(driver, "softpipe"));
    for (Shader* shader : {&plain, &clipping, &picture}) {
        shader->program = shader == &plain      ? linkProgram(kVertexShader, kPlainFragmentShader)
                          : shader == &clipping ? linkProgram(kVertexShader, kFragmentShader)
                                                : linkProgram(kPictureVertexShader, kPictureFragmentShader);
        if (!shader->program) return false;
        shader->projectionLocation = glGetUniformLocation(shader->program, "u_projection");
        shader->thresholdLocation = glGetUniformLocation(shader->program, "u_alphaThreshold");
        glUseProgram(shader->program);
        glUniform1i(glGetUniformLocation(shader->program, "u_texture"), 0);
    }

    vertices.resize(kInitialBatchVertices);
    indices.resize(kInitialBatchVertices * 3 / 2);
    ops.reserve(64);
    shownOps.reserve(64);
    gpuVertexCapacity = kGpuVertexCapacity;
    gpuIndexCapacity = kGpuVertexCapacity * 3 / 2;

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, gpuVertexCapacity * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, gpuIndexCapacity * sizeof(uint16_t), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log::error("Renderer: GL error 0x", std::hex, error, " while setting up");
        return false;
    }

    // Until the host starts a frame, draws go to whatever framebuffer is bound now.
    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    targets.reserve(16);
    Target base;
    base.framebuffer = static_cast<GLuint>(framebuffer);
    base.pixelsWide = std::max(1, viewport[2]);
    base.pixelsHigh = std::max(1, viewport[3]);
    base.designSize = Size(static_cast<float>(base.pixelsWide), static_cast<float>(base.pixelsHigh));
    targets.push_back(base);
    ready = true;
    return true;
}

void Renderer::Impl::destroy() {
    for (Shader* shader : {&plain, &clipping, &picture}) {
        if (shader->program) glDeleteProgram(shader->program);
        *shader = Shader{};
    }
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    vertexArray = vertexBuffer = indexBuffer = whiteTexture = 0;
    ready = false;
}

// --- Frames and targets ---

// A screen frame is gathered, not drawn: at its end it goes to GL only when it differs from the
// frame on screen (other operations or vertices, another view, or a texture changed since).
// Whatever needs GL to have seen it earlier (a render texture drawn, pixels read, a fence, a
// texture about to change) sends the part gathered so far, and the frame is then drawn.

void Renderer::beginFrame(uint32_t framebuffer, int pixelsWide, int pixelsHigh, Size designSize) {
    beginFrame(framebuffer, designSize, 0, 0, pixelsWide, pixelsHigh);
}

void Renderer::beginFrame(uint32_t framebuffer, Size designSize, int viewportX, int viewportY, int viewportWide,
                          int viewportHigh) {
    Impl& m = *impl_;
    if (!m.ready) return;
    if (m.frameOpen) {
        log::warn("Renderer: a frame begun while one is open; the open one ends first");
        endFrame();
    }
    m.flush();
    if (m.targets.size() > 1) {
        log::warn("Renderer: ", m.targets.size() - 1, " render target(s) still open at a new frame; closed");
        m.targets.resize(1);
    }
    Impl::Target& screen = m.targets.front();
    screen = Impl::Target{};
    screen.framebuffer = framebuffer;
    screen.originX = std::max(0, viewportX);
    screen.originY = std::max(0, viewportY);
    screen.pixelsWide = std::max(1, viewportWide);
    screen.pixelsHigh = std::max(1, viewportHigh);
    screen.designSize = Size(designSize.width > 0 ? designSize.width : static_cast<float>(screen.pixelsWide),
                             designSize.height > 0 ? designSize.height : static_cast<float>(screen.pixelsHigh));
    m.drawCalls = 0;
    m.verticesDrawn = 0;

    m.frame = {screen.framebuffer, screen.originX, screen.originY, screen.pixelsWide, screen.pixelsHigh,
               screen.designSize};
    m.frameOpen = true;
    m.frameSent = false;
    m.ops.clear();
    m.vertexCount = m.indexCount = m.batchFirstVertex = m.batchFirstIndex = 0;
    m.sentOps = m.sentVertices = m.sentIndices = 0;
    m.resetBatch();
    m.applyClipState(false);
    m.sentTarget = screen;
    m.generationAtBegin = textureGeneration;
}

void Renderer::Impl::startScreenState() {
    // The host may have touched GL state between frames; start from a known one.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (Shader* shader : {&plain, &clipping, &picture}) {
        shader->uploadedThreshold = -1;
        shader->uploadedProjection = {};
    }
}

void Renderer::Impl::sendFrame() {
    const bool first = !frameSent;
    frameSent = true;
    if (first) {
        startScreenState();
        if (scissored) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(scissorX, scissorY, scissorWide, scissorHigh);
        }
    }
    if (!first && sentOps == ops.size()) return;
    // Played again from the clipping state at the end of the part sent before.
    const Target gathered = target();
    target() = sentTarget;
    bindTarget();
    size_t gpuIndexBase = 0;
    const size_t gpuVertexBase =
        upload(sentVertices, vertexCount - sentVertices, sentIndices, indexCount - sentIndices, &gpuIndexBase);
    for (size_t i = sentOps; i < ops.size(); ++i) {
        const Op& op = ops[i];
        switch (op.kind) {
            case OpKind::Clear:
                clearTarget({op.values[0], op.values[1], op.values[2], op.values[3]});
                break;
            case OpKind::ClearStencil: clearStencilBits(); break;
            case OpKind::ClipStencil: clipStencil(op.values[0], op.inverted, true); break;
            case OpKind::ClipContent: clipContent(true); break;
            case OpKind::ClipEnd: clipEnd(true); break;
            case OpKind::Draw:
                draw(op, gpuVertexBase + (op.firstVertex - sentVertices), gpuIndexBase + (op.firstIndex - sentIndices));
                break;
        }
    }
    glBindVertexArray(0);
    target() = gathered;
    sentTarget = gathered;
    sentOps = ops.size();
    sentVertices = vertexCount;
    sentIndices = indexCount;
}

// The part of the screen where this frame differs from the one on screen, when the two are the
// same operations on the same textures and view, only vertices having changed (things moved or
// coloured, particles born and gone); false when the whole screen is to be drawn.
bool Renderer::Impl::changedPart(Box* damage) const {
    if (!shownValid || changedUnnamed || !frame.sameView(shown) || ops.size() != shownOps.size())
        return false;
    for (size_t i = 0; i < ops.size(); ++i) {
        const Op& now = ops[i];
        const Op& before = shownOps[i];
        if (now.kind != before.kind) return false;
        if (now.kind != OpKind::Draw) {
            if (!(now == before)) return false;
            continue;
        }
        if (now.texture != before.texture || !(now.blend == before.blend)) return false;
        const Vertex* v = &vertices[now.firstVertex];
        const Vertex* w = &shownVertices[before.firstVertex];
        const uint16_t* index = &indices[now.firstIndex];
        const bool sameShape = now.vertexCount == before.vertexCount && now.indexCount == before.indexCount &&
                               now.white == before.white && now.opaque == before.opaque &&
                               std::memcmp(index, &shownIndices[before.firstIndex], now.indexCount * sizeof(uint16_t)) == 0;
        if (!sameShape || hasChanged(now.texture)) {   // all it covered, and all it covers now
            for (uint32_t k = 0; k < now.vertexCount; ++k) damage->add(v[k]);
            for (uint32_t k = 0; k < before.vertexCount; ++k) damage->add(w[k]);
            continue;
        }
        if (std::memcmp(v, w, now.vertexCount * sizeof(Vertex)) == 0) continue;
        // A triangle with a corner changed covers what it covered and what it covers now.
        for (uint32_t k = 0; k + 2 < now.indexCount; k += 3) {
            const uint16_t a = index[k], b = index[k + 1], c = index[k + 2];
            if (sameVertex(v[a], w[a]) && sameVertex(v[b], w[b]) && sameVertex(v[c], w[c])) continue;
            for (uint16_t corner : {a, b, c}) {
                damage->add(v[corner]);
                damage->add(w[corner]);
            }
        }
    }
    return !damage->empty();
}

// Design units the frame sent covered: inside the screen, or inside the part drawn again.
float Renderer::Impl::areaDrawn() const {
    float covered = 0;
    if (!scissored) {
        for (const Op& op : ops) covered += op.area;
        return covered;
    }
    const float sx = frame.designSize.width / static_cast<float>(frame.pixelsWide);
    const float sy = frame.designSize.height / static_cast<float>(frame.pixelsHigh);
    const float x0 = static_cast<float>(scissorX - frame.originX) * sx, y0 = static_cast<float>(scissorY - frame.originY) * sy;
    const float x1 = x0 + static_cast<float>(scissorWide) * sx, y1 = y0 + static_cast<float>(scissorHigh) * sy;
    for (const Op& op : ops) {
        if (op.kind != OpKind::Draw) continue;
        const Vertex* v = &vertices[op.firstVertex];
        const uint16_t* index = &indices[op.firstIndex];
        for (uint32_t k = 0; k + 2 < op.indexCount; k += 3) {
            const Vertex* corners[3] = {&v[index[k]], &v[index[k + 1]], &v[index[k + 2]]};
            covered += areaInside(corners, 3, x0, y0, x1, y1);
        }
    }
    return covered;
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    if (m.targets.size() > 1) {
        log::warn("Renderer: a render target was begun and not ended this frame; closed");
        m.targets.resize(1);
        m.bindTarget();
    }
    if (!m.frameOpen) {
        drawCallsLastFrame_ = m.drawCalls;
        verticesLastFrame_ = m.verticesDrawn;
        return;
    }
    m.frameOpen = false;
    // A window's framebuffer may be shown whether or not the frame drew (a view that swaps after
    // every frame): there only a host that shows frames that drew alone may leave one undrawn.
    const bool mayLeaveUndrawn = m.frame.framebuffer != 0 || m.windowShownOnlyWhenDrawn;
    const bool unchanged =
        mayLeaveUndrawn && !m.frameSent && m.shownValid && textureGeneration == m.shownGeneration && m.frame.sameView(m.shown) &&
        m.vertexCount == m.shownVertexCount && m.indexCount == m.shownIndexCount && m.ops == m.shownOps &&
        std::memcmp(m.vertices.data(), m.shownVertices.data(), m.vertexCount * sizeof(Vertex)) == 0 &&
        std::memcmp(m.indices.data(), m.shownIndices.data(), m.indexCount * sizeof(uint16_t)) == 0;
    if (unchanged) {
        ++m.framesUnchanged;
        lastFrameDrawn_ = false;
        overdrawLastFrame_ = 0;
    } else {
        // A framebuffer object keeps its pixels from frame to frame (the one of a window need
        // not): where only a part of the picture changed, only that part is drawn again.
        Box damage;
        if (!m.frameSent && m.frame.framebuffer != 0 && m.changedPart(&damage)) {
            const Impl::ScreenFrame& f = m.frame;
            const float sx = static_cast<float>(f.pixelsWide) / f.designSize.width;
            const float sy = static_cast<float>(f.pixelsHigh) / f.designSize.height;
            // Whole pixels around it, and one more on each side for the filtering of its edges.
            const int x0 = std::max(0, static_cast<int>(std::floor(damage.x0 * sx)) - 1);
            const int y0 = std::max(0, static_cast<int>(std::floor(damage.y0 * sy)) - 1);
            const int x1 = std::min(f.pixelsWide, static_cast<int>(std::ceil(damage.x1 * sx)) + 1);
            const int y1 = std::min(f.pixelsHigh, static_cast<int>(std::ceil(damage.y1 * sy)) + 1);
            if (x1 > x0 && y1 > y0) {
                m.scissored = true;
                m.scissorX = f.originX + x0, m.scissorY = f.originY + y0;
                m.scissorWide = x1 - x0, m.scissorHigh = y1 - y0;
            }
        }
        m.sendFrame();
        ++m.framesDrawn;
        lastFrameDrawn_ = true;
        const float area = m.frame.designSize.width * m.frame.designSize.height;
        overdrawLastFrame_ = area > 0 ? m.areaDrawn() / area : 0;
        if (m.scissored) {
            glDisable(GL_SCISSOR_TEST);
            m.scissored = false;
            ++m.framesInPart;
        }
        // What this frame drew is on screen now. A texture changed while it was drawn (a render
        // texture drawn between its parts) leaves its pixels a mix: the next frame is drawn.
        std::swap(m.ops, m.shownOps);
        std::swap(m.vertices, m.shownVertices);
        std::swap(m.indices, m.shownIndices);
        m.shownVertexCount = m.vertexCount;
        m.shownIndexCount = m.indexCount;
        m.shown = m.frame;
        m.shownGeneration = textureGeneration;
        m.shownValid = textureGeneration == m.generationAtBegin;
        changedTextures.clear();
        changedUnnamed = false;
        // The swapped-in space keeps the room of the larger frame.
        if (m.vertices.size() < m.shownVertices.size()) m.vertices.resize(m.shownVertices.size());
        if (m.indices.size() < m.shownIndices.size()) m.indices.resize(m.shownIndices.size());
    }
    m.ops.clear();
    m.vertexCount = m.indexCount = m.batchFirstVertex = m.batchFirstIndex = 0;
    m.resetBatch();
    drawCallsLastFrame_ = m.drawCalls;
    verticesLastFrame_ = m.verticesDrawn;
}

void Renderer::invalidateScreen() { impl_->shownValid = false; }

void Renderer::setWindowShownOnlyWhenDrawn(bool onlyWhenDrawn) { impl_->windowShownOnlyWhenDrawn = onlyWhenDrawn; }

uint64_t Renderer::getFramesDrawn() const { return impl_->framesDrawn; }

uint64_t Renderer::getFramesUnchanged() const { return impl_->framesUnchanged; }

uint64_t Renderer::getFramesDrawnInPart() const { return impl_->framesInPart; }

void Renderer::texturesChanged() { noteTextureChanged(0); }

void Renderer::pushTarget(uint32_t fbo, int pixelsWide, int pixelsHigh, uint32_t textureName) {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    if (m.recording()) m.sendFrame();   // drawn before what it may show changes
    Impl::Target target;
    target.framebuffer = fbo;
    target.texture = textureName;
    target.pixelsWide = std::max(1, pixelsWide);
    target.pixelsHigh = std::max(1, pixelsHigh);
    target.designSize = Size(static_cast<float>(target.pixelsWide), static_cast<float>(target.pixelsHigh));
    m.targets.push_back(target);
    m.bindTarget();
}

void Renderer::popTarget() {
    Impl& m = *impl_;
    if (!m.ready) return;
    if (m.targets.size() <= 1) {
        log::warn("Renderer: popTarget without a pushed target; ignored");
        return;
    }
    m.flush();
    m.targets.pop_back();
    m.bindTarget();
}

Size Renderer::getTargetDesignSize() const {
    return impl_->targets.empty() ? Size() : impl_->targets.back().designSize;
}

void Renderer::Impl::bindTarget() {
    const Target& t = target();
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(t.originX, t.originY, t.pixelsWide, t.pixelsHigh);
    applyClipState(true);
}

// Drawing outside a screen frame: into a render texture (its picture changed) or into the
// screen's own framebuffer (what is on screen is no longer the last frame's).
void Renderer::Impl::drewOffScreen() {
    if (target().framebuffer == shown.framebuffer && targets.size() == 1) shownValid = false;
    else noteTextureChanged(target().texture);
}

void Renderer::clear(Color4F color) {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    if (m.recording()) {
        Impl::Op op;
        op.kind = Impl::OpKind::Clear;
        op.values = {color.r, color.g, color.b, color.a};
        m.ops.push_back(op);
        return;
    }
    m.clearTarget(color);
    m.drewOffScreen();
}

void Renderer::Impl::clearTarget(Color4F color) {
    auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    float a = unit(color.a);
    glClearColor(unit(color.r) * a, unit(color.g) * a, unit(color.b) * a, a);
    glClearStencil(0);
    glClearDepthf(1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    applyClipState(true);
}

void Renderer::clearStencil() {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    if (m.recording()) {
        Impl::Op op;
        op.kind = Impl::OpKind::ClearStencil;
        m.ops.push_back(op);
        return;
    }
    m.clearStencilBits();
    m.drewOffScreen();
}

void Renderer::Impl::clearStencilBits() {
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_STENCIL_BUFFER_BIT);
    applyClipState(true);
}

// --- Submitting ---

void Renderer::Impl::resetBatch() {
    batchWhite = true;
    batchOpaque = true;
    batchArea = 0;
}

void Renderer::Impl::reserve(size_t moreVertices, size_t moreIndices, GLuint texture, BlendFunc blend) {
    const size_t inBatch = vertexCount - batchFirstVertex;
    if (inBatch > 0 && (texture != batchTexture || !(blend == batchBlend))) flush();
    if (vertexCount - batchFirstVertex + moreVertices > kMaxBatchVertices) flush();
    if (vertexCount + moreVertices > vertices.size()) {
        // Grows only until the largest frame fits; steady frames reuse the space.
        vertices.resize(std::max(vertices.size() * 2, vertexCount + moreVertices));
    }
    if (indexCount + moreIndices > indices.size())
        indices.resize(std::max(indices.size() * 2, indexCount + moreIndices));
    batchTexture = texture;
    batchBlend = blend;
}

// Everything the screen frame gathered since its last part went to GL lies under an opaque quad
// that covers the whole screen: those draws (and the clips they were drawn in) go. Clears stay:
// they also clear the bars around the picture.
void Renderer::Impl::hideWhatIsUnder() {
    flush();
    size_t kept = sentOps;
    for (size_t i = sentOps; i < ops.size(); ++i)
        if (ops[i].kind == OpKind::Clear || ops[i].kind == OpKind::ClearStencil) ops[kept++] = ops[i];
    ops.resize(kept);
    vertexCount = batchFirstVertex = sentVertices;
    indexCount = batchFirstIndex = sentIndices;
    resetBatch();
}

void Renderer::drawQuad(const Texture2D* texture, BlendFunc blend, const Quad& quad) {
    Impl& m = *impl_;
    if (!m.ready) return;
    // A quad wholly outside the target (or on its border) covers no pixel: it is dropped here, so
    // that it splits no batch (a gallery page waiting beside the screen).
    const Size area = m.target().designSize;
    const Vertex* c = quad.corners;
    if ((c[0].x <= 0 && c[1].x <= 0 && c[2].x <= 0 && c[3].x <= 0) ||
        (c[0].y <= 0 && c[1].y <= 0 && c[2].y <= 0 && c[3].y <= 0) ||
        (c[0].x >= area.width && c[1].x >= area.width && c[2].x >= area.width && c[3].x >= area.width) ||
        (c[0].y >= area.height && c[1].y >= area.height && c[2].y >= area.height && c[3].y >= area.height))
        return;
    const bool opaque = isOpaqueTexture(texture) && (c[0].a & c[1].a & c[2].a & c[3].a) == 255;
    const bool recording = m.recording();
    if (recording && m.target().depth == 0 && m.target().overflowDepth == 0 &&
        (blend == BlendFunc::DISABLE || (opaque && hidesWhatIsUnder(blend))) &&
        coversTarget(quad, area.width, area.height))
        m.hideWhatIsUnder();
    GLuint name = texture ? texture->getName() : m.whiteTexture;
    m.reserve(4, 6, name, blend);
    auto base = static_cast<uint16_t>(m.vertexCount - m.batchFirstVertex);
    std::memcpy(&m.vertices[m.vertexCount], quad.corners, sizeof quad.corners);
    uint16_t* index = &m.indices[m.indexCount];
    // bottom-left, bottom-right, top-left, top-right
    index[0] = base;
    index[1] = static_cast<uint16_t>(base + 1);
    index[2] = static_cast<uint16_t>(base + 2);
    index[3] = static_cast<uint16_t>(base + 2);
    index[4] = static_cast<uint16_t>(base + 1);
    index[5] = static_cast<uint16_t>(base + 3);
    m.batchWhite = m.batchWhite && isOpaqueWhite(c[0]) && isOpaqueWhite(c[1]) && isOpaqueWhite(c[2]) &&
                   isOpaqueWhite(c[3]);
    m.batchOpaque = m.batchOpaque && opaque;
    if (recording) m.batchArea += quadAreaInside(quad, area.width, area.height);
    m.vertexCount += 4;
    m.indexCount += 6;
}

void Renderer::drawTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                             size_t vertexCount, const uint16_t* indices, size_t indexCount) {
    Impl& m = *impl_;
    if (!m.ready || vertexCount == 0 || indexCount == 0) return;
    if (vertexCount > kMaxBatchVertices) {
        log::warn("Renderer: ", vertexCount, " vertices in one call is more than ", kMaxBatchVertices, "; not drawn");
        return;
    }
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            log::warn("Renderer: triangle index ", indices[i], " past ", vertexCount, " vertices; not drawn");
            return;
        }
    }
    GLuint name = texture ? texture->getName() : m.whiteTexture;
    m.reserve(vertexCount, indexCount, name, blend);
    const size_t base = m.vertexCount - m.batchFirstVertex;
    uint16_t* out = &m.indices[m.indexCount];
    for (size_t i = 0; i < indexCount; ++i) out[i] = static_cast<uint16_t>(base + indices[i]);
    std::memcpy(&m.vertices[m.vertexCount], vertices, vertexCount * sizeof(Vertex));
    for (size_t i = 0; i < vertexCount && m.batchWhite; ++i) m.batchWhite = isOpaqueWhite(vertices[i]);
    m.batchOpaque = m.batchOpaque && isOpaqueTexture(texture);
    for (size_t i = 0; i < vertexCount && m.batchOpaque; ++i) m.batchOpaque = vertices[i].a == 255;
    if (m.recording()) {
        const Size area = m.target().designSize;
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            const Vertex* corners[3] = {&vertices[indices[i]], &vertices[indices[i + 1]], &vertices[indices[i + 2]]};
            m.batchArea += areaInside(corners, 3, 0, 0, area.width, area.height);
        }
    }
    m.vertexCount += vertexCount;
    m.indexCount += indexCount;
}

void Renderer::flush() {
    if (impl_->ready) impl_->flush();
}

void Renderer::textureWillChange(uint32_t textureName) {
    noteTextureChanged(textureName);
    Renderer* renderer = activeRenderer;
    if (!renderer || !renderer->impl_->ready) return;
    Impl& m = *renderer->impl_;
    bool used = m.vertexCount > m.batchFirstVertex && m.batchTexture == textureName;
    if (m.recording()) {
        for (size_t i = m.sentOps; i < m.ops.size() && !used; ++i)
            used = m.ops[i].kind == Impl::OpKind::Draw && m.ops[i].texture == textureName;
        if (used) {
            m.flush();
            m.sendFrame();   // drawn with the texture as it is now
        }
    } else if (used) {
        m.flush();
    }
}

// --- Flushing ---

void Renderer::Impl::flush() {
    const size_t count = vertexCount - batchFirstVertex;
    if (count == 0) return;
    Op batch;
    batch.kind = OpKind::Draw;
    batch.white = batchWhite;
    batch.opaque = batchOpaque;
    batch.texture = batchTexture;
    batch.blend = batchBlend;
    batch.firstVertex = static_cast<uint32_t>(batchFirstVertex);
    batch.vertexCount = static_cast<uint32_t>(count);
    batch.firstIndex = static_cast<uint32_t>(batchFirstIndex);
    batch.indexCount = static_cast<uint32_t>(indexCount - batchFirstIndex);
    batch.area = batchArea;
    resetBatch();
    if (recording()) {
        ops.push_back(batch);
        batchFirstVertex = vertexCount;
        batchFirstIndex = indexCount;
        return;
    }
    size_t gpuIndexBase = 0;
    const size_t gpuVertexBase = upload(batch.firstVertex, batch.vertexCount, batch.firstIndex, batch.indexCount,
                                        &gpuIndexBase);
    draw(batch, gpuVertexBase, gpuIndexBase);
    glBindVertexArray(0);
    drewOffScreen();
    vertexCount = batchFirstVertex;
    indexCount = batchFirstIndex;
}

// Copies vertices and indices to the GPU buffers; gives where the first of each landed.
size_t Renderer::Impl::upload(size_t firstVertex, size_t count, size_t firstIndex, size_t countOfIndices,
                              size_t* gpuIndexBase) {
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (gpuVertexCursor + count > gpuVertexCapacity || gpuIndexCursor + countOfIndices > gpuIndexCapacity) {
        // Full: hand the old storage back to the driver (draws still reading it keep it) and
        // start again at the beginning of fresh storage, large enough for what comes.
        gpuVertexCapacity = std::max(gpuVertexCapacity, count);
        gpuIndexCapacity = std::max(gpuIndexCapacity, countOfIndices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuVertexCapacity * sizeof(Vertex)), nullptr,
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuIndexCapacity * sizeof(uint16_t)), nullptr,
                     GL_STREAM_DRAW);
        gpuVertexCursor = gpuIndexCursor = 0;
    }
    if (count > 0)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(gpuVertexCursor * sizeof(Vertex)),
                        static_cast<GLsizeiptr>(count * sizeof(Vertex)), &vertices[firstVertex]);
    if (countOfIndices > 0)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(gpuIndexCursor * sizeof(uint16_t)),
                        static_cast<GLsizeiptr>(countOfIndices * sizeof(uint16_t)), &indices[firstIndex]);
    const size_t vertexBase = gpuVertexCursor;
    *gpuIndexBase = gpuIndexCursor;
    gpuVertexCursor += count;
    gpuIndexCursor += countOfIndices;
    return vertexBase;
}

// One batch, its vertices and indices already in the GPU buffers (the vertex array bound).
void Renderer::Impl::draw(const Op& batch, size_t gpuVertexBase, size_t gpuIndexBase) {
    // No base-vertex draws in GLES 3.0: the attributes start at this batch's first vertex instead.
    auto offset = [&](size_t field) { return reinterpret_cast<const void*>(gpuVertexBase * sizeof(Vertex) + field); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), offset(offsetof(Vertex, r)));

    // A colour of opaque white multiplies by exactly one: those batches skip the multiply and
    // the colour's interpolation, which a software rasteriser pays for at every pixel.
    Shader& shader = threshold < 1 ? clipping : batch.white ? picture : plain;
    glUseProgram(shader.program);
    const Target& t = target();
    std::array<float, 4> projection = {2.0f / t.designSize.width, 2.0f / t.designSize.height, -1.0f, -1.0f};
    if (projection != shader.uploadedProjection) {
        glUniform4fv(shader.projectionLocation, 1, projection.data());
        shader.uploadedProjection = projection;
    }
    if (shader.thresholdLocation >= 0 && threshold != shader.uploadedThreshold) {
        glUniform1f(shader.thresholdLocation, threshold);
        shader.uploadedThreshold = threshold;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    // Over an opaque source, (ONE, ONE_MINUS_SRC_ALPHA) keeps nothing of the destination: the
    // same pixels come out without blending, and the rasteriser need not read the target.
    if (batch.opaque && batch.blend == BlendFunc::ALPHA_PREMULTIPLIED) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(batch.blend.src, batch.blend.dst);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(gpuIndexBase * sizeof(uint16_t)));
    ++drawCalls;
    verticesDrawn += batch.vertexCount;
}

// --- Clipping ---
// Level i of a target owns stencil bit i. Its stencil sets the bit where it draws; content
// then passes where every open level's bit is set (or clear, for an inverted level). In a screen
// frame the levels change as they are asked for; GL sees them when the frame is sent.

uint32_t Renderer::Impl::stencilReference() const {
    const Target& t = targets.back();
    uint32_t reference = 0;
    for (int i = 0; i < t.depth; ++i)
        if (!t.levels[i].inverted) reference |= 1u << i;
    return reference;
}

void Renderer::Impl::applyClipState(bool sendToGl) {
    const Target& t = target();
    bool stencilPhase = false;
    if (t.depth == 0) {
        if (sendToGl) {
            glDisable(GL_STENCIL_TEST);
            glStencilMask(0xFF);
        }
    } else {
        if (sendToGl) glEnable(GL_STENCIL_TEST);
        const ClipLevel& top = t.levels[t.depth - 1];
        if (t.overflowDepth == 0 && top.drawingStencil) {
            GLuint bit = 1u << (t.depth - 1);
            if (sendToGl) {
                glStencilFunc(GL_ALWAYS, static_cast<GLint>(bit), 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
                glStencilMask(bit);
            }
            stencilPhase = true;
        } else if (sendToGl) {
            glStencilFunc(GL_EQUAL, static_cast<GLint>(stencilReference()), (1u << t.depth) - 1);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glStencilMask(0);
        }
    }
    bool hideColour = stencilPhase || (t.overflowDepth > 0 && t.overflowInStencil);
    if (sendToGl) {
        GLboolean write = hideColour ? GL_FALSE : GL_TRUE;
        glColorMask(write, write, write, write);
    }
    threshold = stencilPhase ? t.levels[t.depth - 1].alphaThreshold : 1.0f;
}

void Renderer::Impl::clipStencil(float alphaThreshold, bool inverted, bool sendToGl) {
    Target& t = target();
    if (t.depth == kMaxClipDepth || t.overflowDepth > 0) {
        ++t.overflowDepth;
        t.overflowInStencil = true;
        applyClipState(sendToGl);
        return;
    }
    ClipLevel& level = t.levels[t.depth];
    level.alphaThreshold = std::clamp(alphaThreshold, 0.0f, 1.0f);
    level.inverted = inverted;
    level.drawingStencil = true;
    if (sendToGl) {
        // A sibling clip may have left this level's bit set: start it empty.
        glStencilMask(1u << t.depth);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    ++t.depth;
    applyClipState(sendToGl);
}

bool Renderer::Impl::clipContent(bool sendToGl) {
    Target& t = target();
    if (t.overflowDepth > 0) {
        t.overflowInStencil = false;
    } else if (t.depth > 0) {
        t.levels[t.depth - 1].drawingStencil = false;
    } else {
        return false;
    }
    applyClipState(sendToGl);
    return true;
}

bool Renderer::Impl::clipEnd(bool sendToGl) {
    Target& t = target();
    if (t.overflowDepth > 0) {
        --t.overflowDepth;
        t.overflowInStencil = false;
    } else if (t.depth > 0) {
        --t.depth;
    } else {
        return false;
    }
    applyClipState(sendToGl);
    return true;
}

void Renderer::beginClipStencil(float alphaThreshold, bool inverted) {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    const Impl::Target& t = m.target();
    if (t.depth == kMaxClipDepth && t.overflowDepth == 0)
        log::warn("Renderer: clipping nested deeper than ", kMaxClipDepth, "; drawn unclipped");
    const bool recording = m.recording();
    if (recording) {
        Impl::Op op;
        op.kind = Impl::OpKind::ClipStencil;
        op.values[0] = alphaThreshold;
        op.inverted = inverted;
        m.ops.push_back(op);
    }
    m.clipStencil(alphaThreshold, inverted, !recording);
}

void Renderer::beginClipContent() {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    const bool recording = m.recording();
    if (!m.clipContent(!recording)) {
        log::warn("Renderer: beginClipContent without beginClipStencil; ignored");
        return;
    }
    if (recording) {
        Impl::Op op;
        op.kind = Impl::OpKind::ClipContent;
        m.ops.push_back(op);
    }
}

void Renderer::endClip() {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    const bool recording = m.recording();
    if (!m.clipEnd(!recording)) {
        log::warn("Renderer: endClip without beginClipStencil; ignored");
        return;
    }
    if (recording) {
        Impl::Op op;
        op.kind = Impl::OpKind::ClipEnd;
        m.ops.push_back(op);
    }
}

// --- Reading back ---

void Renderer::readPixels(int x, int y, int width, int height, uint8_t* out) {
    Impl& m = *impl_;
    if (!m.ready || width <= 0 || height <= 0 || !out) return;
    m.flush();
    if (m.recording()) m.sendFrame();   // what the frame drew so far is what is read
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(m.target().originX + x, m.target().originY + y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // GL gives the bottom row first.
    size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(out + top * rowBytes, out + (top + 1) * rowBytes, out + bottom * rowBytes);
}

void Renderer::finishDrawing() {
    if (!impl_->ready) return;
    impl_->flush();
    glFinish();
}

bool Renderer::isSoftwareDriver() const { return impl_->ready && impl_->softwareDriver; }

DrawingFence Renderer::fenceDrawing() {
    Impl& m = *impl_;
    if (!m.ready) return DrawingFence();
    m.flush();
    if (m.recording()) m.sendFrame();
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();   // the driver starts on it now, not at the end of the frame
    return DrawingFence(sync);
}

}  // namespace engine
