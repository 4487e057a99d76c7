#pragma once

// What the subcommands share: reading line files, writing files whole, option values, running
// work on several threads, and the progress bar.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorelle::levelgen {

// The lines of a file ("-" is standard input) without their line breaks; nothing when it cannot
// be read (the reason goes to stderr).
std::optional<std::vector<std::string>> readLines(const std::string& path);

// Writes `text` to `path` through a temporary file and a rename; false after telling stderr.
bool writeFileAtomically(const std::string& path, const std::string& text);

// A whole number option value in [low, high]; nothing after telling stderr.
std::optional<long long> numberOption(const std::string& name, const std::string& value,
                                      long long low, long long high);

// "FILE:LINE: message" on stderr.
void reportLine(const std::string& file, std::size_t line, const std::string& message);

// Calls `work(i)` for i in [0, count) on `jobs` threads. Which thread runs which item does not
// matter: results go to slots by index. With `label`, a progress bar with an estimate of the
// time left is drawn on stderr while stderr is a terminal.
void runParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work,
                 const char* label);

// The number of threads to use when --jobs is not given.
int defaultJobs();

}  // namespace vantorelle::levelgen
