/*
 * Turns one text line into a checked picture and works out the clue numbers that the picture
 * implies. Parsing runs in stages: the line is cut into words, the size is validated, BITS is
 * measured against that size, and the optional words are read last because block indices in them
 * are checked against the size. The first problem found ends the parse with a message in `error`
 * and no picture. Clue counting is separate and works on plain dimensions and bits, so it needs no
 * parsed picture.
 */
#include "tools/levelgen/Picture.h"

#include <algorithm>

#include "game/puzzle/LevelText.h"

namespace vantorelle::levelgen {
namespace {

// Pictures up to this many blocks a side; larger ones are surely a typo.
constexpr int kMaxSide = 1000;

// The returned views point into `line`, so the text behind it must outlive them.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
            ++at;
        }
        // Blanks at the end of the line leave `start` equal to `at`; the test keeps them from
        // adding an empty word.
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// Accepts digits only, so "-1", "+5" and "5x" all give nothing instead of a partly read number.
std::optional<int> exactInt(std::string_view word) {
    if (word.empty() ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return puzzle::leadingInt(word);
}

}  // namespace

bool isPictureComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

std::optional<Picture> parsePicture(std::string_view line, std::string& error) {
    const std::vector<std::string_view> words = splitWords(line);
    if (words.size() < 4 || words.size() > 7) {
        error = "expected NAME W H BITS [must=I,J,K] [grade=G] [whatif]";
        return std::nullopt;
    }
    Picture picture;
    picture.name = std::string(words[0]);
    const std::optional<int> width = exactInt(words[1]);
    const std::optional<int> height = exactInt(words[2]);
    // This range check must come before the products below: with both sides at most 1000, width
    // times height is at most 1,000,000 and fits an int.
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide) {
        error = "width and height must be whole numbers from 1 to " + std::to_string(kMaxSide);
        return std::nullopt;
    }
    picture.width = *width;
    picture.height = *height;
    const std::string_view bits = words[3];
    if (bits.size() != static_cast<std::size_t>(*width) * *height) {
        error = "BITS has " + std::to_string(bits.size()) + " characters, expected " +
                std::to_string(*width * *height);
        return std::nullopt;
    }
    picture.bits.reserve(bits.size());
    for (const char bit : bits) {
        if (bit != '0' && bit != '1') {
            error = "BITS may hold only '0' and '1'";
            return std::nullopt;
        }
        picture.bits.push_back(bit == '1');
    }
    // Options may come in any order. A repeated grade= replaces the earlier one, while repeated
    // must= lists are merged.
    for (std::size_t at = 4; at < words.size(); ++at) {
        std::string_view list = words[at];
        if (list == "whatif") {
            picture.whatIf = true;
            continue;
        }
        if (list.substr(0, 6) == "grade=") {
            const std::optional<int> grade = exactInt(list.substr(6));
            if (!grade || *grade < 1 || *grade > 3) {
                error = "grade= must be 1, 2 or 3";
                return std::nullopt;
            }
            picture.maxGrade = *grade;
            continue;
        }
        if (list.substr(0, 5) != "must=") {
            error = "expected must=I,J,K, grade=G or whatif after BITS";
            return std::nullopt;
        }
        list.remove_prefix(5);
        for (const std::string_view token : puzzle::splitList(list)) {
            const std::optional<int> block = exactInt(token);
            // No test for negatives is needed, since exactInt rejects a minus sign. A 3 by 2
            // picture accepts blocks 0 to 5.
            if (!block || *block >= *width * *height) {
                error = "must: '" + std::string(token) + "' is not a block of the picture";
                return std::nullopt;
            }
            picture.mustKeep.push_back(*block);
        }
        // std::unique drops only adjacent duplicates, so the sort has to come first: 5,2,5 becomes
        // 2,5,5 and then 2,5.
        std::sort(picture.mustKeep.begin(), picture.mustKeep.end());
        picture.mustKeep.erase(std::unique(picture.mustKeep.begin(), picture.mustKeep.end()),
                               picture.mustKeep.end());
    }
    return picture;
}

// Each count covers the block itself and its neighbours, clipped at the edges. An all-black 3 by 3
// picture gives 4 in the corners, 6 along the sides and 9 in the centre. `bits` must hold width *
// height entries.
std::vector<int> fullClues(int width, int height, const std::vector<bool>& bits) {
    std::vector<int> clues(bits.size(), 0);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            int count = 0;
            for (int r = std::max(0, row - 1); r <= std::min(height - 1, row + 1); ++r) {
                for (int c = std::max(0, col - 1); c <= std::min(width - 1, col + 1); ++c) {
                    count += bits[r * width + c] ? 1 : 0;
                }
            }
            clues[row * width + col] = count;
        }
    }
    return clues;
}

}  // namespace vantorelle::levelgen
