#include "engine/render/GlRenderer.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/AutoreleasePool.h"
#include "engine/platform/Window.h"
#include "engine/render/Texture.h"
#include "tests/support/HeadlessDriver.h"

namespace engine {
namespace {

// Pixels are compared as 0xRRGGBBAA. Black with full alpha is what a spot shows when nothing has
// been drawn there.
constexpr std::uint32_t kBlack = 0x000000ff;
constexpr std::uint32_t kRed = 0xff0000ff;

// The renderer on a 100 x 100 offscreen frame, one design point a pixel.
class GlRendererTest : public ::testing::Test {
protected:
    // Leaves a frame already begun, so a test can draw straight away. Without a GL context the
    // test is skipped, not failed.
    void SetUp() override {
        WindowOptions options;
        options.frameSize = Size(100, 100);
        options.windowScale = 1;
        options.offscreen = true;
        options.highDpi = false;
        std::string error;
        window_ = Window::create(options, &error);
        if (!window_) {
            GTEST_SKIP() << "no offscreen GL context: " << error;
        }
        window_->prepareFrame();
        renderer().beginFrame(Size(100, 100));
    }
    // The renderer belongs to the window, so the reference is good only while window_ is set.
    GlRenderer& renderer() { return window_->getRenderer(); }
    void fill(const Rect& rect, const Color4B& color) {
        renderer().drawSolidRect(AffineTransform::identity(), rect, color);
    }
    Image finish() {
        renderer().endFrame();
        return renderer().readPixels();
    }
    // Pixel (x, y) counted from the bottom-left, as the design counts.
    static std::uint32_t at(const Image& image, int x, int y) {
        // Image rows count from the top, so y has to be flipped: in a frame 100 high, y = 0 reads
        // row 99.
        return image.pixelAt(x, image.getHeight() - 1 - y);
    }
    // Covers the rectangle with the whole texture. v is 0 at the top edge and 1 at the bottom, so
    // the first row of the image appears at the top.
    static Quad quadOver(const Rect& r, const Color4B& color) {
        Quad q;
        q.bl = {Vec2(r.getMinX(), r.getMinY()), color, 0, 1};
        q.br = {Vec2(r.getMaxX(), r.getMinY()), color, 1, 1};
        q.tl = {Vec2(r.getMinX(), r.getMaxY()), color, 0, 0};
        q.tr = {Vec2(r.getMaxX(), r.getMaxY()), color, 1, 0};
        return q;
    }

    test::HeadlessDriver driver_;  // the director textures read their scale from
    // Declared after the driver and therefore destroyed before it, so the renderer goes while the
    // director still exists.
    std::unique_ptr<Window> window_;
};

// The outer mask admits 10 to 90 and the inverted inner one cuts out 40 to 60, so the red fill
// shows as a ring: (20, 50) is red, while (50, 50) in the hole and (5, 50) outside stay black.
TEST_F(GlRendererTest, NestedStencilsCombineNormalAndInverted) {
    renderer().beginStencilMask(1);
    fill(Rect(10, 10, 80, 80), Color4B());
    renderer().beginStencilContent(false);
    renderer().beginStencilMask(1);
    fill(Rect(40, 40, 20, 20), Color4B());
    renderer().beginStencilContent(true);
    fill(Rect(0, 0, 100, 100), Color4B(255, 0, 0, 255));
    renderer().endStencil();
    // Back in the outer level only.
    fill(Rect(0, 0, 15, 15), Color4B(0, 0, 255, 255));
    // With both levels ended nothing is masked, so the green corner at 95 to 100 shows although it
    // lies outside the outer mask.
    renderer().endStencil();
    fill(Rect(95, 95, 5, 5), Color4B(0, 255, 0, 255));
    const Image image = finish();
    struct Case {
        int x, y;
        std::uint32_t pixel;
    };
    for (const Case& c :
         {Case{5, 50, kBlack}, Case{20, 50, kRed}, Case{50, 50, kBlack}, Case{12, 12, 0x0000ffffu},
          Case{5, 5, kBlack}, Case{97, 97, 0x00ff00ffu}}) {
        EXPECT_EQ(at(image, c.x, c.y), c.pixel) << c.x << ", " << c.y;
    }
}

TEST_F(GlRendererTest, AnAlphaThresholdLeavesTransparentStencilPixelsOut) {
    // Left half transparent, right half opaque.
    Texture* mask = Texture::create(Image(2, 1, {0, 0, 0, 0, 255, 255, 255, 255}, true));
    // Without smoothing each texel fills its own half of the frame, with no in-between alpha
    // values near the threshold.
    mask->setAntiAliased(false);
    renderer().beginStencilMask(0.5f);
    const Quad q = quadOver(Rect(0, 0, 100, 100), Color4B());
    renderer().drawQuads(*mask, &q, 1, BlendMode::Alpha);
    renderer().beginStencilContent(false);
    fill(Rect(0, 0, 100, 100), Color4B(255, 0, 0, 255));
    renderer().endStencil();
    const Image image = finish();
    EXPECT_EQ(at(image, 25, 50), kBlack);
    EXPECT_EQ(at(image, 75, 50), kRed);
}

// The two clips overlap in 40 to 60, the only place the red fill may show: (30, 50) lies in the
// first clip alone and (70, 70) in the second alone. After one pop the first clip is back and lets
// the blue square through.
TEST_F(GlRendererTest, ClipRectsIntersectAndPop) {
    renderer().pushClipRect(Rect(0, 0, 60, 60));
    renderer().pushClipRect(Rect(40, 40, 60, 60));
    fill(Rect(0, 0, 100, 100), Color4B(255, 0, 0, 255));
    renderer().popClipRect();
    fill(Rect(0, 0, 20, 20), Color4B(0, 0, 255, 255));
    renderer().popClipRect();
    renderer().popClipRect();  // one too many: reported, ignored
    const Image image = finish();
    EXPECT_EQ(at(image, 50, 50), kRed);
    EXPECT_EQ(at(image, 30, 50), kBlack);
    EXPECT_EQ(at(image, 70, 70), kBlack);
    EXPECT_EQ(at(image, 10, 10), 0x0000ffffu);
}

// An opaque white pixel has the same bytes in both forms, so only the flag differs. White at
// opacity 128 over black must give 128 either way; a wrong blend factor or a second multiplication
// would show.
TEST_F(GlRendererTest, StraightAndPremultipliedTexturesBlendAlike) {
    Texture* straight = Texture::create(Image(1, 1, {255, 255, 255, 255}, false));
    Texture* premultiplied = Texture::create(Image(1, 1, {255, 255, 255, 255}, true));
    const Quad left = quadOver(Rect(0, 0, 50, 100), Color4B(255, 255, 255, 128));
    const Quad right = quadOver(Rect(50, 0, 50, 100), Color4B(255, 255, 255, 128));
    renderer().drawQuads(*straight, &left, 1, BlendMode::Alpha);
    renderer().drawQuads(*premultiplied, &right, 1, BlendMode::Alpha);
    const Image image = finish();
    const std::uint32_t a = at(image, 25, 50), b = at(image, 75, 50);
    // The shift by 24 takes out the red channel, which stands for the others because the colour is
    // grey.
    EXPECT_NEAR(int(a >> 24), 128, 1);
    EXPECT_NEAR(int(a >> 24), int(b >> 24), 1);
}

TEST_F(GlRendererTest, OneDrawCallPerRunOfEqualState) {
    Texture* a = Texture::create(Image(1, 1, {255, 0, 0, 255}, true));
    Texture* b = Texture::create(Image(1, 1, {0, 255, 0, 255}, true));
    // The quads in the table share one place. In a, b, a the last one therefore overlaps the b
    // before it and cannot join the first a, which makes three calls.
    const Quad q = quadOver(Rect(0, 0, 10, 10), Color4B());
    struct Case {
        std::vector<Texture*> order;
        unsigned calls;
    };
    for (const Case& c : {Case{{a, a, a}, 1}, Case{{a, a, b, b}, 2}, Case{{a, b, a}, 3}}) {
        renderer().beginFrame(Size(100, 100));
        for (Texture* t : c.order) {
            renderer().drawQuads(*t, &q, 1, BlendMode::Alpha);
        }
        renderer().endFrame();
        EXPECT_EQ(renderer().getLastFrameDrawCalls(), c.calls);
    }
    // A clip change ends the run too.
    renderer().beginFrame(Size(100, 100));
    renderer().drawQuads(*a, &q, 1, BlendMode::Alpha);
    // The quad lies wholly inside this clip, yet the changed state still starts a new draw call.
    renderer().pushClipRect(Rect(0, 0, 50, 50));
    renderer().drawQuads(*a, &q, 1, BlendMode::Alpha);
    renderer().popClipRect();
    renderer().endFrame();
    EXPECT_EQ(renderer().getLastFrameDrawCalls(), 2u);
    // A clip around the whole frame (a full-screen scroll view) cuts nothing and ends nothing.
    renderer().beginFrame(Size(100, 100));
    renderer().drawQuads(*a, &q, 1, BlendMode::Alpha);
    // Spans -5 to 115 across and the full height, so it covers the frame. The first two quads
    // share a call, the 50 x 50 clip needs a second, and the quad after both pops a third.
    renderer().pushClipRect(Rect(-5, 0, 120, 100));
    renderer().drawQuads(*a, &q, 1, BlendMode::Alpha);
    renderer().pushClipRect(Rect(0, 0, 50, 50));
    renderer().drawQuads(*a, &q, 1, BlendMode::Alpha);
    renderer().popClipRect();
    renderer().popClipRect();
    // Lies beyond the 50 x 50 clip, so it would vanish if that clip were still in force after the
    // pops.
    const Quad outside = quadOver(Rect(60, 60, 10, 10), Color4B());
    renderer().drawQuads(*a, &outside, 1, BlendMode::Alpha);
    const Image image = finish();
    EXPECT_EQ(renderer().getLastFrameDrawCalls(), 3u);
    EXPECT_EQ(at(image, 65, 65), kRed);
}

// A screen's opaque backdrop, filled before anything else, costs no draw call; everything else
// that only looks like one is still drawn, in its place.
TEST_F(GlRendererTest, AnOpaqueFillOfTheWholeFrameFirstIsTheClear) {
    Texture* green = Texture::create(Image(1, 1, {0, 255, 0, 255}, true));
    const Quad square = quadOver(Rect(40, 40, 20, 20), Color4B());
    const Color4B blue(0, 0, 255, 255);
    // `corner` is read at (2, 2) and `centre` at (50, 50), inside the green square. One call means
    // the fill cost nothing and just the square was drawn; two mean the fill was drawn as well.
    struct Case {
        const char* name;
        bool greenFirst;
        Rect fill;
        Color4B color;
        bool clipped;
        unsigned calls;
        std::uint32_t corner, centre;
    };
    // Each later case breaks one condition: the fill is see-through, one row short, clipped, or
    // not first. The translucent blue over black gives 128, which is 0x80. In the last case the
    // fill must cover the square, so the centre is blue.
    const Case cases[] = {
        {"backdrop", false, Rect(0, 0, 100, 100), blue, false, 1, 0x0000ffffu, 0x00ff00ffu},
        {"larger than the frame", false, Rect(-10, -10, 130, 130), blue, false, 1, 0x0000ffffu,
         0x00ff00ffu},
        {"translucent", false, Rect(0, 0, 100, 100), Color4B(0, 0, 255, 128), false, 2, 0x000080ffu,
         0x00ff00ffu},
        {"part of the frame", false, Rect(0, 0, 100, 99), blue, false, 2, 0x0000ffffu, 0x00ff00ffu},
        {"clipped", false, Rect(0, 0, 100, 100), blue, true, 2, kBlack, 0x00ff00ffu},
        {"over a drawing", true, Rect(0, 0, 100, 100), blue, false, 2, 0x0000ffffu, 0x0000ffffu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer().beginFrame(Size(100, 100));
        if (c.greenFirst) {
            renderer().drawQuads(*green, &square, 1, BlendMode::Alpha);
        }
        if (c.clipped) {
            renderer().pushClipRect(Rect(45, 45, 10, 10));
        }
        fill(c.fill, c.color);
        // The clip applies to the fill alone; it is popped before the square is drawn.
        if (c.clipped) {
            renderer().popClipRect();
        }
        if (!c.greenFirst) {
            renderer().drawQuads(*green, &square, 1, BlendMode::Alpha);
        }
        const Image image = finish();
        EXPECT_EQ(renderer().getLastFrameDrawCalls(), c.calls);
        EXPECT_EQ(at(image, 2, 2), c.corner);
        EXPECT_EQ(at(image, 50, 50), c.centre);
    }
}

// Colours drawn over texts of a page (a bar behind labels, a dimming layer) join the page's run
// through its white texel; the picture is the one separate draws give.
TEST_F(GlRendererTest, SolidColoursJoinARunOfATextureWithAWhiteTexel) {
    // 4 x 4 texels of four bytes each. The loops leave the top row and the left column red and the
    // 3 x 3 block from (1, 1) to (3, 3) white.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = pixels[i + 3] = 255;  // red, but for the white corner below
    }
    for (int y = 1; y < 4; ++y) {
        for (int x = 1; x < 4; ++x) {
            std::fill_n(pixels.begin() + (y * 4 + x) * 4, 4, 255);
        }
    }
    Texture* page = Texture::create(Image(4, 4, std::move(pixels), true));
    // The middle of the white block: its neighbours are white too, so smoothing cannot mix red
    // into a solid colour.
    page->setWhiteTexel(2, 2);
    Quad red = quadOver(Rect(0, 0, 20, 20), Color4B());
    // A quarter of the width and height is exactly one texel, the red one at the top left, so the
    // quad appears red.
    red.bl.u = red.tl.u = 0;
    red.br.u = red.tr.u = 0.25f;
    red.tl.v = red.tr.v = 0;
    red.bl.v = red.br.v = 0.25f;
    renderer().drawQuads(*page, &red, 1, BlendMode::Alpha);
    // Overlaps the red quad in x 10 to 20, y 0 to 10. (15, 5) must be blue, which shows that
    // joining the batch kept the drawing order.
    fill(Rect(10, 0, 30, 10), Color4B(0, 0, 255, 255));
    fill(Rect(0, 50, 100, 50), Color4B(0, 255, 0, 128));
    const Quad redAgain = [&] {
        Quad q = red;
        for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            // Only the position moves; the texture coordinates stay on the red texel.
            v->position.x += 60;
        }
        return q;
    }();
    renderer().drawQuads(*page, &redAgain, 1, BlendMode::Alpha);
    const Image image = finish();
    // Two textured quads and two fills in one call. The half-transparent green keeps its own
    // blending within the batch: 128 over black is 0x80.
    EXPECT_EQ(renderer().getLastFrameDrawCalls(), 1u);
    EXPECT_EQ(at(image, 5, 15), kRed);
    EXPECT_EQ(at(image, 15, 5), 0x0000ffffu);
    EXPECT_EQ(at(image, 50, 75), 0x008000ffu);
    EXPECT_EQ(at(image, 70, 15), kRed);
}

// A quad joins the last batch of its texture when nothing drawn since overlaps it: fewer draw
// calls, the same picture.
TEST_F(GlRendererTest, QuadsJoinAnEarlierBatchOnlyPastWhatTheyDoNotOverlap) {
    Texture* red = Texture::create(Image(1, 1, {255, 0, 0, 255}, true));
    Texture* green = Texture::create(Image(1, 1, {0, 255, 0, 255}, true));
    struct Step {
        Texture* texture;
        Rect rect;
    };
    struct Probe {
        int x, y;
        std::uint32_t pixel;
    };
    struct Case {
        std::vector<Step> steps;
        unsigned calls;
        std::vector<Probe> probes;
    };
    // `left` and `middle` overlap in x 10 to 20, while `right` touches neither. In the first case
    // the second red can therefore move ahead of the green without changing the picture.
    const Rect left(0, 0, 20, 20), middle(10, 0, 20, 20), right(60, 0, 20, 20);
    const Case cases[] = {
        // Red, green over it, red elsewhere: the second red goes with the first.
        {{{red, left}, {green, middle}, {red, right}},
         2,
         {{5, 5, kRed}, {15, 5, 0x00ff00ffu}, {70, 5, kRed}}},
        // The second red covers the green: it has to come after it.
        {{{red, left}, {green, right}, {red, Rect(65, 0, 20, 20)}},
         3,
         {{62, 5, 0x00ff00ffu}, {70, 5, kRed}}},
        {{{red, left}, {green, middle}, {red, Rect(25, 0, 10, 10)}},
         3,
         {{15, 5, 0x00ff00ffu}, {27, 5, kRed}}},
        // Rows of markers with labels on them: two batches whatever their number.
        {{{red, Rect(0, 0, 10, 10)},
          {green, Rect(2, 2, 4, 4)},
          {red, Rect(20, 0, 10, 10)},
          {green, Rect(22, 2, 4, 4)},
          {red, Rect(40, 0, 10, 10)},
          {green, Rect(42, 2, 4, 4)}},
         2,
         {{1, 1, kRed}, {3, 3, 0x00ff00ffu}, {43, 3, 0x00ff00ffu}, {48, 8, kRed}}},
    };
    // The pixels are checked along with the count, because a wrong merge would lower the number of
    // calls and still look like a success.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        renderer().beginFrame(Size(100, 100));
        for (const Step& step : c.steps) {
            const Quad q = quadOver(step.rect, Color4B());
            renderer().drawQuads(*step.texture, &q, 1, BlendMode::Alpha);
        }
        const Image image = finish();
        EXPECT_EQ(renderer().getLastFrameDrawCalls(), c.calls);
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(at(image, probe.x, probe.y), probe.pixel) << probe.x << "," << probe.y;
        }
    }
}

// A texture whose pixels change after its upload (a text page) shows the change next time.
TEST_F(GlRendererTest, ChangedPixelsReachTheGpuBeforeTheNextDraw) {
    // 64 bytes of 255 make 16 opaque white texels. Over the 100 x 100 frame each covers 25 x 25
    // pixels.
    Texture* page = Texture::create(Image(4, 4, std::vector<std::uint8_t>(64, 255), true));
    page->setAntiAliased(false);
    const Quad q = quadOver(Rect(0, 0, 100, 100), Color4B());
    renderer().drawQuads(*page, &q, 1, BlendMode::Alpha);
    // Reading the frame back also makes sure that the white version has been uploaded before the
    // pixels change.
    EXPECT_EQ(at(finish(), 10, 10), 0xffffffffu);

    // The top-right pixel turns red, the one left of it is cleared to transparent.
    page->writePixels(Rect(2, 0, 1, 1), 3, 0, Image(1, 1, {255, 0, 0, 255}, true));
    renderer().beginFrame(Size(100, 100));
    renderer().drawQuads(*page, &q, 1, BlendMode::Alpha);
    const Image image = finish();
    // (90, 90) falls in the last column of the top row, the pixel written. (60, 90) falls in
    // column 2, which was cleared and lets the black background through. (10, 10) is untouched.
    EXPECT_EQ(at(image, 90, 90), kRed);
    EXPECT_EQ(at(image, 60, 90), kBlack);
    EXPECT_EQ(at(image, 10, 10), 0xffffffffu);
}

TEST_F(GlRendererTest, TexturesOutliveOrPredeceaseTheirGpuCopy) {
    Texture* kept = Texture::create(Image(1, 1, {255, 0, 0, 255}, true));
    // The drain below would otherwise destroy this texture as well; the retain is matched by the
    // release at the end.
    kept->retain();
    {
        Texture* dropped = Texture::create(Image(1, 1, {0, 255, 0, 255}, true));
        dropped->retain();
        AutoreleasePool::getInstance().drain();  // ours is now the only reference
        // Both textures are drawn in the same place, the dropped one last, so green at (5, 5)
        // proves that its quad was drawn although the texture is gone.
        const Quad q = quadOver(Rect(0, 0, 10, 10), Color4B());
        renderer().drawQuads(*kept, &q, 1, BlendMode::Alpha);
        renderer().drawQuads(*dropped, &q, 1, BlendMode::Alpha);
        // Freed while its quads wait in the batch: drawn first, then released.
        dropped->release();
    }
    const Image image = finish();
    EXPECT_EQ(at(image, 5, 5), 0x00ff00ffu);
    // While the renderer lives, the drawn texture holds a GPU copy; a name of 0 stands for none.
    EXPECT_NE(kept->getGpuName(), 0u);
    window_.reset();
    // The renderer went first: the texture forgets its copy and can be uploaded again later.
    EXPECT_EQ(kept->getGpuName(), 0u);
    kept->release();
}

TEST_F(GlRendererTest, FileTexturesGiveUpTheirPixelsAndReadThemAgainForANewRenderer) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("vantorelle-gl-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(Image(1, 1, {0, 0, 255, 255}, false).savePng(path.string()));
    Image image;
    ASSERT_TRUE(image.initWithFile(path.string()));
    // Given the file's path, the texture can read its pixels again and need not keep them in
    // memory after the upload.
    Texture* texture = Texture::create(std::move(image), path.string());
    texture->retain();
    const Quad q = quadOver(Rect(0, 0, 100, 100), Color4B());
    renderer().drawQuads(*texture, &q, 1, BlendMode::Alpha);
    EXPECT_EQ(at(finish(), 50, 50), 0x0000ffffu);
    // The pixels are gone once the texture has been uploaded, but its size must still be known.
    EXPECT_TRUE(texture->getImage().isEmpty());
    EXPECT_EQ(texture->getPixelsWide(), 1);

    // Replaces window_, which destroys the old renderer together with its GPU copy. The next draw
    // has no pixels in memory and must go back to the file, so the file is removed only after it.
    SetUp();  // a new window and renderer
    renderer().drawQuads(*texture, &q, 1, BlendMode::Alpha);
    EXPECT_EQ(at(finish(), 50, 50), 0x0000ffffu);
    texture->release();
    std::filesystem::remove(path);
}

// The CPU never runs more than a frame ahead of the GPU, else a software driver holds the memory
// of every frame queued. A slow frame is followed by quick ones; once the second quick frame
// has ended, the GPU has drawn the first quick one and so everything before it.
TEST_F(GlRendererTest, AFrameEndsOnlyOnceTheOneBeforeIsDrawn) {
    for (int layer = 0; layer < 4000; ++layer) {
        fill(Rect(0, 0, 100, 100), Color4B(255, 0, 0, 8));
        fill(Rect(1, 1, 98, 98), Color4B(0, 0, 255, 8));
    }
    renderer().endFrame();
    const GLsync slowFrameDrawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    for (int quick = 0; quick < 2; ++quick) {
        renderer().beginFrame(Size(100, 100));
        fill(Rect(0, 0, 10, 10), Color4B(255, 255, 255, 255));
        renderer().endFrame();
    }
    GLint status = 0;
    glGetSynciv(slowFrameDrawn, GL_SYNC_STATUS, 1, nullptr, &status);
    EXPECT_EQ(status, GL_SIGNALED);
    glDeleteSync(slowFrameDrawn);
}

}  // namespace
}  // namespace engine
