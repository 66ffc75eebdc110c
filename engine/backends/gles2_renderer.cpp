// The GLES2 renderer: two small shader programs (textured, flat), one streamed vertex
// buffer per frame (the viewport's background quad first, drawn when the viewport is part of
// the target), a fixed index buffer of quads, textures uploaded on first use.
#include "engine/backends/gles2_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/log.h"

namespace engine {
namespace {

// Turns a planned list of quads into GL calls. Each frame the quads' corners are copied in plan
// order into one buffer of these vertices; then the runs are walked, changing scissor, program,
// texture and blending only where a run needs it, and drawn through an index buffer built once.
// Textures are uploaded when a run first needs them, held by reference in a map, and let go after
// a frame once that map is their last holder. The GL calls act on the current context, so
// creation, drawing and destruction all need the same one current.
struct GpuVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};
// Four floats (16 bytes) and four colour bytes with no padding; the stride and the buffer size
// both rely on this layout.
static_assert(sizeof(GpuVertex) == 20);

// 16-bit indices reach 65536 vertices: 16384 quads per draw call at most.
constexpr size_t kMaxQuadsPerCall = 16384;
// Both programs bind their attributes to these fixed slots, so the vertex pointers stay valid when
// a run switches program.
constexpr GLuint kPosition = 0, kUv = 1, kColour = 2;

// u_projection holds the scale in xy and the offset in zw, which is all a flat design-to-clip
// mapping needs in place of a matrix.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_colour;
uniform vec4 u_projection;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_uv = a_uv;
    v_colour = a_colour;
}
)";

const char* kTexturedFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_colour;
void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_colour; }
)";

// Serves runs without a texture. It shares the vertex shader with the textured program, so both
// read the same vertex layout.
const char* kFlatFragment = R"(
precision mediump float;
varying vec2 v_uv;
varying vec4 v_colour;
void main() { gl_FragColor = v_colour; }
)";

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

// Gives the shader's name, or 0 with the compiler's log in `error`, cut to what fits in 512 bytes.
// GL never uses 0 as a shader name, so callers can test the result directly.
GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char info[512] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    error = std::string("shader does not compile: ") + info;
    glDeleteShader(shader);
    return 0;
}

GLuint link(const char* fragment, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute slots take effect only at link time, so they must be bound before glLinkProgram.
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kUv, "a_uv");
    glBindAttribLocation(program, kColour, "a_colour");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program,
    // so nobody has to keep their names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char info[512] = {};
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    error = std::string("shader program does not link: ") + info;
    glDeleteProgram(program);
    return 0;
}

// The whole viewport (clip space -1..1) in the background colour.
std::array<Vertex, 4> backgroundCorners() {
    std::array<Vertex, 4> corners;
    const float xs[4] = {-1, 1, -1, 1}, ys[4] = {-1, -1, 1, 1};
    for (size_t i = 0; i < 4; ++i) corners[i] = Vertex{xs[i], ys[i], 0, 0, kBackground.r, kBackground.g, kBackground.b, kBackground.a};
    return corners;
}

}  // namespace

std::unique_ptr<Gles2Renderer> Gles2Renderer::create(std::string& error) {
    std::unique_ptr<Gles2Renderer> r(new Gles2Renderer());
    if (!r->build(error)) return nullptr;
    return r;
}

// May stop halfway. What it has made by then is already in the members, and the destructor frees
// those that are not 0 when create() drops the object.
bool Gles2Renderer::build(std::string& error) {
    textured_ = link(kTexturedFragment, error);
    if (!textured_) return false;
    flat_ = link(kFlatFragment, error);
    if (!flat_) return false;
    texturedProjection_ = glGetUniformLocation(textured_, "u_projection");
    flatProjection_ = glGetUniformLocation(flat_, "u_projection");
    sampler_ = glGetUniformLocation(textured_, "u_texture");
    glUseProgram(textured_);
    // Uniforms are set on the program in use, hence glUseProgram first. The sampler stays on unit
    // 0 for good, the unit renderPlan() activates.
    glUniform1i(sampler_, 0);

    std::vector<uint16_t> indices(kMaxQuadsPerCall * 6);
    for (size_t q = 0; q < kMaxQuadsPerCall; ++q) {
        // Corners come bottom-left, bottom-right, top-left, top-right.
        const auto base = static_cast<uint16_t>(q * 4);
        // Two triangles sharing the diagonal between corners 1 and 2. Quad 1 has base 4 and gives
        // 4, 5, 6 and 6, 5, 7; the last quad, 16383, has base 65532 and ends at index 65535, the
        // largest that 16 bits hold.
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3)};
        std::copy_n(quad, 6, &indices[q * 6]);
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer_);
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

Gles2Renderer::~Gles2Renderer() {
    for (auto& [texture, resident] : resident_) {
        const GLuint name = texture->backendHandle;
        glDeleteTextures(1, &name);
        texture->backendHandle = 0;
    }
    resident_.clear();
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (textured_) glDeleteProgram(textured_);
    if (flat_) glDeleteProgram(flat_);
}

void Gles2Renderer::forgetLostContext() {
    for (auto& [texture, keep] : resident_) texture->backendHandle = 0;
    resident_.clear();
    vertexBuffer_ = indexBuffer_ = 0;
    textured_ = flat_ = 0;
}

void Gles2Renderer::clearTarget(int width, int height) {
    targetWidth_ = width;
    targetHeight_ = height;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Reads the framebuffer bound at the time, and flips the rows because GL counts them from the
// bottom.
Image Gles2Renderer::readTarget(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row, &image.rgba[static_cast<size_t>(y) * row]);
    return image;
}

unsigned Gles2Renderer::textureFor(Texture* texture) {
    auto found = resident_.find(texture);
    if (found != resident_.end() && found->second.uploadedVersion == texture->contentVersion()) return texture->backendHandle;
    const int w = texture->getWidth(), h = texture->getHeight();
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // A picture the backend uploads itself needs no pixels here (unless that fails, below).
    const bool direct = texture->hasDirectUpload();
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || (!direct && !texture->ensurePixels())) {
        // Logged once: a bad picture would otherwise fill the log every frame.
        if (!warnedBadTexture_) log("renderer: texture '%s' (%d x %d) has no usable pixels; not drawn", texture->getPath().c_str(), w, h);
        warnedBadTexture_ = true;
        // New content that cannot be drawn: the old one is not shown in its place either.
        return 0;
    }
    GLuint name = found != resident_.end() ? texture->backendHandle : 0;
    if (!name) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Pictures of any size: GLES2 allows that only without mipmaps and with edge clamping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!texture->uploadDirectly()) {
        if (!texture->ensurePixels()) {
            if (!warnedBadTexture_) log("renderer: texture '%s' (%d x %d) has no usable pixels; not drawn", texture->getPath().c_str(), w, h);
            warnedBadTexture_ = true;
            if (found == resident_.end()) glDeleteTextures(1, &name);
            return 0;
        }
        // Rows from the top go in first, so v = 0 samples the picture's top row.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels.data());
    }
    // GL has its copy: the texture's own goes if its source can make it again for a later
    // reader (another renderer, a pixel check).
    texture->releasePixels();
    texture->backendHandle = name;
    resident_[texture] = Resident{Ref<Texture>(texture), texture->contentVersion()};
    return name;
}

bool Gles2Renderer::prepare(const DrawList& list) {
    bool ready = true;
    for (const Quad& q : list.quads()) {
        Texture* texture = q.texture;
        if (!texture || texture->isBroken()) continue;
        const auto found = resident_.find(texture);
        if (found != resident_.end() && found->second.uploadedVersion == texture->contentVersion()) continue;
        // Never waits here: a picture still decoding is uploaded by a later call.
        if (texture->decodeAhead() || texture->isDecodingAhead()) {
            ready = false;
            continue;
        }
        textureFor(texture);
    }
    // One pixel of each run whose texture is on the GPU, drawn with its program, texture and
    // blend: the quad covers a viewport of that one pixel.
    const DrawPlan plan = planDrawCalls(list);
    std::array<Vertex, 4> corners = backgroundCorners();
    const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
    for (size_t i = 0; i < 4; ++i) corners[i].u = us[i], corners[i].v = vs[i];
    GpuVertex quad[4];
    for (size_t i = 0; i < 4; ++i) quad[i] = GpuVertex{corners[i].x, corners[i].y, corners[i].u, corners[i].v, 255, 255, 255, 255};
    glViewport(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColour);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<const void*>(offsetof(GpuVertex, x)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<const void*>(offsetof(GpuVertex, u)));
    glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<const void*>(offsetof(GpuVertex, r)));
    glActiveTexture(GL_TEXTURE0);
    const float wholeViewport[4] = {1, 1, 0, 0};
    glUseProgram(flat_);
    glUniform4fv(flatProjection_, 1, wholeViewport);
    glUseProgram(textured_);
    glUniform4fv(texturedProjection_, 1, wholeViewport);
    for (const DrawRun& run : plan.runs) {
        if (run.texture) {
            const auto found = resident_.find(run.texture);
            if (found == resident_.end()) continue;
            glUseProgram(textured_);
            glBindTexture(GL_TEXTURE_2D, run.texture->backendHandle);
        } else {
            glUseProgram(flat_);
        }
        glBlendFunc(glFactor(run.blend.src), glFactor(run.blend.dst));
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    glDisable(GL_SCISSOR_TEST);
    return ready;
}

void Gles2Renderer::releaseUnused() {
    for (auto it = resident_.begin(); it != resident_.end();) {
        if (it->second.keep->referenceCount() > 1) {
            ++it;
            continue;
        }
        const GLuint name = it->first->backendHandle;
        glDeleteTextures(1, &name);
        it->first->backendHandle = 0;
        it = resident_.erase(it);
    }
}

void Gles2Renderer::render(const DrawList& list, const Viewport& vp) { renderPlan(list, planDrawCalls(list), vp); }

void Gles2Renderer::renderPlan(const DrawList& list, const DrawPlan& plan, const Viewport& vp) {
    drawCalls_ = 0;
    if (vp.width <= 0 || vp.height <= 0) return;
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    // Mirrored sprites (negative scale) turn their quads over; both faces must draw.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);

    // The buffer starts with the viewport's background, then the quads in the plan's order,
    // so each run is one stretch of the buffer.
    const std::vector<Quad>& quads = list.quads();
    vertices_.resize((1 + plan.order.size()) * 4 * sizeof(GpuVertex));
    auto* out = reinterpret_cast<GpuVertex*>(vertices_.data());
    for (const Vertex& v : backgroundCorners()) *out++ = GpuVertex{v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a};
    for (const size_t i : plan.order)
        for (const Vertex& v : quads[i].corners) *out++ = GpuVertex{v.x, v.y, v.u, v.v, v.r, v.g, v.b, v.a};
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size()), vertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColour);
    glActiveTexture(GL_TEXTURE0);

    // A viewport that is the whole target is cleared to its background (the driver's fast
    // path). One that is part of it is filled by a quad, not by a scissored clear: a clear of
    // part of the target is a draw of the driver's own (Mesa compiles shaders for it, 40 ms
    // on llvmpipe without its shader cache, the moment the banner first narrows the game's
    // viewport). Opaque under the alpha blend, the quad writes the clear colour exactly,
    // through the flat program the frames use anyway.
    static_assert(kBackground.a == 255, "the background quad replaces what is below only when opaque");
    const bool wholeTarget = vp.x == 0 && vp.y == 0 && vp.width == targetWidth_ && vp.height == targetHeight_;
    if (wholeTarget) {
        glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, kBackground.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const auto drawQuadsAt = [](size_t firstQuad, size_t count) {
        // GLES2 has no base vertex, so each call points the attributes at its first quad.
        const size_t offset = firstQuad * 4 * sizeof(GpuVertex);
        const auto at = [offset](size_t field) { return reinterpret_cast<const void*>(offset + field); };
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, x)));
        glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, u)));
        glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), at(offsetof(GpuVertex, r)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr);
    };
    BlendFunc blend = kBlendAlpha;
    glBlendFunc(glFactor(blend.src), glFactor(blend.dst));
    const float wholeViewport[4] = {1, 1, 0, 0};
    glUseProgram(flat_);
    glUniform4fv(flatProjection_, 1, wholeViewport);
    if (!wholeTarget) drawQuadsAt(0, 1);
    if (quads.empty()) {
        releaseUnused();
        return;
    }

    const float sx = vp.area.size.width > 0 ? 2 / vp.area.size.width : 1;
    const float sy = vp.area.size.height > 0 ? 2 / vp.area.size.height : 1;
    const float projection[4] = {sx, sy, -1 - vp.area.origin.x * sx, -1 - vp.area.origin.y * sy};
    glUniform4fv(flatProjection_, 1, projection);
    glUseProgram(textured_);
    glUniform4fv(texturedProjection_, 1, projection);
    GLuint program = textured_;

    bool scissor = false;
    for (const DrawRun& run : plan.runs) {
        if (run.clipped) {
            // Design rectangle -> target pixels, as the projection maps the design area.
            const float px = vp.area.size.width > 0 ? static_cast<float>(vp.width) / vp.area.size.width : 1;
            const float py = vp.area.size.height > 0 ? static_cast<float>(vp.height) / vp.area.size.height : 1;
            const auto x0 = static_cast<GLint>(std::lround(vp.x + (run.clip.minX() - vp.area.origin.x) * px));
            const auto y0 = static_cast<GLint>(std::lround(vp.y + (run.clip.minY() - vp.area.origin.y) * py));
            const auto x1 = static_cast<GLint>(std::lround(vp.x + (run.clip.maxX() - vp.area.origin.x) * px));
            const auto y1 = static_cast<GLint>(std::lround(vp.y + (run.clip.maxY() - vp.area.origin.y) * py));
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        GLuint textureName = 0;
        if (run.texture) {
            textureName = textureFor(run.texture);
            if (!textureName) continue;
        }
        const GLuint wanted = run.texture ? textured_ : flat_;
        if (wanted != program) glUseProgram(program = wanted);
        if (textureName) glBindTexture(GL_TEXTURE_2D, textureName);
        if (!(run.blend == blend)) {
            blend = run.blend;
            glBlendFunc(glFactor(blend.src), glFactor(blend.dst));
        }
        for (size_t done = 0; done < run.count; done += kMaxQuadsPerCall) {
            drawQuadsAt(1 + run.first + done, std::min(kMaxQuadsPerCall, run.count - done));
            ++drawCalls_;
        }
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    releaseUnused();
}

}  // namespace engine
