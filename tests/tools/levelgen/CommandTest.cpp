/*
 * Drives the levelgen executable through the shell and checks the exit status, streams and files
 * of its commands. Each test writes its input into a scratch folder of its own, calls run, which
 * refills out_ and err_, and reads the results back by name. A further run in the same test
 * overwrites both, so the checks on one call come before the next. In these tests 0 means the job
 * was done, 1 that some input was refused or, for solve, had no unique solution, and 2 that the
 * command line itself was wrong.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs levelgen with `args` in a scratch folder; stdout and stderr are kept apart.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("levelgen-command-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder name depends only on the test name, so an aborted earlier run may have left
        // files here that would satisfy an exists check.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    // A file that cannot be opened reads as an empty string, not as an error.
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The cd comes first, so the names in args and the two redirected files all land in the
    // scratch folder, and LEVELGEN_PATH must not be relative to the folder the tests start in.
    // args reaches the shell unquoted, which is what lets a test pass "solve < levels.txt".
    int run(const std::string& args) {
        const std::string command =
            "cd '" + dir_.string() + "' && '" LEVELGEN_PATH "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        out_ = read("out.txt");
        err_ = read("err.txt");
        // -1 stands for a shell that did not exit normally; it equals none of the codes the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
    std::string out_;
    std::string err_;
};

TEST_F(CommandTest, SolvePrintsAVerdictPerLine) {
    write("levels.txt",
          "3|,3,,,3,,2,,1|1,,,1,1,,,,,\n"  // its given solution is not used
          "2|0,,|1,1,\n"
          "2|0,2,\n"
          "x|1,\n"
          "3|,,,,5,,,,,\n");
    EXPECT_EQ(run("solve levels.txt"), 1);
    EXPECT_EQ(out_, "multiple\nunique 00 grade=1\nnone\ninvalid\nmultiple\n");
    EXPECT_NE(err_.find("levels.txt:4:"), std::string::npos) << err_;
    EXPECT_EQ(run("solve < levels.txt"), 1);
    EXPECT_EQ(out_, "multiple\nunique 00 grade=1\nnone\ninvalid\nmultiple\n");
}

TEST_F(CommandTest, GenerateReportsBadPicturesAndWritesTheRest) {
    write("pictures.txt",
          "# a comment, then an empty line\n"
          "\n"
          "plus 3 3 010111010\n"
          "short 2 2 101\n"
          "twins 2 1 10\n"
          "bar 4 1 0110 must=0\n");
    // Line numbers count the comment and the empty line, so plus is 3 and bar is 6. short has 3
    // bits for 4 blocks, and no clues can tell which of the twins is black. The other two must
    // still come out in input order, even with two jobs.
    EXPECT_EQ(run("generate --seed 3 --jobs 2 --report report.txt pictures.txt levels.txt"), 1);
    EXPECT_NE(err_.find("pictures.txt:4:"), std::string::npos) << err_;
    EXPECT_NE(err_.find("pictures.txt:5: twins"), std::string::npos) << err_;
    std::istringstream levels(read("levels.txt"));
    std::string plus;
    std::string bar;
    ASSERT_TRUE(std::getline(levels, plus));
    ASSERT_TRUE(std::getline(levels, bar));
    EXPECT_TRUE(plus.starts_with("3|") && plus.ends_with("|,1,,1,1,1,,1,,")) << plus;
    EXPECT_TRUE(bar.starts_with("4|1,")) << bar;  // block 0 keeps its clue
    const std::string report = read("report.txt");
    EXPECT_TRUE(report.starts_with(
        "line\tname\tsize\tclues\tgrade\tpairsteps\twhatifsteps\n3\tplus\t3x3\t"))
        << report;
    EXPECT_NE(report.find("\n6\tbar\t4x1\t"), std::string::npos) << report;

    // The solver agrees with what the generator made.
    EXPECT_EQ(run("solve levels.txt"), 0);
    EXPECT_TRUE(out_.starts_with("unique 010111010 grade=")) << out_;
}

TEST_F(CommandTest, GenerateKeepsTryingSeedsForAWhatIfLevel) {
    // A laurel wreath whose first eight thinnings all come out solvable by pairs.
    write("pictures.txt",
          "laurels 19 16 "
          "000000111011100000000001111000111100000000111000001110000001111000000011110000111100"
          "000001111000111100000000011110011110000000001111001111000000000111101111100000000011"
          "111011110000000001111001111100000001111100111111000001111110001111110001111110000011"
          "1110001111100000011111000111110000000100110110010000 grade=3 whatif\n");
    EXPECT_EQ(run("generate --seed 1 --jobs 1 --max-whatif-steps 40 --report report.txt "
                  "pictures.txt levels.txt"),
              0)
        << err_;
    std::istringstream report(read("report.txt"));
    std::string header;
    std::string row;
    ASSERT_TRUE(std::getline(report, header));
    ASSERT_TRUE(std::getline(report, row));
    std::istringstream fields(row);
    std::string line, name, size, clues, grade, pairs, whatIfs;
    // Splitting the tab-separated row at whitespace works because no field is empty or holds a
    // space.
    fields >> line >> name >> size >> clues >> grade >> pairs >> whatIfs;
    EXPECT_EQ(grade, "3") << row;
    EXPECT_GE(std::stoi(whatIfs), 1) << row;
    EXPECT_LE(std::stoi(whatIfs), 40) << row;
}

TEST_F(CommandTest, ArchiveRefusesMalformedLevels) {
    write("key", "abcdefghijklmnopqrstuv");
    write("good.txt", "1|0,|,\n2|0,1,|,1,\n");
    EXPECT_EQ(run("archive --key-file key good.txt data.bin"), 0) << err_;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data.bin"));
    write("bad.txt", "1|0,|,\n2|0,1\n");
    EXPECT_EQ(run("archive --key-file key bad.txt bad.bin"), 1);
    EXPECT_NE(err_.find("bad.txt:2:"), std::string::npos) << err_;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.bin"));
    write("short", "short key");
    EXPECT_EQ(run("archive --key-file short good.txt other.bin"), 1);
    EXPECT_EQ(run("archive good.txt other.bin"), 2);
}

TEST_F(CommandTest, GalleryDrawsThePictures) {
    write("levels.txt", "3|,3,,,3,,2,,1|1,,,1,1,,,,,\nnot a level\n");
    EXPECT_EQ(run("gallery levels.txt sheet.png"), 1);
    EXPECT_NE(err_.find("levels.txt:2:"), std::string::npos) << err_;
    EXPECT_EQ(read("sheet.png").substr(1, 3), "PNG");
}

TEST_F(CommandTest, ReportTablesTheCurveAndPlotsIt) {
    // The worked 3x3 example twice, then a level with several solutions.
    write("levels.txt",
          "3|,3,,,3,,2,,1|1,,,1,1,,,,,\n3|,3,,,3,,2,,1|1,,,1,1,,,,,\n2|1,,,,|1,,,,\n");
    // Three levels in bands of two give 1-2 and a last band cut short to 3-3. Clue 1 in the 2x2
    // level covers all four blocks, so it has four solutions; unlike solve, report still exits
    // with 0.
    EXPECT_EQ(run("report --jobs 1 --band 2 --plot curve.png levels.txt"), 0) << err_;
    EXPECT_NE(out_.find("| 1-2 | 2 |"), std::string::npos) << out_;
    EXPECT_NE(out_.find("| 3-3 | 1 | 0 | 0 | 0 | 100 |"), std::string::npos) << out_;
    EXPECT_EQ(read("curve.png").substr(1, 3), "PNG");
    EXPECT_EQ(run("report"), 2);
}

TEST_F(CommandTest, UnknownCommandShowsUsage) {
    EXPECT_EQ(run("frobnicate"), 2);
    EXPECT_NE(err_.find("usage: levelgen"), std::string::npos);
}

}  // namespace
