// levelgen archive --key-file F levels.txt data.bin

#include <iostream>

#include "game/puzzle/Level.h"
#include "tools/levelgen/Archive.h"
#include "tools/levelgen/CommandSupport.h"
#include "tools/levelgen/Commands.h"

namespace vantorelle::levelgen {

// Packs a text file of levels into one archive under a key read from a file. The arguments are
// sorted out first, then the key, the lines and the output follow in that order, so nothing is
// written before the inputs have been read and parsed. The line vector goes to writeLevelArchive
// unfiltered, which keeps each level at its line's position. Status 2 means wrong usage, 1 a
// failed step.
int runArchive(const Arguments& args) {
    std::string keyPath;
    std::vector<std::string> paths;
    for (std::size_t at = 0; at < args.size(); ++at) {
        if (args[at] == "--key-file" && at + 1 < args.size()) {
            keyPath = args[++at];
        } else if (args[at].rfind("--", 0) == 0) {
            // Also reached by a `--key-file` with no value after it; clearing the paths makes the
            // count check below print the usage.
            paths.clear();
            break;
        } else {
            paths.push_back(args[at]);
        }
    }
    if (keyPath.empty() || paths.size() != 2) {
        std::cerr << "usage: levelgen archive --key-file F levels.txt data.bin\n";
        return 2;
    }
    std::string key;
    std::string error;
    if (!readKeyFile(keyPath, key, error)) {
        std::cerr << "levelgen: " << error << "\n";
        return 1;
    }
    const auto lines = readLines(paths[0]);
    if (!lines) {
        return 1;
    }
    // Members are numbered by line, so a bad line cannot be left out: every one is reported
    // and no archive is written.
    bool malformed = false;
    for (std::size_t at = 0; at < lines->size(); ++at) {
        if (!puzzle::parseLevel((*lines)[at])) {
            reportLine(paths[0], at + 1, "not a valid level text with its solution");
            malformed = true;
        }
    }
    if (malformed) {
        return 1;
    }
    if (!writeLevelArchive(*lines, key, paths[1], error)) {
        std::cerr << "levelgen: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace vantorelle::levelgen
