#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Picture.h"

namespace picturegen {

// One line of pictures.txt: "NAME W H BITS [must=I,J,K] [grade=G] [whatif]", BITS row-major
// from the top-left, '1' black and '0' white; grade and whatif are the level's difficulty for
// the generator.
struct PictureLine {
    std::string name;
    Grid grid;
    std::vector<int> must;  // blocks that must keep a clue
    int maxGrade = 0;       // 0: the generator's own limit
    bool whatIf = false;
};

std::string formatPictureLine(const PictureLine& picture);

// Parses one line; empty with a message on a fault.
std::optional<PictureLine> parsePictureLine(std::string_view line, std::string* error);

// Every picture of a file in order ('#' lines and blank lines skipped). A fault names the line.
std::optional<std::vector<PictureLine>> readPictureFile(const std::string& path,
                                                        std::string* error);

}  // namespace picturegen
