/*
 * Starts real processes through the desktop host's spawn functions and checks that arguments
 * arrive unchanged, that a program that cannot start is reported by name, and that the URL opener
 * refuses what is not a web address.
 */
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "ScratchDir.h"
#include "host/desktop/services/Spawn.h"

using vantorelle::test::ScratchDir;
namespace desktop = vantorelle::desktop;

namespace {

TEST(Spawn, ArgumentsArriveAsTheyAreWithoutAShell) {
    ScratchDir dir;
    const auto script = dir.path() / "record";
    const auto out = dir.path() / "arguments";
    {
        // The inner block closes the stream before the script runs: until then its text may be
        // unwritten, and the system can refuse to execute a file open for writing.
        std::ofstream file(script);
        // One line per argument, then the count.
        file << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out.string()
             << "\"\necho \"$#\" >> \"" << out.string() << "\"\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    // A shell would cut this at the semicolon and the pipe, expand $HOME and run both
    // substitutions.
    const std::string tricky = "https://x.example/?a=1;touch \"$HOME/pwned\" && `id` $(id) | cat";
    std::string error;
    const auto child = desktop::spawnProgram(script.string(), {tricky}, &error);
    ASSERT_TRUE(child) << error;
    int status = 0;
    ASSERT_EQ(waitpid(*child, &status, 0), *child);
    EXPECT_TRUE(desktop::reapIfExited(*child)) << "an already reaped child counts as ended";

    std::ifstream in(out);
    const std::string seen{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(seen, tricky + "\n1\n");
}

TEST(Spawn, AMissingProgramIsAnError) {
    std::string error;
    EXPECT_FALSE(desktop::spawnProgram("/nonexistent/opener", {"x"}, &error));
    EXPECT_NE(error.find("/nonexistent/opener"), std::string::npos);
}

TEST(Spawn, TheUrlOpenerTakesOnlyWebAddresses) {
    // Two look like options, two have other schemes and one is empty.
    for (const char* url : {"--help", "-n", "file:///etc/passwd", "javascript:alert(1)", ""}) {
        SCOPED_TRACE(url);
        std::string error;
        EXPECT_FALSE(desktop::spawnUrlOpener(url, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
