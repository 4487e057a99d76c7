// levelgen: the level content tool (solve, generate, archive, gallery).

#include <iostream>
#include <string_view>

#include "tools/levelgen/Commands.h"

namespace {

constexpr const char* kUsage =
    "usage: levelgen <command> ...\n"
    "  solve [--jobs N] [FILE]          verdict per level text line: unique BITS grade=G,\n"
    "                                   multiple, none or invalid\n"
    "  generate [--seed N] [--jobs N] [--max-grade G] [--report FILE] pictures.txt levels.txt\n"
    "                                   levels from pictures (NAME W H BITS [must=I,J,K])\n"
    "  archive --key-file F levels.txt data.bin\n"
    "                                   the encrypted level archive\n"
    "  gallery levels.txt out.png       a contact sheet of the solutions\n"
    "  report [--jobs N] [--band N] [--plot PNG] levels.txt\n"
    "                                   difficulty by band: grade shares and median effort\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace vantorelle::levelgen;
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string_view command = argv[1];
    const Arguments args(argv + 2, argv + argc);
    if (command == "solve") {
        return runSolve(args);
    }
    if (command == "generate") {
        return runGenerate(args);
    }
    if (command == "archive") {
        return runArchive(args);
    }
    if (command == "gallery") {
        return runGallery(args);
    }
    if (command == "report") {
        return runReport(args);
    }
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << "levelgen: unknown command '" << command << "'\n" << kUsage;
    return 2;
}
