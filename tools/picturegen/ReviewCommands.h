#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picturegen {

// picturegen review: sheets of every drawing not yet reviewed, for a blind review (main.cpp
// has the usage).
int reviewCommand(const std::vector<std::string>& args);

// picturegen recheck: a second blind look at reviewed pictures on their smallest board.
int recheckCommand(const std::vector<std::string>& args);

// picturegen blind: a random sample of the levels' solved boards, numbered only, with the
// names apart, for a blind count of how many a player names at a glance.
int blindCommand(const std::vector<std::string>& args);

// The lines a blind count shows: `count` (at most `total`) distinct indices below `total`,
// drawn uniformly at random in an order fixed by `seed`.
std::vector<std::size_t> blindSample(std::size_t total, std::size_t count, std::uint64_t seed);

// Prints the usage of the review commands to stderr.
void reviewUsage();

}  // namespace picturegen
