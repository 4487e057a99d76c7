// The executable as a script starts it: one startup line with the address, a clean exit on
// SIGINT and SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "ServerHarness.h"

extern char** environ;

namespace vantorelle::server::testing {
namespace {

// The path comes from a macro set by the build, so the test runs the binary of the same build
// tree.
std::string serverExecutable() {
    return VANTORELLE_SERVER_EXECUTABLE;
}

class ShutdownTest : public ::testing::TestWithParam<int> {};

TEST_P(ShutdownTest, StopsCleanlyOnTheSignal) {
    TempDir dir;
    // The server's stderr becomes the write end of this pipe, so its startup line can be read
    // here; the child closes the read end, which it has no use for.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string program = serverExecutable();
    // Port 0 lets the system pick a free port; the real number is known only from the startup
    // line.
    std::vector<std::string> arguments = {program, "--listen", "127.0.0.1:0", "--data-dir",
                                          dir.path()};
    // These pointers lead into the strings of `arguments`, so that vector must stay unchanged
    // until the spawn. The closing null ends the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0)
        << program;
    posix_spawn_file_actions_destroy(&actions);
    // Without this close the parent would hold the pipe open itself, and fgets would wait forever
    // on a server that exits without printing.
    close(pipeEnds[1]);

    FILE* stderrOfServer = fdopen(pipeEnds[0], "r");
    char line[512] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, stderrOfServer));
    std::cmatch match;
    ASSERT_TRUE(
        std::regex_search(line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+)/)")))
        << line;
    int port = std::stoi(match[1].str());

    // An answered handshake shows the server is serving before the signal arrives.
    Client client(port);
    EXPECT_EQ(client.call("handshake", {}).member("status"), "ok");

    kill(pid, GetParam());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A process ended by the signal's default action counts as signalled, not exited, so this
    // holds only if the server handles the signal itself.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::fclose(stderrOfServer);
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownTest, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
}  // namespace vantorelle::server::testing
