#pragma once

// Screenshots for tests: an offscreen GL window the headless driver draws through, and a
// comparison with committed reference pictures within a tolerance.
//   - OffscreenView: the window (or the reason there is none, for GTEST_SKIP)
//   - matchesReference: compare, or rewrite the reference with VANTORELLE_UPDATE_SCREENSHOTS=1
// Header only: test_support stays free of SDL and GL, and only runners that link
// engine_platform include this.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "tests/support/HeadlessDriver.h"

namespace engine::test {

// An offscreen window of the driver's frame size whose renderer the driver's frames use.
class OffscreenView {
public:
    explicit OffscreenView(HeadlessDriver& driver) : driver_(driver) {
        WindowOptions options;
        options.title = "test";
        options.frameSize = driver.director().getFrameSize();
        options.windowScale = 1;
        options.offscreen = true;
        options.highDpi = false;
        window_ = Window::create(options, &error_);
        if (window_) {
            driver_.setRenderer(&window_->getRenderer());
        }
    }
    ~OffscreenView() {
        if (window_) {
            driver_.setRenderer(nullptr);
        }
    }
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    bool isAvailable() const { return window_ != nullptr; }
    const std::string& getError() const { return error_; }
    Window& window() { return *window_; }

    // Runs one frame of the driver and returns what it drew.
    Image capture() {
        window_->prepareFrame();
        driver_.advanceFrames(1);
        return window_->capture();
    }

private:
    HeadlessDriver& driver_;
    std::unique_ptr<Window> window_;
    std::string error_;
};

struct ScreenshotTolerance {
    // A pixel differs when any channel is further off than this.
    int channelDelta = 40;
    // The picture matches while at most this share of its pixels differ.
    double differingFraction = 0.015;
};

// The build tree the tests run from (its res/ holds the asset build).
inline std::filesystem::path testBuildDir() {
    const char* build = std::getenv("VANTORELLE_BUILD_DIR");
#ifdef VANTORELLE_TEST_BUILD_DIR
    if (!build) {
        build = VANTORELLE_TEST_BUILD_DIR;
    }
#endif
    return build ? build : ".";
}

inline std::filesystem::path screenshotReferencePath(const std::string& name) {
    const char* source = std::getenv("VANTORELLE_SOURCE_DIR");
#ifdef VANTORELLE_TEST_SOURCE_DIR
    if (!source) {
        source = VANTORELLE_TEST_SOURCE_DIR;
    }
#endif
    const std::filesystem::path root = source ? source : ".";
    return root / "tests/engine/screenshots/reference" / (name + ".png");
}

// Compares `actual` with the reference of that name. With VANTORELLE_UPDATE_SCREENSHOTS=1 the
// reference is rewritten instead. On a mismatch the actual picture is left next to the build
// tree ("<build>/screenshots/<name>.png") for a look.
inline ::testing::AssertionResult matchesReference(const Image& actual, const std::string& name,
                                                   const ScreenshotTolerance& tolerance = {}) {
    const std::filesystem::path reference = screenshotReferencePath(name);
    const char* update = std::getenv("VANTORELLE_UPDATE_SCREENSHOTS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(reference.parent_path());
        if (!actual.savePng(reference.string())) {
            return ::testing::AssertionFailure() << "cannot write " << reference;
        }
        return ::testing::AssertionSuccess() << "updated " << reference;
    }
    auto keepActual = [&actual, &name]() {
        const std::filesystem::path dir = testBuildDir() / "screenshots";
        std::filesystem::create_directories(dir);
        const std::filesystem::path path = dir / (name + ".png");
        actual.savePng(path.string());
        return path;
    };
    Image expected;
    if (!expected.initWithFile(reference.string())) {
        return ::testing::AssertionFailure()
               << "no reference " << reference << " (actual in " << keepActual()
               << "; VANTORELLE_UPDATE_SCREENSHOTS=1 writes it)";
    }
    if (expected.getWidth() != actual.getWidth() || expected.getHeight() != actual.getHeight()) {
        return ::testing::AssertionFailure()
               << name << ": size " << actual.getWidth() << "x" << actual.getHeight()
               << ", reference " << expected.getWidth() << "x" << expected.getHeight();
    }
    // The reference decodes premultiplied; both are opaque, so the values compare directly.
    const auto& a = actual.getPixels();
    const auto& e = expected.getPixels();
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int delta = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            delta = std::max(delta, std::abs(int(a[i + c]) - int(e[i + c])));
        }
        worst = std::max(worst, delta);
        if (delta > tolerance.channelDelta) {
            ++differing;
        }
    }
    const double fraction = double(differing) / double(a.size() / 4);
    if (fraction > tolerance.differingFraction) {
        return ::testing::AssertionFailure()
               << name << ": " << differing << " pixels (" << fraction * 100
               << " %) differ by more than " << tolerance.channelDelta << " (worst " << worst
               << "); actual in " << keepActual();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace engine::test
