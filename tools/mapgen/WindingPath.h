#pragma once

// The path up a page: x as a smooth function of y that repeats every page step, so the path
// leaving the top of one page is the path entering the next. Positions along it are measured
// by arc length from y = 0; beyond one period they continue on the following pages.

#include <vector>

#include "tools/mapgen/Geometry.h"

namespace vantorelle::mapgen {

struct PathShape {
    double step = 0;  // period in y (the page step)
    double left = 0;  // range of x
    double right = 0;
    int windings = 0;   // full swings of the main harmonic per period
    double wobble = 0;  // share of the second harmonic
    double phase = 0;   // radians, of the main harmonic
    double phase2 = 0;  // radians, of the second harmonic
};

class WindingPath {
public:
    explicit WindingPath(const PathShape& shape);

    double xAt(double y) const;
    // Arc length of one period.
    double length() const { return length_; }
    // The point at arc length `s` (any s: whole periods move it by whole page steps).
    Point pointAt(double s) const;
    // Arc length at height y, for y in [0, step].
    double arcAtY(double y) const;

private:
    PathShape shape_;
    // Arc length at y = i * kSampleStep, i = 0 .. samples.
    std::vector<double> arc_;
    double sampleStep_ = 1;
    double length_ = 0;
};

}  // namespace vantorelle::mapgen
