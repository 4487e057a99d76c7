// sheetpack: the art pipeline's one tool.
//   sheetpack render --scale S IN.svg OUT.png
//   sheetpack pack --name NAME --out-dir DIR [--max-size N] [--untrimmed A.png,B.png] IN.png...
//   sheetpack contact --out OUT.png [--cell N] IN.png...
// A frame is named after its file (the base name with ".png"). Exit code 0 on success, 1 on a
// failure (the message goes to stderr), 2 on bad usage.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Contact.h"
#include "Image.h"
#include "Sheet.h"
#include "SvgRender.h"

namespace {

namespace fs = std::filesystem;
using sheetpack::Image;

// Kept apart from other runtime errors so that main can add the usage text. Its handler must stand
// before the one for std::exception, a base of this type, or it would not be reached.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Options of the form "--key value" followed by positional arguments.
struct Arguments {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> inputs;

    // The first match wins, so "--cell 80 --cell 90" yields 80.
    std::string take(const std::string& key, const std::string& fallback = {}) const {
        for (const auto& [k, v] : options) {
            if (k == key) {
                return v;
            }
        }
        return fallback;
    }
    std::string require(const std::string& key) const {
        const std::string value = take(key);
        // An option given with an empty value counts as missing.
        if (value.empty()) {
            throw UsageError("missing --" + key);
        }
        return value;
    }
};

Arguments parse(int argc, char** argv, const std::set<std::string>& known) {
    Arguments args;
    // Skips the program name and the command.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        if (a.rfind("--", 0) == 0) {
            const std::string key = a.substr(2);
            if (!known.count(key)) {
                throw UsageError("unknown option " + a);
            }
            if (i + 1 >= argc) {
                throw UsageError(a + " needs a value");
            }
            // The next word is taken as the value even if it starts with two dashes, and the
            // increment keeps it from being read again as an input.
            args.options.emplace_back(key, argv[++i]);
        } else {
            args.inputs.push_back(a);
        }
    }
    return args;
}

// std::stoi stops at the first character it can't use, so the count of characters read must equal
// the length: "12px" reads 2 of 4 and is refused. Empty text makes both counts zero, but the value
// is then still 0 and fails the second test.
int toInt(const std::string& text, const std::string& what) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value <= 0) {
        throw UsageError(what + " must be a positive whole number, not '" + text + "'");
    }
    return value;
}

// Drops the folder and the extension, so art/icon.svg gives icon.png. Inputs from different
// folders can therefore share a name, which packSheet refuses.
std::string frameName(const fs::path& file) {
    return file.stem().string() + ".png";
}

int render(const Arguments& args) {
    if (args.inputs.size() != 2) {
        throw UsageError("render takes one SVG and one PNG");
    }
    const std::string scaleText = args.require("scale");
    char* end = nullptr;
    const double scale = std::strtod(scaleText.c_str(), &end);
    // The negated comparison also refuses NaN, which strtod accepts as a number.
    if (end == scaleText.c_str() || *end != '\0' || !(scale > 0)) {
        throw UsageError("--scale must be a positive number");
    }
    const fs::path out = args.inputs[1];
    if (out.has_parent_path()) {
        fs::create_directories(out.parent_path());
    }
    sheetpack::writePng(out, sheetpack::renderSvg(args.inputs[0], scale));
    return 0;
}

int pack(const Arguments& args) {
    if (args.inputs.empty()) {
        throw UsageError("pack needs at least one PNG");
    }
    const std::string name = args.require("name");
    const fs::path outDir = args.require("out-dir");
    sheetpack::SheetOptions options;
    // The default passes through the same check as a given value. The border has no option and
    // keeps the default of SheetOptions.
    options.maxSize = toInt(args.take("max-size", "4096"), "--max-size");

    std::set<std::string> untrimmed;
    std::stringstream list(args.take("untrimmed"));
    for (std::string item; std::getline(list, item, ',');) {
        if (!item.empty()) {
            untrimmed.insert(item);
        }
    }
    std::vector<sheetpack::SourceFrame> sources;
    for (const auto& input : args.inputs) {
        const std::string frame = frameName(input);
        // Erasing a name both tells whether it was listed and strikes it off, so what remains
        // after the loop matched no input. The names are compared with frame names, so they need
        // the ".png" and no folder.
        sources.push_back({frame, sheetpack::readPng(input), untrimmed.erase(frame) > 0});
    }
    if (!untrimmed.empty()) {
        throw std::runtime_error("--untrimmed names a frame that is not packed: " +
                                 *untrimmed.begin());
    }
    const sheetpack::Sheet sheet = sheetpack::packSheet(std::move(sources), options);
    // Created after packing, so a failure up to that point leaves no new folder behind.
    fs::create_directories(outDir);
    sheetpack::writePng(outDir / (name + ".png"), sheet.texture);
    // The list refers to the texture by its bare file name, and both files go into the same
    // folder.
    sheetpack::writeTextFile(outDir / (name + ".plist"),
                             sheetpack::sheetPlist(sheet, name + ".png"));
    std::cout << name << ": " << sheet.frames.size() << " frames, " << sheet.texture.width << " x "
              << sheet.texture.height << "\n";
    return 0;
}

int contact(const Arguments& args) {
    const fs::path out = args.require("out");
    if (out.has_parent_path()) {
        fs::create_directories(out.parent_path());
    }
    const int cell = toInt(args.take("cell", "160"), "--cell");
    std::vector<sheetpack::ContactEntry> entries;
    for (const auto& input : args.inputs) {
        entries.push_back({frameName(input), sheetpack::readPng(input)});
    }
    sheetpack::writePng(out, sheetpack::contactSheet(entries, cell));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage =
        "usage: sheetpack render --scale S IN.svg OUT.png\n"
        "       sheetpack pack --name NAME --out-dir DIR [--max-size N] [--untrimmed A.png,...] "
        "IN.png...\n"
        "       sheetpack contact --out OUT.png [--cell N] IN.png...\n";
    if (argc < 2) {
        std::cerr << usage;
        return 2;
    }
    const std::string command = argv[1];
    // Parsing happens inside the try as well, so bad options end in the same handlers as errors
    // from the commands.
    try {
        if (command == "render") {
            return render(parse(argc, argv, {"scale"}));
        }
        // Each command passes the options it knows, so one that belongs to another command, such
        // as "--cell" here, is refused as unknown.
        if (command == "pack") {
            return pack(parse(argc, argv, {"name", "out-dir", "max-size", "untrimmed"}));
        }
        if (command == "contact") {
            return contact(parse(argc, argv, {"out", "cell"}));
        }
        throw UsageError("unknown command " + command);
    } catch (const UsageError& e) {
        std::cerr << "sheetpack: " << e.what() << "\n" << usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sheetpack: " << e.what() << "\n";
        return 1;
    }
}
