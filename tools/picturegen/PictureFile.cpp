/*
 * Converts pictures to and from their one-line text form and reads whole files of them. Formatting
 * writes the fields in the order parsing expects, with optional ones left out at their defaults.
 * Parsing checks the size against the bits before it builds the grid, then takes the optional
 * fields in any order. readPictureFile passes each line that holds a picture to the parser and
 * puts the path and line number before its message.
 */
#include "PictureFile.h"

#include <fstream>
#include <sstream>

namespace picturegen {

std::string formatPictureLine(const PictureLine& picture) {
    std::string out = picture.name + " " + std::to_string(picture.grid.width) + " " +
                      std::to_string(picture.grid.height) + " ";
    for (std::uint8_t bit : picture.grid.bits) {
        out += bit ? '1' : '0';
    }
    // Optional fields appear when set, as in "star 2 2 1001 must=0,3 grade=2". A grade of 0 has to
    // be left out, since the parser accepts 1 to 3.
    if (!picture.must.empty()) {
        out += " must=";
        for (std::size_t i = 0; i < picture.must.size(); ++i) {
            out += (i ? "," : "") + std::to_string(picture.must[i]);
        }
    }
    if (picture.maxGrade > 0) {
        out += " grade=" + std::to_string(picture.maxGrade);
    }
    if (picture.whatIf) {
        out += " whatif";
    }
    return out;
}

std::optional<PictureLine> parsePictureLine(std::string_view line, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    std::istringstream in{std::string(line)};
    PictureLine picture;
    int width = 0;
    int height = 0;
    std::string bits;
    // Fields are split at white space, so a name cannot contain a blank.
    if (!(in >> picture.name >> width >> height >> bits)) {
        return fail("expected NAME W H BITS");
    }
    // Compared in long and before the grid is allocated, so its size is bounded by the characters
    // really read.
    if (width < 1 || height < 1 ||
        static_cast<long>(width) * height != static_cast<long>(bits.size())) {
        return fail("BITS must hold W*H characters");
    }
    picture.grid = Grid(width, height);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != '0' && bits[i] != '1') {
            return fail("BITS may hold only 0 and 1");
        }
        picture.grid.bits[i] = bits[i] == '1' ? 1 : 0;
    }
    std::string extra;
    while (in >> extra) {
        if (extra == "whatif") {
            picture.whatIf = true;
        } else if (extra.rfind("grade=", 0) == 0) {
            const std::string value = extra.substr(6);
            // Testing the single character refuses forms a number parser would take, such as "02"
            // or "+2".
            if (value.size() != 1 || value[0] < '1' || value[0] > '3') {
                return fail("bad grade '" + value + "' (want 1, 2 or 3)");
            }
            picture.maxGrade = value[0] - '0';
        } else if (extra.rfind("must=", 0) == 0) {
            std::istringstream list(extra.substr(5));
            std::string item;
            // A bare "must=" yields no items and leaves the list empty; repeated blocks are kept
            // as given.
            while (std::getline(list, item, ',')) {
                std::size_t used = 0;
                int block = -1;
                try {
                    block = std::stoi(item, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                // Trailing text shows in used: "3x" converts 1 of 2 characters. An empty item
                // passes that test with 0 of 0 and is refused because block is still -1. On a 5x4
                // picture the last valid block is 19.
                if (used != item.size() || block < 0 || block >= width * height) {
                    return fail("bad must= block '" + item + "'");
                }
                picture.must.push_back(block);
            }
        } else {
            return fail("unknown field '" + extra + "'");
        }
    }
    return picture;
}

std::optional<std::vector<PictureLine>> readPictureFile(const std::string& path,
                                                        std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error != nullptr) {
            *error = "cannot read " + path;
        }
        return std::nullopt;
    }
    std::vector<PictureLine> pictures;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before the skip below, so comments and blank lines keep the reported number in
        // step with the file.
        ++number;
        if (line.empty() || line[0] == '#' ||
            line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        std::string why;
        auto picture = parsePictureLine(line, &why);
        if (!picture) {
            if (error != nullptr) {
                *error = path + ":" + std::to_string(number) + ": " + why;
            }
            // One bad line gives up the whole file, whereas a file without pictures returns an
            // empty list.
            return std::nullopt;
        }
        pictures.push_back(std::move(*picture));
    }
    return pictures;
}

}  // namespace picturegen
