// levelgen: the level content tool (solve, generate, archive, gallery, report).

#include <unistd.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/levelgen/Commands.h"

namespace {

constexpr const char* kUsage =
    "usage: levelgen <command> ...\n"
    "  solve [--jobs N] [FILE]          verdict per level text line: unique BITS grade=G,\n"
    "                                   multiple, none or invalid\n"
    "  generate [--seed N] [--jobs N] [--max-grade G] [--max-whatif-steps N] [--report FILE]\n"
    "           pictures.txt levels.txt\n"
    "                                   levels from pictures (NAME W H BITS [must=I,J,K]\n"
    "                                   [grade=G] [whatif])\n"
    "  archive --key-file F levels.txt data.bin\n"
    "                                   the encrypted level archive\n"
    "  gallery levels.txt out.png       a contact sheet of the solutions\n"
    "  report [--jobs N] [--band N] [--plot PNG] levels.txt\n"
    "                                   difficulty by band: grade shares and median effort\n";

// Runs levelgen-content from this program's directory with the same arguments; returns only
// when it cannot be started.
int handOver(char** argv) {
    // readlink writes no terminator and returns the length, so the buffer is cut to that length
    // afterwards.
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    // A failed call returns -1 and leaves an empty path, which has no slash, so the program is
    // then looked for in the current directory.
    self.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::size_t slash = self.rfind('/');
    const std::string program =
        (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) +
        "/levelgen-content";
    // Only the program name is replaced; the pointer stays valid because program lives until execv
    // has replaced the process or failed.
    argv[0] = const_cast<char*>(program.c_str());
    execv(program.c_str(), argv);
    // A successful execv does not return, so this runs only on failure; 127 is the shell's usual
    // status for a command that could not be found.
    std::cerr << "levelgen: cannot run " << program << "\n";
    return 127;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantorelle::levelgen;
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string_view command = argv[1];
    // Starts after the command name; the argc check above keeps this range from running backwards.
    const Arguments args(argv + 2, argv + argc);
    if (command == "solve") {
        return runSolve(args);
    }
    if (command == "generate") {
        return runGenerate(args);
    }
    if (command == "archive" || command == "gallery" || command == "report") {
        // The full argv goes along, so the other program finds the command name in argv[1] as it
        // was here.
        return handOver(argv);
    }
    if (command == "--help" || command == "-h" || command == "help") {
        // Requested help goes to standard output with status 0, while the usage text for a wrong
        // call goes to standard error with status 2.
        std::cout << kUsage;
        return 0;
    }
    std::cerr << "levelgen: unknown command '" << command << "'\n" << kUsage;
    return 2;
}
