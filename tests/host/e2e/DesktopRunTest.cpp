/*
 * Runs the desktop executable as a child process and judges it from outside: by its exit code, its
 * captured stdout and stderr, and the files it leaves. The fixture gives each test a temporary
 * folder that holds the script, the game data, the screenshots and the captured output, and
 * removes it afterwards. A test writes its script first, then calls the blocking run helper, and
 * reads files only once that has returned. Screenshots are decoded with the engine's own image
 * class and checked by size, single pixels and the number of distinct colours.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Image.h"

// POSIX leaves this declaration to the program; it hands the child the environment as it stands at
// the spawn.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The code stays -1 when the child could not be spawned or did not exit normally, so it never
// equals a real exit status (0 to 255).
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The executable of this build, offscreen and silent, in a folder of its own.
class DesktopRunTest : public ::testing::Test {
protected:
    DesktopRunTest() {
        // mkdtemp replaces the X's in place, so it needs this writable string, which then holds
        // the real path.
        std::string pattern = (fs::temp_directory_path() / "vantorelle-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            dir_ = pattern;
        }
    }
    ~DesktopRunTest() override {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a child opens the file.
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }

    RunResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), VANTORELLE_DESKTOP_EXE);
        std::vector<char*> argv;
        // argv points into the strings of arguments, so that vector must stay unchanged until the
        // spawn; the program path is therefore inserted before this loop.
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const fs::path out = dir_ / "stdout.txt";
        const fs::path err = dir_ / "stderr.txt";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Output goes to files, not pipes: a child that prints a lot cannot block on a full pipe
        // while the parent sits in waitpid. O_TRUNC lets a later run in the same test start with
        // empty captures.
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        setenv("VANTORELLE_AUDIO", "none", 1);
        pid_t child = 0;
        RunResult result;
        if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(child, &status, 0);
            // A child ended by a signal has no exit status and counts as -1.
            result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&files);
        result.out = readFile(out);
        result.err = readFile(err);
        return result;
    }

    static engine::Image picture(const fs::path& path) {
        engine::Image image;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value; after a failure the caller still gets an image and checks isEmpty itself where
        // it matters.
        EXPECT_TRUE(image.initWithFile(path.string())) << path;
        return image;
    }

    // Many colours: a drawn frame, not a cleared one.
    static std::size_t colours(const engine::Image& image) {
        std::set<std::uint32_t> seen;
        // Every third pixel both ways is enough: a 384x683 shot gives 128 x 228 = 29184 samples.
        for (int y = 0; y < image.getHeight(); y += 3) {
            for (int x = 0; x < image.getWidth(); x += 3) {
                seen.insert(image.pixelAt(x, y));
            }
        }
        return seen.size();
    }

    fs::path dir_;
};

TEST_F(DesktopRunTest, ShowsTheLoadingPictureThenTheMapGoesAwayComesBackAndEndsCleanly) {
    const fs::path script = write("start.txt",
                                  "wait-frames 2\n"
                                  "screenshot loading\n"
                                  "wait 1\n"
                                  "screenshot first\n"
                                  "background 0.2\n"
                                  "wait 0.5\n"
                                  "screenshot back\n"
                                  "tap 384 683\n"
                                  "key back\n");
    const RunResult result =
        run({"--offscreen", "--frame", "768x1366", "--script", script.string(), "--shots",
             (dir_ / "shots").string(), "--data", (dir_ / "data").string(), "--res",
             VANTORELLE_RES_DIR, "--server", "http://127.0.0.1:9/"});
    ASSERT_EQ(result.code, 0) << result.err;

    // One start-up line, tagged "main".
    std::size_t mains = 0;
    for (std::size_t at = result.err.find("main: "); at != std::string::npos;
         at = result.err.find("main: ", at + 1)) {
        // Counts a match only at the start of a line; testing at == 0 first keeps the index at - 1
        // from wrapping.
        mains += at == 0 || result.err[at - 1] == '\n';
    }
    EXPECT_EQ(mains, 1u) << result.err;

    const engine::Image loading = picture(dir_ / "shots" / "loading.png");
    const engine::Image first = picture(dir_ / "shots" / "first.png");
    // Fatal, because the pixel checks below need decoded images.
    ASSERT_FALSE(loading.isEmpty());
    ASSERT_FALSE(first.isEmpty());
    // Half the 768x1366 frame each way.
    EXPECT_EQ(loading.getWidth(), 384);
    EXPECT_EQ(loading.getHeight(), 683);
    // The loading screen's grey around its picture (pixels pack as 0xRRGGBBAA).
    EXPECT_EQ(loading.pixelAt(5, 5) >> 8, 0xd8d8d8u);
    EXPECT_GT(colours(loading), 8u);
    EXPECT_GT(colours(first), 8u);
    EXPECT_NE(loading.getPixels(), first.getPixels());
    // Back from the background, the game draws again.
    EXPECT_GT(colours(picture(dir_ / "shots" / "back.png")), 8u);
}

TEST_F(DesktopRunTest, ABadScriptStopsBeforeTheGameStarts) {
    const fs::path script = write("bad.txt", "wait 1\ntap 10\n");
    const RunResult result = run({"--offscreen", "--script", script.string(), "--data",
                                  (dir_ / "data").string(), "--res", VANTORELLE_RES_DIR});
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("line 2: expected tap X Y"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("main: "), std::string::npos);
}

// The count a run leaves is the frame it was in, and --frames of that count ends a run in the
// same frame: a run stopped from outside can be replayed exactly that far.
TEST_F(DesktopRunTest, TheFrameCountFileHoldsTheFrameTheRunIsIn) {
    for (const char* frames : {"1", "45"}) {
        SCOPED_TRACE(frames);
        const fs::path count = dir_ / (std::string("count-") + frames + ".txt");
        const RunResult result =
            run({"--offscreen", "--frame", "768x1366", "--frames", frames, "--frame-count",
                 count.string(), "--data", (dir_ / "data").string(), "--res", VANTORELLE_RES_DIR,
                 "--server", "http://127.0.0.1:9/"});
        ASSERT_EQ(result.code, 0) << result.err;
        // The count is padded with spaces to 20 characters plus a newline: "45" is followed by 18
        // spaces, 21 bytes in all.
        EXPECT_EQ(readFile(count),
                  std::string(frames) + std::string(20 - std::strlen(frames), ' ') + "\n");
    }
    // The count file's parent folder does not exist, so the run is refused with code 1, where a
    // bad script gives 2.
    const RunResult refused = run({"--offscreen", "--frames", "1", "--frame-count",
                                   (dir_ / "no-folder" / "count.txt").string(), "--res",
                                   VANTORELLE_RES_DIR, "--data", (dir_ / "data").string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("cannot write"), std::string::npos) << refused.err;
}

TEST_F(DesktopRunTest, HelpListsTheOptionsAndScriptSteps) {
    const RunResult result = run({"--help"});
    EXPECT_EQ(result.code, 0);
    for (const char* word : {"--frame", "--scale", "--lang", "--res", "--data", "--server",
                             "--offscreen", "--script", "--shots", "--frame-count", "tap X Y",
                             "wait-frames", "Ctrl+Z", "Shift + arrows", "right click"}) {
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
    }
    // The design size of the chosen frame, in which the script's points are given.
    EXPECT_NE(run({"--frame", "1080x2160", "--help"}).out.find("831.5 x 1663 points"),
              std::string::npos);
}

}  // namespace
