#pragma once

#include <cstdlib>
#include <string>

namespace vantorelle::test {

// The source tree (VANTORELLE_SOURCE_DIR overrides it) and the build tree, whose res/ holds the
// real resources the asset build made.
inline std::string sourceDir() {
    const char* fromEnvironment = std::getenv("VANTORELLE_SOURCE_DIR");
    return fromEnvironment ? fromEnvironment : VANTORELLE_TEST_SOURCE_DIR;
}

inline std::string buildDir() {
    const char* fromEnvironment = std::getenv("VANTORELLE_BUILD_DIR");
    return fromEnvironment ? fromEnvironment : VANTORELLE_TEST_BUILD_DIR;
}

inline std::string resourceDir() { return buildDir() + "/res"; }

}  // namespace vantorelle::test
