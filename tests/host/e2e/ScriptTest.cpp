/*
 * Checks parseScript from both sides: a well-formed script must come back as steps with the right
 * kinds, values and source lines, and a line it cannot accept must give an empty result and a
 * message. The good script is one test that walks the result by index; the bad lines are a table
 * run through one parameterised test. Only text goes in, so no game process or script file is
 * needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "host/desktop/Script.h"

namespace {

using vantorelle::desktop::parseScript;
using vantorelle::desktop::ScriptStep;
using Kind = ScriptStep::Kind;

TEST(ScriptTest, ReadsEveryStepWithCommentsAndBlankLines) {
    const char* text =
        "# start\n"
        "tap 384 683\n"
        "\n"
        "drag 100 200 100 800 300 800   # along two segments\n"
        "hold 10.5 20 1.5\n"
        "pinch 384 683 1.8\n"
        "key back\n"
        "key menu\n"
        "key 65\n"
        "key-down shift\n"
        "key right\n"
        "key-up shift\n"
        "wait 0.25\n"
        "wait-frames 3\n"
        "screenshot map\n"
        "screenshot map.png\r\n"
        "background 0.5\n"
        "quit";
    std::string error;
    const auto steps = parseScript(text, &error);
    ASSERT_TRUE(steps) << error;
    // Blank and comment lines yield no step, so 18 lines give 16 steps. The check is fatal because
    // the code below indexes the steps unchecked.
    ASSERT_EQ(steps->size(), 16u);
    const std::vector<Kind> kinds{
        Kind::Tap,        Kind::Drag,       Kind::Hold,       Kind::Pinch,
        Kind::Key,        Kind::Key,        Kind::Key,        Kind::KeyDown,
        Kind::Key,        Kind::KeyUp,      Kind::Wait,       Kind::WaitFrames,
        Kind::Screenshot, Kind::Screenshot, Kind::Background, Kind::Quit};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ((*steps)[i].kind, kinds[i]) << "step " << i;
    }
    EXPECT_EQ((*steps)[0].points, (std::vector<engine::Vec2>{{384, 683}}));
    EXPECT_EQ((*steps)[1].points.size(), 3u);
    EXPECT_EQ((*steps)[1].line, 4);
    EXPECT_DOUBLE_EQ((*steps)[2].amount, 1.5);
    EXPECT_DOUBLE_EQ((*steps)[3].amount, 1.8);
    // The names back and menu become codes 6 and 18, while a bare number such as 65 is kept as the
    // code.
    EXPECT_EQ((*steps)[4].count, 6);
    EXPECT_EQ((*steps)[5].count, 18);
    EXPECT_EQ((*steps)[6].count, 65);
    EXPECT_EQ((*steps)[7].count, static_cast<long long>(engine::KeyCode::Shift));
    EXPECT_EQ((*steps)[8].count, static_cast<long long>(engine::KeyCode::Right));
    EXPECT_EQ((*steps)[11].count, 3);
    // Both spellings give map.png: the ending is added only when absent, and the second line's
    // carriage return stays out of the name.
    EXPECT_EQ((*steps)[12].name, "map.png");
    EXPECT_EQ((*steps)[13].name, "map.png");
    EXPECT_DOUBLE_EQ((*steps)[14].amount, 0.5);
}

struct BadLine {
    const char* text;
    const char* message;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

// The first bad line is named, so a broken script stops before the game starts.
TEST_P(ScriptErrors, NameTheLine) {
    std::string error;
    EXPECT_FALSE(parseScript(std::string("wait 1\n") + GetParam().text + "\nwait 2\n", &error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(BadLine{"jump 1 2", "unknown step 'jump'"}, BadLine{"tap 1", "tap X Y"},
                      BadLine{"tap 1 2 3 4", "tap X Y"}, BadLine{"tap x 2", "not a point"},
                      BadLine{"tap nan 2", "not a point"}, BadLine{"drag 1 2", "drag X1"},
                      BadLine{"hold 1 2 -1", "SECONDS"}, BadLine{"pinch 1 2 0", "SCALE"},
                      BadLine{"key", "key back"}, BadLine{"key spacebar", "key back"},
                      BadLine{"key-down", "key-down back"}, BadLine{"wait -1", "wait SECONDS"},
                      BadLine{"wait-frames 1.5", "wait-frames"},
                      BadLine{"screenshot ../../etc/x", "screenshot NAME"},
                      BadLine{"screenshot a/b", "screenshot NAME"},
                      BadLine{"screenshot", "screenshot NAME"}, BadLine{"quit now", "quit"},
                      BadLine{"background", "background SECONDS"}));

}  // namespace
