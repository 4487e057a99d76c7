/*
 * Runs a whole application offscreen for a fixed number of frames and checks the delegate's calls,
 * the frame count and the screenshot it leaves behind. The delegate creates the window and a scene
 * with a single coloured layer, so the picture has one known colour.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/director/Director.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Image.h"

namespace engine {
namespace {

// A delegate that shows one colour and counts the frames it saw.
class ColourDelegate : public ApplicationDelegate {
public:
    void initGLContextAttributes(GLContextAttributes& attributes) override {
        attributes.stencil = 8;
        asked = true;
    }
    bool applicationDidFinishLaunching() override {
        if (!Application::getInstance()->createWindow("test")) {
            return false;
        }
        Director& director = Director::getInstance();
        director.setDesignResolutionSize(768, 1366, ResolutionPolicy::FixedHeight);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(200, 40, 10, 255)));
        // Scheduled without an interval, the callback runs once a frame, so its count must match
        // maxFrames.
        scene->schedule([this](float) { ++frames; }, "count");
        director.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    bool asked = false;
    int frames = 0;
};

TEST(ApplicationTest, OffscreenRunDrawsTheFramesAndWritesTheScreenshot) {
    // The process id keeps test runs in parallel from writing to the same file.
    const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                       ("vantorelle-app-" + std::to_string(::getpid()) + ".png");
    ColourDelegate delegate;
    RunOptions options;
    options.window.offscreen = true;
    options.window.frameSize = Size(96, 171);
    options.window.windowScale = 1;
    options.maxFrames = 5;
    options.screenshotPath = shot.string();
    int code = 0;
    {
        // The inner scope destroys the application before the check that getInstance() is null
        // again.
        Application app(delegate);
        EXPECT_EQ(Application::getInstance(), &app);
        code = app.run(options);
        // Only a failure without a window counts as a missing GL context and skips the test; a
        // failure with one goes on to the check of the code below.
        if (code != 0 && !app.getWindow()) {
            Director::destroyInstance();
            GTEST_SKIP() << "no offscreen GL context";
        }
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    Director::destroyInstance();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(delegate.asked);
    EXPECT_EQ(delegate.frames, 5);
    Image image;
    ASSERT_TRUE(image.initWithFile(shot.string()));
    EXPECT_EQ(image.getWidth(), 96);
    EXPECT_EQ(image.getHeight(), 171);
    // Pixels read as 0xRRGGBBAA: 200, 40, 10, 255 is c8, 28, 0a, ff. The point is the centre of
    // the 96 x 171 frame.
    EXPECT_EQ(image.pixelAt(48, 85), 0xc8280affu);
    std::filesystem::remove(shot);
}

}  // namespace
}  // namespace engine
