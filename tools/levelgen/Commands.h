#pragma once

// The subcommands of `levelgen` (solve, generate) and of levelgen-content (archive, gallery);
// each takes the arguments after its name and returns the exit status.

#include <string>
#include <vector>

namespace vantorelle::levelgen {

using Arguments = std::vector<std::string>;

int runSolve(const Arguments& args);
int runGenerate(const Arguments& args);
int runArchive(const Arguments& args);
int runGallery(const Arguments& args);
int runReport(const Arguments& args);

}  // namespace vantorelle::levelgen
