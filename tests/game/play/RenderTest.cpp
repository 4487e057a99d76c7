#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/drawing/LabelAtlas.h"
#include "engine/render/Image.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/support/Screenshots.h"

namespace play_test {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixel(const engine::Image& image, const engine::Vec2& design) {
    // The frame is 768 x 1366 pixels at scale 1; image rows run from the top.
    const int x = static_cast<int>(design.x);
    const int y = image.getHeight() - 1 - static_cast<int>(design.y);
    const std::size_t at = (static_cast<std::size_t>(y) * image.getWidth() + x) * 4;
    const auto& p = image.getPixels();
    return {p[at], p[at + 1], p[at + 2]};
}

// WCAG contrast ratio of two sRGB colours (1 to 21).
double contrast(const Rgb& a, const Rgb& b) {
    auto luminance = [](const Rgb& c) {
        auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void expectNear(const Rgb& actual, const Rgb& expected) {
    EXPECT_NEAR(actual.r, expected.r, 12);
    EXPECT_NEAR(actual.g, expected.g, 12);
    EXPECT_NEAR(actual.b, expected.b, 12);
}

// Drawn through the GLES renderer offscreen: the header, the background and the fill colour
// of a decided block as the player sees them.
TEST_F(PlayTest, DrawsHeaderBackgroundAndDecidedBlocks) {
    engine::test::OffscreenView view(*driver_);
    if (!view.isAvailable()) {
        GTEST_SKIP() << "no offscreen GL context: " << view.getError();
    }
    open(kPlainLevel);
    // A black and a white block without clues, away from the cursor.
    std::vector<int> plain;
    for (const auto& block : scene_->getBlocks()) {
        if (!block.label && block.index != scene_->getSelected()) {
            plain.push_back(block.index);
        }
    }
    ASSERT_GE(plain.size(), 2u);
    const int black = plain[0];
    const int white = plain[1];
    scene_->blockChange({black}, 1, false);
    scene_->blockChange({white}, 2, false);
    const engine::Image image = view.capture();
    ASSERT_FALSE(image.isEmpty());
    expectNear(pixel(image, {300, 1366 - 20}), {46, 46, 46});  // header
    expectNear(pixel(image, {5, 50}), {216, 216, 216});        // background below the board
    // Off the block's centre, clear of the grid lines.
    const engine::Vec2 offset(20, 20);
    expectNear(pixel(image, worldOfBlock(black) + offset), {0, 0, 0});
    expectNear(pixel(image, worldOfBlock(white) + offset), {188, 188, 188});
}

// On the largest board, at the smallest zoom, the cursor must leave the selected block's colour
// and its clue digit in sight: most of the block shows its fill or its digit, and the digit's
// white ink is there.
TEST_F(PlayTest, TheCursorLeavesTheSelectedBlocksColourAndDigitInSight) {
    engine::test::OffscreenView view(*driver_);
    if (!view.isAvailable()) {
        GTEST_SKIP() << "no offscreen GL context: " << view.getError();
    }
    open(kLargestLevel);
    // A clue near the middle that is black in the solution, selected (its digit turns white).
    // Not a 1: at this zoom its one stroke is too thin for a whole white pixel, cursor or not.
    int clue = -1;
    for (int offset = 0; clue < 0 && offset < 400; ++offset) {
        const int block = scene_->getSelected() + offset;
        const auto* label = scene_->isOnBoard(block)
                                ? scene_->getBlocks()[static_cast<std::size_t>(block)].label
                                : nullptr;
        if (label && label->getString() != "1" &&
            scene_->getSolution()[static_cast<std::size_t>(block)]) {
            clue = block;
        }
    }
    ASSERT_GE(clue, 0);
    select(clue);
    scene_->blockChange({clue}, 1, false);
    const float pitch = 120 * scene_->getScrollView()->getZoomScale();
    ASSERT_LT(pitch, 25) << "not a small zoom";
    const engine::Image image = view.capture();
    ASSERT_FALSE(image.isEmpty());
    const engine::Vec2 centre = worldOfBlock(clue);
    int dark = 0, light = 0, all = 0;
    const int half = static_cast<int>(pitch / 2) - 1;
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            const Rgb p = pixel(image, centre + engine::Vec2(float(dx), float(dy)));
            ++all;
            dark += p.r < 40 && p.g < 40 && p.b < 40;
            light += p.r > 200 && p.g > 200 && p.b > 200;
        }
    }
    // The digit's ink takes its own share of the block, more for a 9 than for a 7.
    EXPECT_GT(dark + light, all / 2) << "the block's black and digit are hidden";
    EXPECT_GT(dark, all / 4) << "the block's black is hidden";
    EXPECT_GT(light, 3) << "the digit is hidden";
}

// The cursor's frame and its centre mark must stand out from the block (3:1, as for any
// control) on a black, a white and a blank block alike, and leave every pixel of the selected
// block's digit as it is without the cursor. The block and its neighbours take each state, so
// the cursor is on one ground.
TEST_F(PlayTest, TheCursorReadsOnEveryBlockStateAndHidesNoDigit) {
    engine::test::OffscreenView view(*driver_);
    if (!view.isAvailable()) {
        GTEST_SKIP() << "no offscreen GL context: " << view.getError();
    }
    open(kPlainLevel);
    const int width = scene_->getBoardWidth();
    int clue = -1;
    for (const auto& block : scene_->getBlocks()) {
        const bool inner = block.row > 0 && block.col > 0 && block.col < width - 1 &&
                           block.row < scene_->getBoardHeight() - 1;
        if (block.label && inner &&
            (clue < 0 || std::abs(block.row - 5) + std::abs(block.col - 5) <
                             std::abs(clue / width - 5) + std::abs(clue % width - 5))) {
            clue = block.index;
        }
    }
    ASSERT_GE(clue, 0);
    select(clue);
    const auto& square = scene_->getNeighbours()[static_cast<std::size_t>(clue)];
    const engine::Rect digit =
        scene_->getBlocks()[static_cast<std::size_t>(clue)].label->getWorldBoundingBox();
    const float pitch = 120 * scene_->getScrollView()->getZoomScale();
    const engine::Vec2 centre = worldOfBlock(clue);
    const int half = static_cast<int>(pitch / 2);
    for (int state : {1, 2, 0}) {
        SCOPED_TRACE(state);
        scene_->blockChange(square, state, false);
        scene_->getCursor()->setVisible(false);
        const engine::Image bare = view.capture();
        scene_->getCursor()->setVisible(true);
        const engine::Image shown = view.capture();
        ASSERT_FALSE(bare.isEmpty());
        ASSERT_FALSE(shown.isEmpty());
        // The block's own colour, away from its digit and the cursor.
        const Rgb ground = pixel(bare, centre + engine::Vec2(pitch * 0.3f, pitch * 0.3f));
        int changedInDigit = 0, frame = 0, mark = 0;
        for (int dy = -half - 4; dy <= half + 4; ++dy) {
            for (int dx = -half - 4; dx <= half + 4; ++dx) {
                const engine::Vec2 at = centre + engine::Vec2(float(dx), float(dy));
                const Rgb a = pixel(shown, at), b = pixel(bare, at);
                if (digit.containsPoint(at)) {
                    changedInDigit += a.r != b.r || a.g != b.g || a.b != b.b;
                    continue;
                }
                if (contrast(a, ground) < 3) {
                    continue;
                }
                const int ring = std::max(std::abs(dx), std::abs(dy));

                if (ring >= half - 4) {
                    ++frame;
                } else if (std::abs(dx) <= 3 || std::abs(dy) <= 3) {
                    ++mark;
                }
            }
        }
        EXPECT_EQ(changedInDigit, 0) << "the cursor is drawn over the digit";
        EXPECT_GE(frame, 4 * static_cast<int>(pitch)) << "the frame does not stand out";
        EXPECT_GE(mark, 8) << "the centre mark does not stand out";
    }
}

}  // namespace
}  // namespace play_test
