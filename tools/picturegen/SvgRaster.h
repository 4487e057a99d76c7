#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GlyphRaster.h"

namespace picturegen {

// A drawing rendered once at a fine resolution and cropped to its own ink, kept as a summed
// area table of its alpha so any board size can be cut from it by exact box filtering.
class SvgMaster {
public:
    // What counts as ink: every painted pixel (silhouettes and icons), or only the dark ones
    // (coloured drawings with dark outlines, whose light fills are no part of the line art).
    enum class Ink { Alpha, Dark };

    // Renders an SVG document with librsvg, `side` pixels on its longer side before the crop.
    // Empty when the document does not parse or draws nothing.
    static std::optional<SvgMaster> render(const std::string& svg, int side = 320,
                                           Ink ink = Ink::Alpha);

    int width() const { return width_; }
    int height() const { return height_; }
    double aspect() const { return static_cast<double>(width_) / height_; }

    // The drawing fitted to a board of width x height blocks: its bounds fill the board along
    // one side and, stretched by at most kMaxStretch, as much of the other as they can;
    // centred. Per block coverage plus the reference shape at kReferenceScale cells per block.
    Coverage coverage(int width, int height) const;

    // How busy the drawing is, independent of board size: outline length over the square root
    // of the area, on a fixed grid (4 for a filled square).
    double detail() const;

    static constexpr double kMaxStretch = 1.12;

private:
    // Integral of alpha over [0, x) x [0, y) in pixels, x and y fractional.
    double integral(double x, double y) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<double> table_;  // (width_ + 1) x (height_ + 1)
};

}  // namespace picturegen
