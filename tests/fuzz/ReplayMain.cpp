// Runs a fuzz target's entry point once for every file of the folders (or files) given, in
// name order: the seed corpus and the saved findings replay as an ordinary test, so a fixed
// finding stays fixed. Names starting with "." are skipped.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path given = argv[i];
        std::error_code error;
        if (fs::is_directory(given, error)) {
            for (const auto& entry : fs::directory_iterator(given)) {
                if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
                    inputs.push_back(entry.path());
                }
            }
        } else if (fs::is_regular_file(given, error)) {
            inputs.push_back(given);
        } else if (!fs::exists(given, error)) {
            continue;  // a target without findings has no folder of them
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        std::fprintf(stderr, "replay: %s\n", input.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
