// The ways the damage tests spoil a file in the data folder, one function each, so that every
// table of damages names its cases and means the same bytes by them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantorelle::e2e {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path& path);
};

inline void halveFile(const std::filesystem::path& path) {
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

inline void emptyFile(const std::filesystem::path& path) {
    writeFile(path, "");
}

// Starts like an executable, so no reader can take it for its own format by accident.
inline void junkFile(const std::filesystem::path& path) {
    writeFile(path,
              "\x7f"
              "ELF and other junk");
}

inline void deleteFile(const std::filesystem::path& path) {
    std::filesystem::remove(path);
}

}  // namespace vantorelle::e2e
