/*
 * Gives a test a uniquely named folder under the system's temporary one for as long as the object
 * lives.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vantorelle::test {

// A fresh directory for one test, removed with everything in it afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantorelle-host-XXXXXX").string();
        // mkdtemp() writes the final name over the X's in place; on failure path_ stays empty.
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Two owners of one path would remove it under each other.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vantorelle::test
