// mapgen: generates the level map's page (a TMX document and its review sheet) and encrypts
// it to the resource the map scene reads.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapgen/Encrypt.h"
#include "tools/mapgen/Files.h"
#include "tools/mapgen/MapPage.h"
#include "tools/mapgen/Params.h"
#include "tools/mapgen/ReviewSheet.h"
#include "tools/mapgen/TmxWriter.h"

namespace {

constexpr const char* kUsage =
    "usage: mapgen <command> ...\n"
    "  generate --params FILE --art DIR --tmx OUT.tmx [--review OUT.png]\n"
    "                 one map page from the parameter file; DIR holds the map frames' SVGs\n"
    "  encrypt --key-file F IN OUT\n"
    "                 the encrypted page: the raw ciphertext of IN with the key setting\n";

// Exit status 1 is for work that failed; a wrong command line gets 2 from usageError, so scripts
// can tell them apart.
int fail(const std::string& message) {
    std::cerr << "mapgen: " << message << "\n";
    return 1;
}

int usageError(const std::string& message) {
    std::cerr << "mapgen: " << message << "\n" << kUsage;
    return 2;
}

// Options "--name value" into `values` (by name) and the rest into `positional`; false on an
// unknown option or a missing value.
bool splitArguments(const std::vector<std::string>& args, const std::vector<std::string>& names,
                    std::vector<std::string>& values, std::vector<std::string>& positional,
                    std::string& error) {
    // An empty string stands for "not given", so an option passed with an empty value counts as
    // absent.
    values.assign(names.size(), "");
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!args[i].starts_with("--")) {
            positional.push_back(args[i]);
            continue;
        }
        // Looks the option up by its full spelling; `which` ends at names.size() when nothing
        // matches. A single-dash argument never gets here and counts as positional.
        std::size_t which = 0;
        while (which < names.size() && args[i] != "--" + names[which]) {
            ++which;
        }
        if (which == names.size()) {
            error = "unknown option " + args[i];
            return false;
        }
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        // Takes the next argument whatever it looks like, so "--tmx --review" makes "--review" the
        // TMX path. The increment keeps the value from being read as an argument of its own, and a
        // repeated option keeps its last value.
        values[which] = args[++i];
    }
    return true;
}

int runGenerate(const std::vector<std::string>& args) {
    using namespace vantorelle::mapgen;
    std::vector<std::string> values;
    std::vector<std::string> positional;
    std::string error;
    // The order of these names fixes the indexes into `values` below, so the two must change
    // together.
    if (!splitArguments(args, {"params", "art", "tmx", "review"}, values, positional, error)) {
        return usageError(error);
    }
    const std::string& paramsPath = values[0];
    const std::string& artDirectory = values[1];
    const std::string& tmxPath = values[2];
    const std::string& reviewPath = values[3];
    // --review is left out of the check because it is optional; stray positional arguments are
    // refused with the same message.
    if (!positional.empty() || paramsPath.empty() || artDirectory.empty() || tmxPath.empty()) {
        return usageError("generate needs --params, --art and --tmx");
    }
    const auto text = readFile(paramsPath, error);
    if (!text) {
        return fail(error);
    }
    const auto params = parseParams(*text, error);
    if (!params) {
        // Parse errors carry only a line and a reason, so the parameter file's path is put in
        // front. Errors from generatePage get the same prefix.
        return fail(paramsPath + ": " + error);
    }
    // The frame count comes from the parameters, so they have to be parsed before the artwork is
    // measured.
    const auto sizes = readFrameSizes(artDirectory, params->decorationFrames, error);
    if (!sizes) {
        return fail(error);
    }
    const auto page = generatePage(*params, *sizes, error);
    if (!page) {
        return fail(paramsPath + ": " + error);
    }
    // The TMX is written before the sheet, so if the sheet fails the command returns 1 but the new
    // TMX stays in place.
    if (!writeFileAtomically(tmxPath, writeTmx(*page), error)) {
        return fail(error);
    }
    if (!reviewPath.empty() && !writeReviewSheet(*page, artDirectory, reviewPath, error)) {
        return fail(error);
    }
    return 0;
}

int runEncrypt(const std::vector<std::string>& args) {
    std::vector<std::string> values;
    std::vector<std::string> positional;
    std::string error;
    if (!splitArguments(args, {"key-file"}, values, positional, error)) {
        return usageError(error);
    }
    // Exactly two positional arguments are accepted, the input first and the output second;
    // encryptFile gets them in that order after the key file.
    if (values[0].empty() || positional.size() != 2) {
        return usageError("encrypt needs --key-file F, an input and an output");
    }
    if (!vantorelle::mapgen::encryptFile(values[0], positional[0], positional[1], error)) {
        return fail(error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string_view command = argv[1];
    // With just a command, argc is 2, both iterators are equal and the list is empty. The argc
    // check above keeps argv + 2 from passing the end.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "generate") {
        return runGenerate(args);
    }
    if (command == "encrypt") {
        return runEncrypt(args);
    }
    // Requested help goes to standard output with status 0, while a call without a command prints
    // the same text to standard error and returns 2.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    return usageError("unknown command '" + std::string(command) + "'");
}
