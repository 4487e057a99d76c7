#pragma once

// Shared by the fuzz targets: a check that stops the run with a message (a finding), and a
// scratch folder of the process for the targets that keep files.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace vantorelle::fuzz {

// A folder of this process, in memory when the system has /dev/shm, removed at exit.
inline const std::string& scratchDirectory() {
    static const std::string path = [] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vantorelle-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern + "/";
    }();
    return path;
}

// Empties the scratch folder.
inline void clearScratch() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(scratchDirectory(), error)) {
        std::filesystem::remove_all(entry.path(), error);
    }
}

}  // namespace vantorelle::fuzz
