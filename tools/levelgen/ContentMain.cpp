// levelgen-content: the archive, gallery and report commands of levelgen, which hands them over
// here so that solving and generating load neither the cipher, ZIP nor cairo libraries.

#include <iostream>
#include <string_view>

#include "tools/levelgen/Commands.h"

int main(int argc, char** argv) {
    using namespace vantorelle::levelgen;
    const std::string_view command = argc >= 2 ? argv[1] : "";
    const Arguments args(argv + (argc >= 2 ? 2 : 1), argv + argc);
    if (command == "archive") {
        return runArchive(args);
    }
    if (command == "gallery") {
        return runGallery(args);
    }
    if (command == "report") {
        return runReport(args);
    }
    std::cerr << "usage: levelgen-content archive|gallery|report ... (run through levelgen)\n";
    return 2;
}
