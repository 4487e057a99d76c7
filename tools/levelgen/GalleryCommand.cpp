// levelgen gallery levels.txt out.png

#include <iostream>

#include "game/puzzle/Level.h"
#include "tools/levelgen/CommandSupport.h"
#include "tools/levelgen/Commands.h"
#include "tools/levelgen/Gallery.h"

namespace vantorelle::levelgen {

// Returns 2 for wrong usage and 1 when something failed. A bad line does not stop the run: the
// sheet is still drawn from the valid levels, but the result stays 1.
int runGallery(const Arguments& args) {
    if (args.size() != 2) {
        std::cerr << "usage: levelgen gallery levels.txt out.png\n";
        return 2;
    }
    const auto lines = readLines(args[0]);
    if (!lines) {
        return 1;
    }
    int status = 0;
    std::vector<GalleryEntry> entries;
    for (std::size_t at = 0; at < lines->size(); ++at) {
        auto level = puzzle::parseLevel((*lines)[at]);
        if (!level || level->blockCount() == 0) {
            reportLine(args[0], at + 1, "not a valid level text with its solution");
            status = 1;
            continue;
        }
        entries.push_back(
            {static_cast<int>(at + 1), level->width, level->height, std::move(level->solution)});
    }
    std::string error;
    if (!writeGallery(entries, args[1], error)) {
        std::cerr << "levelgen: " << error << "\n";
        return 1;
    }
    return status;
}

}  // namespace vantorelle::levelgen
