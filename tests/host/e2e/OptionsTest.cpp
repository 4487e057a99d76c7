/*
 * Checks how command-line words become a DesktopOptions, and how a frame's pixel size becomes a
 * design size. The parsing tests go through one helper that puts a program name in front and hands
 * the words to parseOptions: one test reads a full command line back field by field, and a
 * parameterised one feeds in broken lines and looks for a telling fragment of the error. The last
 * test calls designSizeFor directly and then looks for the same size, rounded, in the usage text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/desktop/DesktopOptions.h"

namespace {

using vantorelle::desktop::DesktopOptions;
using vantorelle::desktop::parseOptions;

// The vector is taken by value, so the program name can be put in slot 0, where argv keeps it,
// without touching the caller's list. The count passed on includes that name.
std::optional<DesktopOptions> parse(std::vector<const char*> arguments, std::string* error) {
    arguments.insert(arguments.begin(), "vantorelle");
    return parseOptions(static_cast<int>(arguments.size()), arguments.data(), error);
}

TEST(OptionsTest, ReadsEveryOption) {
    std::string error;
    const auto options = parse({"--frame",
                                "1080x2160",
                                "--scale",
                                "0.4",
                                "--lang",
                                "zh",
                                "--res",
                                "r",
                                "--data",
                                "d",
                                "--server",
                                "https://example.org/api/",
                                "--offscreen",
                                "--frames",
                                "90",
                                "--screenshot",
                                "s.png",
                                "--script",
                                "steps.txt",
                                "--shots",
                                "out",
                                "--no-videos",
                                "--video-load",
                                "0.25",
                                "--video-length",
                                "2",
                                "--print-startup",
                                "--frame-count",
                                "frames.txt"},
                               &error);
    // An assertion rather than an expectation: the lines below dereference the optional, which
    // must not happen when parsing failed.
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->frame, engine::Size(1080, 2160));
    EXPECT_FLOAT_EQ(options->windowScale, 0.4f);
    EXPECT_EQ(options->language, "zh");
    EXPECT_EQ(options->resourceRoot, "r");
    EXPECT_EQ(options->dataDirectory, "d");
    EXPECT_EQ(options->serverUrl, "https://example.org/api/");
    EXPECT_TRUE(options->offscreen);
    EXPECT_EQ(options->maxFrames, 90u);
    EXPECT_EQ(options->screenshot, "s.png");
    EXPECT_EQ(options->script, "steps.txt");
    EXPECT_EQ(options->screenshotDirectory, "out");
    EXPECT_TRUE(options->noVideos);
    // With value_or(0) a missing value turns into 0 and fails the comparison with 0.25, instead of
    // dereferencing an empty optional.
    EXPECT_DOUBLE_EQ(options->videoLoadSeconds.value_or(0), 0.25);
    EXPECT_DOUBLE_EQ(options->videoLengthSeconds.value_or(0), 2.0);
    EXPECT_TRUE(options->printStartup);
    EXPECT_EQ(options->frameCountFile, "frames.txt");
}

// One refused command line, with a fragment that its error has to contain. The fragment need not
// be the whole message, so the wording around it can change.
struct BadArguments {
    std::vector<const char*> arguments;
    const char* message;
};

class OptionErrors : public ::testing::TestWithParam<BadArguments> {};

TEST_P(OptionErrors, AreRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(parse(GetParam().arguments, &error));
    // find returns npos when the fragment is absent; the full error is then printed to show what
    // was reported instead.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// The four frames fail for different reasons: no height at all, a zero width, a fractional width
// and a width that is too large. "--script" stands last, so no word is left to be its value.
INSTANTIATE_TEST_SUITE_P(Arguments, OptionErrors,
                         ::testing::Values(BadArguments{{"--frame", "1080"}, "WIDTHxHEIGHT"},
                                           BadArguments{{"--frame", "0x100"}, "WIDTHxHEIGHT"},
                                           BadArguments{{"--frame", "10.5x100"}, "WIDTHxHEIGHT"},
                                           BadArguments{{"--frame", "99999x100"}, "WIDTHxHEIGHT"},
                                           BadArguments{{"--scale", "-1"}, "--scale"},
                                           BadArguments{{"--lang", "fr"}, "en or zh"},
                                           BadArguments{{"--frames", "0"}, "--frames"},
                                           BadArguments{{"--server", "ftp://x"}, "http"},
                                           BadArguments{{"--script"}, "needs a value"},
                                           BadArguments{{"--video-length", "0"}, "--video-length"},
                                           BadArguments{{"--fullscreen"},
                                                        "unknown option '--fullscreen'"}));

}  // namespace

namespace {

// The design size of a frame, as the game lays itself out: 1366 high, 1663 on a tall screen,
// and as wide as the frame's shape makes it.
TEST(OptionsTest, TheDesignSizeFollowsTheFrameAndHelpPrintsIt) {
    struct Case {
        engine::Size frame;
        engine::Size design;
        const char* printed;
    };
    // Width is frame width times design height over frame height: 1080 * 1366 / 1920 = 768.375,
    // printed as 768.4. The 1080x2160 frame takes the tall height, 1080 * 1663 / 2160 = 831.5.
    // Whole sizes print without a decimal.
    const Case cases[] = {
        {{1080, 1920}, {768.375f, 1366}, "768.4 x 1366"},
        {{768, 1366}, {768, 1366}, "768 x 1366"},
        {{1080, 2160}, {831.5f, 1663}, "831.5 x 1663"},
        {{1080, 1440}, {1024.5f, 1366}, "1024.5 x 1366"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(vantorelle::desktop::designSizeFor(c.frame), c.design);
        EXPECT_NE(vantorelle::desktop::usage("vantorelle", c.frame).find(c.printed),
                  std::string::npos);
    }
}

}  // namespace
