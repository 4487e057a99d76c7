/*
 * Collects the scene's rectangles and quads into batches and sends them to GL in few draw calls.
 * drawSolidRect and drawQuads hand quads to addQuad, which finds or opens a batch; flush later
 * draws the batches in order. A batch does not record the scissor or stencil state it was
 * collected under, so the clip and stencil methods flush before they change that state. A frame
 * runs from beginFrame to endFrame, with clips and stencil levels nested as stacks in between.
 * Textures go to the GPU on first use and stay listed in uploaded_ until they are released or the
 * renderer ends.
 */
#include "engine/render/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/FramePacing.h"

namespace engine {

namespace {

// The last quad's corners are 65532 to 65535, the highest values a 16-bit index can hold, so a
// larger limit would wrap.
constexpr std::size_t kMaxQuadsPerDraw = 16384;  // 65536 vertices: 16-bit indices
// How far back a quad may move to join its batch: batches looked through, and quads whose
// bounds are compared. Past either the quad starts a batch of its own, which is always right.
constexpr std::size_t kMaxBatchesBack = 16;
// The count adds up over all the batches one search looks through, not per batch.
constexpr std::size_t kMaxOverlapTests = 512;

// u_scale is 2 / visible size, so design coordinates map to clip space with y upwards: at a width
// of 1080, x = 540 gives 540 * 2 / 1080 - 1 = 0, the middle. The #version line must be the very
// first in the source, so it follows the opening bracket directly.
const char* kVertexShader = R"(#version 300 es
uniform vec2 u_scale;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = vec4(a_position * u_scale - 1.0, 0.0, 1.0);
}
)";

// A discarded fragment writes no stencil either, which is how a mask takes the shape of its
// texture's alpha. Alpha is at least 0, so a threshold of -1 discards nothing.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
uniform float u_threshold;
in vec4 v_color;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec4 color = texture(u_texture, v_uv) * v_color;
    if (color.a <= u_threshold) {
        discard;
    }
    fragColor = color;
}
)";

// Returns 0 on failure, after logging the driver's message (cut to the buffer's size); the failed
// shader is already deleted then.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        logError(std::string("GlRenderer: shader: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::create() {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    // On failure the destructor runs on a half-built renderer; names not yet made are still 0,
    // which GL's delete calls ignore.
    if (!renderer->initGl()) {
        return nullptr;
    }
    return renderer;
}

bool GlRenderer::initGl() {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are only flagged here; GL keeps them until the program itself goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        logError("GlRenderer: the shader program does not link");
        return false;
    }
    scaleLocation_ = glGetUniformLocation(program_, "u_scale");
    thresholdLocation_ = glGetUniformLocation(program_, "u_threshold");
    // glUniform1i writes to the program in use, so this has to come before the sampler is set to
    // texture unit 0.
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);

    glGenVertexArrays(1, &vertexArray_);
    // The attribute layout and, further down, the index buffer binding are stored in this vertex
    // array, so drawBatch gets both back by binding it. The vertex buffer must be bound before the
    // attribute pointers are set, as each pointer remembers it.
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    // Normalised: a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));

    // The indices are the same for every draw, so they are built once. Corners come in the order
    // bl, br, tl, tr, as addQuad writes them; quad 1 gets 4, 5, 6 and 6, 5, 7, two triangles
    // sharing the diagonal from br to tl.
    std::vector<std::uint16_t> indices(kMaxQuadsPerDraw * 6);
    for (std::size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        const auto base = static_cast<std::uint16_t>(q * 4);
        const std::uint16_t quad[6] = {base,
                                       static_cast<std::uint16_t>(base + 1),
                                       static_cast<std::uint16_t>(base + 2),
                                       static_cast<std::uint16_t>(base + 2),
                                       static_cast<std::uint16_t>(base + 1),
                                       static_cast<std::uint16_t>(base + 3)};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);

    // Stands in as the texture of plain colours, so they go through the same shader and batches as
    // images. It is uploaded by the first solid quad that needs it.
    white_ = Texture::create(Image(1, 1, {255, 255, 255, 255}, true));
    glDisable(GL_DEPTH_TEST);
    // A mirroring transform reverses a quad's winding, so culling would make flipped nodes vanish.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    return glGetError() == GL_NO_ERROR;
}

// Needs the GL context still current. Textures may live longer than the renderer, so each one left
// is told that its GPU name and owner are gone.
GlRenderer::~GlRenderer() {
    frame_pacing::release(lastFrameFence_);
    for (Texture* texture : uploaded_) {
        const GLuint name = texture->getGpuName();
        glDeleteTextures(1, &name);
        texture->setGpuName(0, nullptr);
    }
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteProgram(program_);
}

// At least 1 x 1, because beginFrame may take this as the visible size and divides by it.
void GlRenderer::setViewportSize(int width, int height) {
    viewportWidth_ = std::max(1, width);
    viewportHeight_ = std::max(1, height);
}

// Resets the clip and stencil stacks as well as the GL state, so a push left open in one frame
// does not reach the next. An empty visible size falls back to the viewport, which makes one
// design unit one pixel.
void GlRenderer::beginFrame(const Size& visibleSize) {
    visibleSize_ =
        visibleSize.isEmpty() ? Size(float(viewportWidth_), float(viewportHeight_)) : visibleSize;
    drawCalls_ = 0;
    drawnThisFrame_ = false;
    clipRects_.clear();
    stencils_.clear();
    overflowStencils_ = 0;
    glViewport(0, 0, viewportWidth_, viewportHeight_);
    // glClear obeys the scissor and the write masks, so these are opened up before the clear
    // below; otherwise part of the last frame could remain.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glClearColor(clearColor_.r / 255.f, clearColor_.g / 255.f, clearColor_.b / 255.f,
                 clearColor_.a / 255.f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    glUniform2f(scaleLocation_, 2.f / visibleSize_.width, 2.f / visibleSize_.height);
    glUniform1f(thresholdLocation_, -1.f);
}

// The new mark is set before the wait for the previous one, so the wait covers the frame before
// and not the one just sent. The first frame has no previous mark and passes at once.
void GlRenderer::endFrame() {
    flush();
    void* previous = lastFrameFence_;
    lastFrameFence_ = frame_pacing::markFrameEnd();
    // A swap submits the frame's commands, but an offscreen pbuffer's swap does nothing: without
    // this the driver queues every frame's commands (and memory) forever.
    glFlush();
    // Nothing else bounds how far the CPU runs ahead of the GPU (a pbuffer's swap never
    // blocks), and a software driver keeps the memory of as many frames as it ever had queued:
    // at most one finished frame stays in flight while the next is built.
    frame_pacing::waitFor(previous);
    lastFrameDrawCalls_ = drawCalls_;
}

void GlRenderer::drawSolidRect(const AffineTransform& transform, const Rect& rect,
                               const Color4B& color) {
    // Each corner is transformed by itself, so rotated and skewed rectangles keep their shape.
    Quad quad;
    quad.bl.position = transform.apply(Vec2(rect.getMinX(), rect.getMinY()));
    quad.br.position = transform.apply(Vec2(rect.getMaxX(), rect.getMinY()));
    quad.tl.position = transform.apply(Vec2(rect.getMinX(), rect.getMaxY()));
    quad.tr.position = transform.apply(Vec2(rect.getMaxX(), rect.getMaxY()));
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
    // The middle of the one-pixel white texture; addQuad replaces it with the chosen batch's own
    // white texel.
    quad.bl.u = quad.tl.u = quad.br.u = quad.tr.u = 0.5f;
    quad.bl.v = quad.tl.v = quad.br.v = quad.tr.v = 0.5f;
    if (clearsFrame(quad, color)) {
        // An opaque fill of the whole frame under everything else is the clear colour: the same
        // pixels without a draw call.
        glClearColor(color.r / 255.f, color.g / 255.f, color.b / 255.f, 1.f);
        // drawnThisFrame_ stays false, so a second full opaque fill right after this one is again
        // just a clear. beginFrame sets the clear colour anew, so this one lasts only for the
        // frame.
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const std::uint32_t name = upload(*white_);
    if (name == 0) {
        return;
    }
    drawnThisFrame_ = true;
    BatchKey key;
    key.texture = name;
    key.premultiplied = true;
    addQuad(key, quad, SolidTexel{true, 0.5f, 0.5f}, true);
}

// A clear ignores drawing order and the stencil test, so it equals the fill only while nothing has
// been drawn and no stencil level is open. An active scissor would cut the clear short.
bool GlRenderer::clearsFrame(const Quad& quad, const Color4B& color) const {
    if (drawnThisFrame_ || color.a != 255 || !stencils_.empty() || overflowStencils_ > 0 ||
        scissorBox().on) {
        return false;
    }
    // Axis-aligned, and covering the visible area.
    const Vec2 &bl = quad.bl.position, &br = quad.br.position, &tl = quad.tl.position,
               &tr = quad.tr.position;
    // Exact comparison: a quad turned by even a tiny angle fails it and is drawn normally, which
    // costs a draw call but gives the right picture.
    if (bl.x != tl.x || br.x != tr.x || bl.y != br.y || tl.y != tr.y) {
        return false;
    }
    const float minX = std::min(bl.x, br.x), maxX = std::max(bl.x, br.x);
    const float minY = std::min(bl.y, tl.y), maxY = std::max(bl.y, tl.y);
    return minX <= 0 && minY <= 0 && maxX >= visibleSize_.width && maxY >= visibleSize_.height;
}

// Walks from the newest batch backwards and returns the first one the quad fits, or batchCount_
// when it needs a new one. With batches text, icon, a new text quad joins the first batch if it
// touches no icon quad; if it does, it must be drawn after the icon and starts a third batch.
std::size_t GlRenderer::batchFor(const BatchKey& key, const Bounds& bounds, bool solid) const {
    std::size_t tests = 0;
    for (std::size_t back = 0; back < batchCount_ && back < kMaxBatchesBack; ++back) {
        const std::size_t index = batchCount_ - 1 - back;
        const Batch& batch = batches_[index];
        // Checked before any overlap test: within its own batch a quad is appended last and so
        // still lands on top of what it covers.
        if (batch.key == key || (solid && batch.takesSolid)) {
            return index;
        }
        // Drawn after the batch it would join: it must not cover or be covered by anything
        // in between.
        if (!batch.all.overlaps(bounds)) {
            continue;
        }
        // Counted before the comparison, so a batch that would pass the limit is not compared at
        // all: after 500 tests, an overlapping batch of 20 quads ends the search.
        tests += batch.quads.size();
        if (tests > kMaxOverlapTests) {
            break;
        }
        for (const Bounds& quad : batch.quads) {
            if (quad.overlaps(bounds)) {
                return batchCount_;
            }
        }
    }
    return batchCount_;
}

void GlRenderer::drawQuads(const Texture& texture, const Quad* quads, std::size_t count,
                           BlendMode blend) {
    if (count == 0) {
        return;
    }
    // Set even if the upload then fails; a later full-frame fill is then drawn as a quad instead
    // of a clear.
    drawnThisFrame_ = true;
    const std::uint32_t name = upload(texture);
    if (name == 0) {
        return;
    }
    BatchKey key;
    key.texture = name;
    key.blend = blend;
    key.premultiplied = texture.hasPremultipliedAlpha();
    key.smooth = texture.isAntiAliased();
    SolidTexel white;
    // A solid quad that joins this batch is drawn with its blend state, so the texel is offered
    // only where that state equals the plain colours' own: premultiplied with normal alpha
    // blending.
    if (texture.hasWhiteTexel() && key.premultiplied && blend == BlendMode::Alpha) {
        // The half aims at the pixel's centre, where linear filtering mixes in no neighbour: pixel
        // 3 of 256 gives 3.5 / 256.
        white.u = (float(texture.getWhiteTexelX()) + 0.5f) / float(texture.getPixelsWide());
        white.v = (float(texture.getWhiteTexelY()) + 0.5f) / float(texture.getPixelsHigh());
        white.present = true;
    }
    for (std::size_t q = 0; q < count; ++q) {
        addQuad(key, quads[q], white, false);
    }
}

void GlRenderer::addQuad(const BatchKey& key, const Quad& quad, const SolidTexel& white,
                         bool solid) {
    // Starts as a point at one corner and grows over the other three, so it encloses rotated quads
    // too. Such a box is larger than the quad, which can only cause an extra batch, not a wrong
    // order.
    Bounds bounds{quad.bl.position.x, quad.bl.position.y, quad.bl.position.x, quad.bl.position.y};
    for (const QuadVertex* corner : {&quad.br, &quad.tl, &quad.tr}) {
        bounds.minX = std::min(bounds.minX, corner->position.x);
        bounds.minY = std::min(bounds.minY, corner->position.y);
        bounds.maxX = std::max(bounds.maxX, corner->position.x);
        bounds.maxY = std::max(bounds.maxY, corner->position.y);
    }
    std::size_t index = batchFor(key, bounds, solid);
    if (index == batchCount_) {
        // Slots past batchCount_ are left from earlier flushes and are reused; clearing their
        // vectors keeps the memory.
        if (batches_.size() == batchCount_) {
            batches_.emplace_back();
        }
        Batch& fresh = batches_[batchCount_++];
        fresh.key = key;
        fresh.takesSolid = white.present;
        fresh.solidU = white.u;
        fresh.solidV = white.v;
        fresh.vertices.clear();
        fresh.quads.clear();
        fresh.all = bounds;
    }
    // Taken only now, since emplace_back above may move the batches and leave an older reference
    // dangling.
    Batch& batch = batches_[index];
    batch.all.minX = std::min(batch.all.minX, bounds.minX);
    batch.all.minY = std::min(batch.all.minY, bounds.minY);
    batch.all.maxX = std::max(batch.all.maxX, bounds.maxX);
    batch.all.maxY = std::max(batch.all.maxY, bounds.maxY);
    // One box for every four vertices; batchFor tests against these.
    batch.quads.push_back(bounds);
    const bool premultiply = batch.key.premultiplied;
    for (const QuadVertex* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        Color4B c = corner->color;
        // The shader multiplies texture and vertex colour, so with a premultiplied texture the
        // vertex colour must be premultiplied as well for the product to suit the GL_ONE source
        // factor in drawBatch.
        if (premultiply) {
            c.r = multiplyChannel(c.r, c.a);
            c.g = multiplyChannel(c.g, c.a);
            c.b = multiplyChannel(c.b, c.a);
        }
        const float u = solid ? batch.solidU : corner->u;
        const float v = solid ? batch.solidV : corner->v;
        batch.vertices.push_back(
            {corner->position.x, corner->position.y, c.r, c.g, c.b, c.a, u, v});
    }
}

// Must run before a change of scissor, stencil, colour mask or threshold, or quads already
// collected would be drawn under the new state. Only the count is reset; the batches keep their
// storage.
void GlRenderer::flush() {
    for (std::size_t i = 0; i < batchCount_; ++i) {
        drawBatch(i);
    }
    batchCount_ = 0;
}

void GlRenderer::drawBatch(std::size_t index) {
    const Batch& batch = batches_[index];
    if (batch.vertices.empty()) {
        return;
    }
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batch.key.texture);
    // Filtering belongs to the GL texture, not the draw, so it is set for each batch. It also
    // replaces the default minifying filter, which expects mipmaps that upload does not make.
    const GLint filter = batch.key.smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Premultiplied colours already contain their alpha; others are multiplied by it here.
    // Additive blending keeps the whole destination and adds to it.
    const GLenum source = batch.key.premultiplied ? GL_ONE : GL_SRC_ALPHA;
    const GLenum destination =
        batch.key.blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    glBlendFunc(source, destination);
    const std::size_t quads = batch.vertices.size() / 4;
    // A batch may outgrow the index buffer and is then drawn in parts: 40000 quads go out as
    // 16384, 16384 and 7232, three draw calls. The vertices of each part are put at the buffer's
    // start, so the same indices fit.
    for (std::size_t first = 0; first < quads; first += kMaxQuadsPerDraw) {
        const std::size_t part = std::min(kMaxQuadsPerDraw, quads - first);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(part * 4 * sizeof(Vertex)),
                     batch.vertices.data() + first * 4, GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(part * 6), GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls_;
    }
}

// Returns the texture's GL name, or 0 when there are no pixels to send, on which callers skip the
// draw.
std::uint32_t GlRenderer::upload(const Texture& texture) {
    if (texture.getGpuName() != 0) {
        int x = 0, y = 0, w = 0, h = 0;
        auto& changing = const_cast<Texture&>(texture);
        if (changing.takeDirtyRect(x, y, w, h)) {
            // Only the changed rows go up; what is already batched of this texture shows parts
            // that did not change.
            glBindTexture(GL_TEXTURE_2D, texture.getGpuName());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // The source is the full image, so GL must step a whole image row from one line of the
            // rectangle to the next. With a width of 256, a rectangle at x = 3, y = 2 starts at
            // byte (2 * 256 + 3) * 4 = 2060.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.getPixelsWide());
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                            texture.getImage().getPixels().data() +
                                (static_cast<std::size_t>(y) * texture.getPixelsWide() + x) * 4);
            // Back to tightly packed rows, as the full upload below expects.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        return texture.getGpuName();
    }
    auto& mutableTexture = const_cast<Texture&>(texture);
    const Image& image = mutableTexture.pixelsForUpload();
    if (image.isEmpty()) {
        logWarning("GlRenderer: the pixels of \"" + texture.getSourcePath() + "\" are gone");
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.getWidth(), image.getHeight(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.getPixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    mutableTexture.setGpuName(name, this);
    // Only after glTexImage2D, which has copied the pixels by the time it returns.
    mutableTexture.releasePixelsAfterUpload();
    uploaded_.insert(&mutableTexture);
    return name;
}

// Quads still waiting in a batch refer to the texture by name, so they are drawn before it is
// deleted. Leaving uploaded_ keeps the destructor from touching a texture that may no longer
// exist.
void GlRenderer::releaseGpuTexture(Texture& texture) {
    const GLuint name = texture.getGpuName();
    for (std::size_t i = 0; i < batchCount_; ++i) {
        if (batches_[i].key.texture == name) {
            flush();
            break;
        }
    }
    glDeleteTextures(1, &name);
    texture.setGpuName(0, nullptr);
    uploaded_.erase(&texture);
}

GlRenderer::ScissorBox GlRenderer::scissorBox() const {
    ScissorBox box;
    if (clipRects_.empty()) {
        return box;
    }
    const Rect& clip = clipRects_.back();
    const float sx = float(viewportWidth_) / visibleSize_.width;
    const float sy = float(viewportHeight_) / visibleSize_.height;
    // Edges are rounded, not the width, so clips that share an edge also share it in pixels. At
    // half scale, 101 to 301 becomes 51 to 151. No vertical flip is needed: design y and GL's
    // scissor both run upwards.
    const int x0 = static_cast<int>(std::lround(clip.getMinX() * sx));
    const int y0 = static_cast<int>(std::lround(clip.getMinY() * sy));
    const int x1 = static_cast<int>(std::lround(clip.getMaxX() * sx));
    const int y1 = static_cast<int>(std::lround(clip.getMaxY() * sy));
    // A clip around the whole frame (a full-screen scroll view) cuts nothing.
    if (x0 <= 0 && y0 <= 0 && x1 >= viewportWidth_ && y1 >= viewportHeight_) {
        return box;
    }
    box.on = true;
    box.x = x0;
    box.y = y0;
    // glScissor refuses negative sizes. A clip of zero size stays on and hides everything.
    box.width = std::max(0, x1 - x0);
    box.height = std::max(0, y1 - y0);
    return box;
}

void GlRenderer::pushClipRect(const Rect& worldRect) {
    const ScissorBox before = scissorBox();
    Rect clip = worldRect;
    // Stored already cut to the outer clip, so the top of the stack alone decides the scissor.
    // Clips that do not meet give a size of zero rather than a negative one.
    if (!clipRects_.empty()) {
        const Rect& outer = clipRects_.back();
        const float minX = std::max(clip.getMinX(), outer.getMinX());
        const float minY = std::max(clip.getMinY(), outer.getMinY());
        const float maxX = std::min(clip.getMaxX(), outer.getMaxX());
        const float maxY = std::min(clip.getMaxY(), outer.getMaxY());
        clip = Rect(minX, minY, std::max(0.f, maxX - minX), std::max(0.f, maxY - minY));
    }
    clipRects_.push_back(clip);
    // Batches run on through clips that change nothing on screen.
    if (!(scissorBox() == before)) {
        // GL still has the old scissor here, so the waiting quads are drawn under the clip they
        // were added in; applyScissor then switches to the new one.
        flush();
        applyScissor();
    }
}

void GlRenderer::popClipRect() {
    if (clipRects_.empty()) {
        logWarning("GlRenderer: popClipRect without a clip");
        return;
    }
    const ScissorBox before = scissorBox();
    clipRects_.pop_back();
    if (!(scissorBox() == before)) {
        flush();
        applyScissor();
    }
}

void GlRenderer::applyScissor() {
    const ScissorBox box = scissorBox();
    if (!box.on) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

// Opens a level: what is drawn until beginStencilContent sets the level's bit in the stencil
// buffer and shows no colour.
void GlRenderer::beginStencilMask(float alphaThreshold) {
    flush();
    if (stencils_.size() >= 8 || overflowStencils_ > 0) {
        if (overflowStencils_ == 0) {
            logWarning("GlRenderer: more than eight nested stencil clips; the rest draw unclipped");
        }
        // Counted so that the matching endStencil takes back this level and not one that holds a
        // bit.
        ++overflowStencils_;
        // The mask of an unclipped level is not drawn at all.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0);
        return;
    }
    // Example: an inverted level 1 (bit 1) around a new level 2 (bit 2) gives outerMask 1 and
    // outerRef 0. The test compares only bit 1 and passes where it is clear; GL_REPLACE then
    // writes the reference 2 through the write mask 2.
    GLuint outerMask = 0, outerRef = 0;
    for (const StencilLevel& level : stencils_) {
        outerMask |= level.bit;
        outerRef |= level.inverted ? 0 : level.bit;
    }
    StencilLevel level;
    level.bit = static_cast<std::uint8_t>(1u << stencils_.size());
    stencils_.push_back(level);
    glEnable(GL_STENCIL_TEST);
    // Mark this level's bit only where the outer levels let drawing through.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(outerRef | level.bit), outerMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(level.bit);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // A threshold of 1 or more would discard every fragment, so it means no alpha test: the whole
    // quad marks the stencil.
    glUniform1f(thresholdLocation_, alphaThreshold < 1 ? alphaThreshold : -1.f);
}

// Ends the mask and opens drawing for the content, which shows where the mask was drawn or, when
// inverted, where it was not.
void GlRenderer::beginStencilContent(bool inverted) {
    flush();
    // Content keeps its transparent parts; the threshold holds for the mask only.
    glUniform1f(thresholdLocation_, -1.f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (overflowStencils_ > 0) {
        glStencilMask(0);
        // Content of an unclipped level obeys only the levels that fit.
        if (stencils_.empty()) {
            glDisable(GL_STENCIL_TEST);
        } else {
            applyStencilContent();
        }
        return;
    }
    if (stencils_.empty()) {
        logWarning("GlRenderer: beginStencilContent without a mask");
        return;
    }
    stencils_.back().inverted = inverted;
    applyStencilContent();
}

// Passes only pixels that match all open levels at once: with levels 1 (inverted) and 2, mask is 3
// and ref is 2, so bit 2 must be set and bit 1 clear. Write mask 0 protects the marks from the
// content.
void GlRenderer::applyStencilContent() {
    GLuint mask = 0, ref = 0;
    for (const StencilLevel& level : stencils_) {
        mask |= level.bit;
        ref |= level.inverted ? 0 : level.bit;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(ref), mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0);
}

void GlRenderer::endStencil() {
    flush();
    glUniform1f(thresholdLocation_, -1.f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (overflowStencils_ > 0) {
        --overflowStencils_;
    } else if (!stencils_.empty()) {
        // Clear this level's bit everywhere, whatever the scissor.
        glDisable(GL_SCISSOR_TEST);
        // The write mask limits the clear to this bit, leaving the outer levels' marks intact; the
        // freed bit is then clean for the next level of the same depth.
        glStencilMask(stencils_.back().bit);
        glClear(GL_STENCIL_BUFFER_BIT);
        stencils_.pop_back();
        // Puts back the scissor that was switched off for the clear.
        applyScissor();
    } else {
        logWarning("GlRenderer: endStencil without a mask");
    }
    // The remaining levels get their test and write mask back; without any, the stencil test goes
    // off.
    if (stencils_.empty()) {
        glStencilMask(0xff);
        glDisable(GL_STENCIL_TEST);
    } else {
        applyStencilContent();
    }
}

// Flushes first, as glFinish knows nothing of quads still held in batches.
void GlRenderer::finish() {
    flush();
    glFinish();
}

// Costly: glReadPixels waits until the GPU has drawn the frame.
Image GlRenderer::readPixels() {
    flush();
    const int w = viewportWidth_, h = viewportHeight_;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom to top.
    std::vector<std::uint8_t> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // With h = 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    }
    // Blending can leave alpha below 255 in the framebuffer, which would make the picture
    // see-through.
    for (std::size_t i = 3; i < flipped.size(); i += 4) {
        flipped[i] = 255;
    }
    return Image(w, h, std::move(flipped), false);
}

}  // namespace engine
