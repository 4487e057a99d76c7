#pragma once

// A black-and-white picture to turn into a level, as one line of a pictures file:
//   NAME W H BITS [must=I,J,K] [grade=G] [whatif]
// BITS holds W*H characters, '1' black and '0' white, row-major; `must` lists blocks that keep
// their clue; `grade` caps this level's hardest deduction and `whatif` asks for a level that
// needs what-if steps (both override the generator's options for this picture).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorelle::levelgen {

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<bool> bits;
    std::vector<int> mustKeep;  // sorted, no duplicates
    int maxGrade = 0;           // 0 when the line gives none
    bool whatIf = false;
};

// Lines that hold no picture: empty, blank or starting with '#'.
bool isPictureComment(std::string_view line);

// The picture of a line, or nothing with `error` saying what is wrong.
std::optional<Picture> parsePicture(std::string_view line, std::string& error);

// The clue of every block: its black neighbourhood count.
std::vector<int> fullClues(int width, int height, const std::vector<bool>& bits);

}  // namespace vantorelle::levelgen
