#include "tools/mapgen/WindingPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantorelle::mapgen {

WindingPath::WindingPath(const PathShape& shape) : shape_(shape) {
    // About a point per sample: the arc table then errs by far less than a point.
    const int samples = std::max(16, static_cast<int>(std::ceil(shape_.step)));
    sampleStep_ = shape_.step / samples;
    arc_.resize(samples + 1);
    arc_[0] = 0;
    double previousX = xAt(0);
    for (int i = 1; i <= samples; ++i) {
        const double x = xAt(i * sampleStep_);
        arc_[i] = arc_[i - 1] + std::hypot(x - previousX, sampleStep_);
        previousX = x;
    }
    length_ = arc_.back();
}

double WindingPath::xAt(double y) const {
    // The second harmonic has one more swing than the main one: both fit a whole number of
    // times into the period, so the path and all its slopes match at the seam.
    const double t = 2 * std::numbers::pi * y / shape_.step;
    const double swing = (1 - shape_.wobble) * std::sin(shape_.windings * t + shape_.phase) +
                         shape_.wobble * std::sin((shape_.windings + 1) * t + shape_.phase2);
    const double centre = (shape_.left + shape_.right) / 2;
    const double amplitude = (shape_.right - shape_.left) / 2;
    return centre + amplitude * swing;
}

double WindingPath::arcAtY(double y) const {
    const double position = std::clamp(y, 0.0, shape_.step) / sampleStep_;
    const auto index = std::min(static_cast<std::size_t>(position), arc_.size() - 2);
    const double within = position - static_cast<double>(index);
    return arc_[index] + (arc_[index + 1] - arc_[index]) * within;
}

Point WindingPath::pointAt(double s) const {
    const double periods = std::floor(s / length_);
    const double within = s - periods * length_;
    // The sample interval holding `within`, then a straight step inside it.
    const auto upper = std::upper_bound(arc_.begin(), arc_.end(), within);
    const auto index = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(upper - arc_.begin() - 1, 0, arc_.size() - 2));
    const double span = arc_[index + 1] - arc_[index];
    const double fraction = span > 0 ? (within - arc_[index]) / span : 0;
    const double y = (static_cast<double>(index) + fraction) * sampleStep_;
    return {xAt(y), y + periods * shape_.step};
}

}  // namespace vantorelle::mapgen
