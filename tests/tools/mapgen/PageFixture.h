#pragma once

// Shared inputs of the map page tests: the frame sizes of the shipped art written out (so the
// page logic is tested without files), the shipped parameter file, and scratch folders.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"
#include "tools/mapgen/Files.h"
#include "tools/mapgen/MapPage.h"
#include "tools/mapgen/Params.h"

namespace vantorelle::mapgen::test {

inline FrameSizes artSizes() {
    FrameSizes sizes;
    sizes.marker = {76, 76};
    sizes.dot = {14, 14};
    sizes.avatar = {64, 77};
    sizes.decorations = {{96, 120}, {80, 130}, {110, 56}, {90, 70},
                         {100, 64}, {150, 70}, {96, 96},  {140, 60}};
    return sizes;
}

inline PageParams shippedParams() {
    std::string error;
    const auto text = readFile(vantorelle::test::sourceDir() + "/assets/map/page.txt", error);
    EXPECT_TRUE(text) << error;
    const auto params = parseParams(text.value_or(""), error);
    EXPECT_TRUE(params) << error;
    return params.value_or(PageParams{});
}

inline MapPage generateOrFail(const PageParams& params, const FrameSizes& sizes = artSizes()) {
    std::string error;
    auto page = generatePage(params, sizes, error);
    EXPECT_TRUE(page) << error;
    return page.value_or(MapPage{});
}

// A fresh empty folder for one test, removed with the object.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = std::filesystem::temp_directory_path() /
                ("mapgen-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace vantorelle::mapgen::test
