/*
 * Lets a drawing test write pictures and sheets to a scratch folder, load them by bare name
 * through the real file and cache classes, run one frame and inspect the renderer calls it caused.
 * The fixture's constructor points the file lookup at that folder and attaches the recorder to the
 * driver; its destructor detaches it and empties the process-wide caches. Derived fixtures write
 * their files before loading them, then call drawFrame and read the recorder it returns.
 */
#pragma once

// Shared by the drawing node tests: a headless driver, a scratch resource folder the test
// fills with small pictures and sheets, and a renderer that records what nodes draw.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/drawing/SpriteFrameCache.h"
#include "engine/nodes/Renderer.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "tests/support/HeadlessDriver.h"

namespace engine::test {

// Records every call; quads keep their texture.
class RecordingRenderer : public Renderer {
public:
    // One renderer call. Beyond the name, quads fill the texture and the quad list, the stencil
    // mask fills the number, and the stencil content fills the flag; other calls leave the
    // defaults.
    struct Call {
        explicit Call(std::string name) : what(std::move(name)) {}
        std::string what;
        // Borrowed, so it is good for comparing or reading while the texture itself is still
        // alive.
        const Texture* texture = nullptr;
        std::vector<Quad> quads;
        float number = 0;
        bool flag = false;
    };

    void drawQuads(const Texture& texture, const Quad* quads, std::size_t count,
                   BlendMode) override {
        Call call("quads");
        call.texture = &texture;
        // Copied, so the record stays readable after the caller's array is gone.
        call.quads.assign(quads, quads + count);
        calls.push_back(std::move(call));
    }
    void drawSolidRect(const AffineTransform&, const Rect&, const Color4B&) override {
        // The transform, rectangle and colour are dropped; a test can tell that a rectangle was
        // drawn and when, but not where.
        calls.emplace_back("rect");
    }
    void pushClipRect(const Rect&) override { calls.emplace_back("pushClip"); }
    void popClipRect() override { calls.emplace_back("popClip"); }
    void beginStencilMask(float threshold) override {
        calls.emplace_back("mask");
        calls.back().number = threshold;
    }
    void beginStencilContent(bool inverted) override {
        calls.emplace_back("content");
        calls.back().flag = inverted;
    }
    void endStencil() override { calls.emplace_back("end"); }

    // All quads drawn, in order.
    std::vector<Quad> quads() const {
        std::vector<Quad> all;
        for (const Call& call : calls) {
            all.insert(all.end(), call.quads.begin(), call.quads.end());
        }
        return all;
    }
    std::vector<std::string> sequence() const {
        std::vector<std::string> names;
        for (const Call& call : calls) {
            names.push_back(call.what);
        }
        return names;
    }

    std::vector<Call> calls;
};

// A picture of `width` x `height` whose pixel (x, y) is (x, y, 0, 255); opaque.
inline Image gradientImage(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Coordinates are stored in 8 bits and wrap, so pixels are unique only up to 256 x
            // 256; x = 256 would read as 0 again.
            pixels.insert(pixels.end(), {std::uint8_t(x), std::uint8_t(y), 0, 255});
        }
    }
    return Image(width, height, std::move(pixels), false);
}

class DrawingTest : public ::testing::Test {
protected:
    explicit DrawingTest(float contentScale = 1) : driver_(options(contentScale)) {
        // The process id and the test name keep the folders of tests running at the same time
        // apart. The fixture is constructed while its test is current, so the test info is
        // available here.
        dir_ = std::filesystem::temp_directory_path() /
               ("vantorelle-drawing-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier run may still hold files.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The scratch folder is the single search path, so a bare name such as "sheet.png"
        // resolves there.
        FileUtils::getInstance()->setSearchPaths({dir_.string()});
        driver_.setRenderer(&renderer_);
    }
    ~DrawingTest() override {
        // The recorder is declared after the driver and so destroyed before it; detaching first
        // keeps the driver from holding a dangling pointer.
        driver_.setRenderer(nullptr);
        // The caches outlive the fixture. Tests reuse names such as sheet.png, and an entry left
        // behind could hand the next test the previous picture.
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        FileUtils::destroyInstance();
        std::filesystem::remove_all(dir_);
    }

    // Static because it runs in the constructor's initializer list, before any member exists.
    static DriverOptions options(float contentScale) {
        DriverOptions o;
        o.contentScaleFactor = contentScale;
        return o;
    }

    void writeFile(const std::string& name, const std::string& bytes) {
        // A fatal assertion returns from this helper alone: the test is marked as failed, but its
        // caller carries on.
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(bytes, (dir_ / name).string()));
    }
    void writeImage(const std::string& name, const Image& image) {
        ASSERT_TRUE(image.savePng((dir_ / name).string()));
    }

    // A sheet plist naming `texture`, with the given frame entries (already in XML).
    static std::string sheet(const std::string& texture, const std::string& frames) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>frames</key><dict>" +
               frames +
               "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
               "<key>textureFileName</key><string>" +
               texture + "</string></dict></dict></plist>\n";
    }
    // Geometry is passed as plist text: a rectangle as "{{8,0},{8,8}}", and an offset or size as
    // "{8,8}".
    static std::string frame(const std::string& name, const std::string& rect,
                             const std::string& offset, bool rotated,
                             const std::string& sourceSize) {
        return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
               (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" + sourceSize +
               "</string></dict>";
    }

    // Runs one frame and returns what it drew.
    RecordingRenderer& drawFrame() {
        // Cleared first so that the recorder holds this frame alone. The returned reference is to
        // the same recorder each time, so the next call replaces what an earlier result showed.
        renderer_.calls.clear();
        driver_.advanceFrames(1);
        return renderer_;
    }

    HeadlessDriver driver_;
    RecordingRenderer renderer_;
    std::filesystem::path dir_;
};

}  // namespace engine::test
