// Renderer: three shaders (texture times colour, the texture alone, and with the clipping
// threshold), one dynamic vertex/index buffer pair, and a stack of targets each with its own
// clipping levels. Sections: shaders, setup, frames and targets, submitting, flushing, clipping,
// reading back.
#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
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

bool isOpaqueWhite(const Vertex& vertex) { return (vertex.r & vertex.g & vertex.b & vertex.a) == 255; }
// The white texture stands in for a missing one, and it is opaque.
bool isOpaqueTexture(const Texture2D* texture) { return !texture || texture->isOpaque(); }

}  // namespace

struct Renderer::Impl {
    struct ClipLevel {
        float alphaThreshold = 1;
        bool inverted = false;
        bool drawingStencil = false;
    };
    struct Target {
        GLuint framebuffer = 0;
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

    bool ready = false;
    bool softwareDriver = false;
    Shader plain;      // every draw but a clipping stencil's
    Shader clipping;   // with the alpha threshold, for stencils
    Shader picture;    // a plain draw whose vertices are all opaque white: the texture alone
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint whiteTexture = 0;

    // The batch being gathered: vertices and indices relative to its first vertex.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    GLuint batchTexture = 0;
    BlendFunc batchBlend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool batchWhite = true;    // every vertex of the batch is opaque white
    bool batchOpaque = true;   // every pixel the batch draws has alpha 1 (texture and colour opaque)

    // Write positions in the GPU buffers; batches follow one another until the buffer is full.
    size_t gpuVertexCapacity = 0, gpuIndexCapacity = 0;
    size_t gpuVertexCursor = 0, gpuIndexCursor = 0;

    std::vector<Target> targets;
    float threshold = 1;   // for the next draws

    uint32_t drawCalls = 0;
    uint32_t verticesDrawn = 0;

    Target& target() { return targets.back(); }

    bool init();
    void destroy();
    void bindTarget();
    void applyClipState();
    void flush();
    void reserve(size_t moreVertices, size_t moreIndices, GLuint texture, BlendFunc blend);
    uint32_t stencilReference() const;
};

// --- Setup ---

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

void Renderer::beginFrame(uint32_t framebuffer, int pixelsWide, int pixelsHigh, Size designSize) {
    beginFrame(framebuffer, designSize, 0, 0, pixelsWide, pixelsHigh);
}

void Renderer::beginFrame(uint32_t framebuffer, Size designSize, int viewportX, int viewportY, int viewportWide,
                          int viewportHigh) {
    Impl& m = *impl_;
    if (!m.ready) return;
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

    // The host may have touched GL state between frames; start from a known one.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (Impl::Shader* shader : {&m.plain, &m.clipping, &m.picture}) {
        shader->uploadedThreshold = -1;
        shader->uploadedProjection = {};
    }
    m.bindTarget();
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    if (m.targets.size() > 1) log::warn("Renderer: a render target was begun and not ended this frame");
    drawCallsLastFrame_ = m.drawCalls;
    verticesLastFrame_ = m.verticesDrawn;
}

void Renderer::pushTarget(uint32_t fbo, int pixelsWide, int pixelsHigh) {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    Impl::Target target;
    target.framebuffer = fbo;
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
    applyClipState();
}

void Renderer::clear(Color4F color) {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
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
    m.applyClipState();
}

void Renderer::clearStencil() {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_STENCIL_BUFFER_BIT);
    m.applyClipState();
}

// --- Submitting ---

void Renderer::Impl::reserve(size_t moreVertices, size_t moreIndices, GLuint texture, BlendFunc blend) {
    if (vertexCount > 0 && (texture != batchTexture || !(blend == batchBlend))) flush();
    if (vertexCount + moreVertices > kMaxBatchVertices) flush();
    if (vertexCount + moreVertices > vertices.size()) {
        // Grows only until the largest scene fits; steady frames reuse the space.
        vertices.resize(std::min(kMaxBatchVertices, std::max(vertices.size() * 2, vertexCount + moreVertices)));
    }
    if (indexCount + moreIndices > indices.size())
        indices.resize(std::max(indices.size() * 2, indexCount + moreIndices));
    batchTexture = texture;
    batchBlend = blend;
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
    GLuint name = texture ? texture->getName() : m.whiteTexture;
    m.reserve(4, 6, name, blend);
    auto base = static_cast<uint16_t>(m.vertexCount);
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
    m.batchOpaque = m.batchOpaque && isOpaqueTexture(texture) && (c[0].a & c[1].a & c[2].a & c[3].a) == 255;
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
    GLuint name = texture ? texture->getName() : m.whiteTexture;
    m.reserve(vertexCount, indexCount, name, blend);
    size_t base = m.vertexCount;
    uint16_t* out = &m.indices[m.indexCount];
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            log::warn("Renderer: triangle index ", indices[i], " past ", vertexCount, " vertices; not drawn");
            return;   // nothing was counted yet
        }
        out[i] = static_cast<uint16_t>(base + indices[i]);
    }
    std::memcpy(&m.vertices[base], vertices, vertexCount * sizeof(Vertex));
    for (size_t i = 0; i < vertexCount && m.batchWhite; ++i) m.batchWhite = isOpaqueWhite(vertices[i]);
    m.batchOpaque = m.batchOpaque && isOpaqueTexture(texture);
    for (size_t i = 0; i < vertexCount && m.batchOpaque; ++i) m.batchOpaque = vertices[i].a == 255;
    m.vertexCount += vertexCount;
    m.indexCount += indexCount;
}

void Renderer::flush() {
    if (impl_->ready) impl_->flush();
}

void Renderer::textureWillChange(uint32_t textureName) {
    Renderer* renderer = activeRenderer;
    if (!renderer || !renderer->impl_->ready) return;
    Impl& m = *renderer->impl_;
    if (m.vertexCount > 0 && m.batchTexture == textureName) m.flush();
}

// --- Flushing ---

void Renderer::Impl::flush() {
    if (vertexCount == 0) return;
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (gpuVertexCursor + vertexCount > gpuVertexCapacity || gpuIndexCursor + indexCount > gpuIndexCapacity) {
        // Full: hand the old storage back to the driver (draws still reading it keep it) and
        // start again at the beginning of fresh storage.
        gpuIndexCapacity = std::max(gpuIndexCapacity, indexCount);
        glBufferData(GL_ARRAY_BUFFER, gpuVertexCapacity * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, gpuIndexCapacity * sizeof(uint16_t), nullptr, GL_STREAM_DRAW);
        gpuVertexCursor = gpuIndexCursor = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(gpuVertexCursor * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(vertexCount * sizeof(Vertex)), vertices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(gpuIndexCursor * sizeof(uint16_t)),
                    static_cast<GLsizeiptr>(indexCount * sizeof(uint16_t)), indices.data());
    // No base-vertex draws in GLES 3.0: the attributes start at this batch's first vertex instead.
    auto offset = [&](size_t field) {
        return reinterpret_cast<const void*>(gpuVertexCursor * sizeof(Vertex) + field);
    };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), offset(offsetof(Vertex, r)));

    // A colour of opaque white multiplies by exactly one: those batches skip the multiply and
    // the colour's interpolation, which a software rasteriser pays for at every pixel.
    Shader& shader = threshold < 1 ? clipping : batchWhite ? picture : plain;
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
    glBindTexture(GL_TEXTURE_2D, batchTexture);
    // Over an opaque source, (ONE, ONE_MINUS_SRC_ALPHA) keeps nothing of the destination: the
    // same pixels come out without blending, and the rasteriser need not read the target.
    if (batchOpaque && batchBlend == BlendFunc::ALPHA_PREMULTIPLIED) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(batchBlend.src, batchBlend.dst);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(gpuIndexCursor * sizeof(uint16_t)));
    glBindVertexArray(0);

    gpuVertexCursor += vertexCount;
    gpuIndexCursor += indexCount;
    ++drawCalls;
    verticesDrawn += static_cast<uint32_t>(vertexCount);
    vertexCount = 0;
    indexCount = 0;
    batchWhite = true;
    batchOpaque = true;
}

// --- Clipping ---
// Level i of a target owns stencil bit i. Its stencil sets the bit where it draws; content
// then passes where every open level's bit is set (or clear, for an inverted level).

uint32_t Renderer::Impl::stencilReference() const {
    const Target& t = targets.back();
    uint32_t reference = 0;
    for (int i = 0; i < t.depth; ++i)
        if (!t.levels[i].inverted) reference |= 1u << i;
    return reference;
}

void Renderer::Impl::applyClipState() {
    const Target& t = target();
    bool stencilPhase = false;
    if (t.depth == 0) {
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
    } else {
        glEnable(GL_STENCIL_TEST);
        const ClipLevel& top = t.levels[t.depth - 1];
        if (t.overflowDepth == 0 && top.drawingStencil) {
            GLuint bit = 1u << (t.depth - 1);
            glStencilFunc(GL_ALWAYS, static_cast<GLint>(bit), 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glStencilMask(bit);
            stencilPhase = true;
        } else {
            glStencilFunc(GL_EQUAL, static_cast<GLint>(stencilReference()), (1u << t.depth) - 1);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glStencilMask(0);
        }
    }
    bool hideColour = stencilPhase || (t.overflowDepth > 0 && t.overflowInStencil);
    GLboolean write = hideColour ? GL_FALSE : GL_TRUE;
    glColorMask(write, write, write, write);
    threshold = stencilPhase ? t.levels[t.depth - 1].alphaThreshold : 1.0f;
}

void Renderer::beginClipStencil(float alphaThreshold, bool inverted) {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    Impl::Target& t = m.target();
    if (t.depth == kMaxClipDepth || t.overflowDepth > 0) {
        if (t.overflowDepth == 0) log::warn("Renderer: clipping nested deeper than ", kMaxClipDepth, "; drawn unclipped");
        ++t.overflowDepth;
        t.overflowInStencil = true;
        m.applyClipState();
        return;
    }
    Impl::ClipLevel& level = t.levels[t.depth];
    level.alphaThreshold = std::clamp(alphaThreshold, 0.0f, 1.0f);
    level.inverted = inverted;
    level.drawingStencil = true;
    // A sibling clip may have left this level's bit set: start it empty.
    glStencilMask(1u << t.depth);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    ++t.depth;
    m.applyClipState();
}

void Renderer::beginClipContent() {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    Impl::Target& t = m.target();
    if (t.overflowDepth > 0) {
        t.overflowInStencil = false;
    } else if (t.depth > 0) {
        t.levels[t.depth - 1].drawingStencil = false;
    } else {
        log::warn("Renderer: beginClipContent without beginClipStencil; ignored");
        return;
    }
    m.applyClipState();
}

void Renderer::endClip() {
    Impl& m = *impl_;
    if (!m.ready) return;
    m.flush();
    Impl::Target& t = m.target();
    if (t.overflowDepth > 0) {
        --t.overflowDepth;
        t.overflowInStencil = false;
    } else if (t.depth > 0) {
        --t.depth;
    } else {
        log::warn("Renderer: endClip without beginClipStencil; ignored");
        return;
    }
    m.applyClipState();
}

// --- Reading back ---

void Renderer::readPixels(int x, int y, int width, int height, uint8_t* out) {
    Impl& m = *impl_;
    if (!m.ready || width <= 0 || height <= 0 || !out) return;
    m.flush();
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
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();   // the driver starts on it now, not at the end of the frame
    return DrawingFence(sync);
}

}  // namespace engine
