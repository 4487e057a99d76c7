/*
 * Packs pictures into one texture and describes the result as a property list. packSheet sorts and
 * trims the frames, then runs packInto for a series of widths to find the smallest used area.
 * Since each run overwrites the positions held in the items, it packs once more at the winning
 * width before copying pixels. sheetPlist then turns the finished sheet into text and needs
 * nothing but the sheet and a file name.
 */
#include "Sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "MaxRects.h"
#include "Trim.h"

namespace sheetpack {
namespace {

struct Item {
    // Points into packSheet's own vector, which must not be reordered or resized once the items
    // exist.
    const SourceFrame* source;
    Rect trimmed;  // inside the source image
    Rect placed;   // reserved box in the sheet, border included
};

// Packs every item into a sheet at most `width` wide; the used width and height, or nothing.
bool packInto(std::vector<Item>& items, int width, int maxSize, int border, int& usedW,
              int& usedH) {
    // The bin is maxSize tall whatever the width, so the height that was really needed is read
    // from usedH afterwards.
    MaxRects bins(width, maxSize);
    usedW = 0;
    usedH = 0;
    for (Item& item : items) {
        const auto spot = bins.insert(item.trimmed.w + 2 * border, item.trimmed.h + 2 * border);
        if (!spot) {
            // The items before this one hold new positions and the rest keep those of an earlier
            // run, so the positions mean nothing after a failure.
            return false;
        }
        item.placed = *spot;
        usedW = std::max(usedW, spot->right());
        usedH = std::max(usedH, spot->bottom());
    }
    return true;
}

void copyFrame(const Image& from, const Rect& src, Image& to, int dx, int dy) {
    for (int y = 0; y < src.h; ++y) {
        // Copies row by row at four bytes per pixel. Nothing is clipped, so the rectangle must lie
        // inside both images.
        std::copy_n(from.pixel(src.x, src.y + y), static_cast<std::size_t>(src.w) * 4,
                    to.pixel(dx, dy + y));
    }
}

// Repeats the outermost rows and columns of the frame at (x, y, w, h) one pixel outwards.
void extrude(Image& image, const Rect& r) {
    auto copyPixel = [&](int fx, int fy, int tx, int ty) {
        std::copy_n(image.pixel(fx, fy), 4, image.pixel(tx, ty));
    };
    for (int x = r.x; x < r.right(); ++x) {
        copyPixel(x, r.y, x, r.y - 1);
        copyPixel(x, r.bottom() - 1, x, r.bottom());
    }
    // The columns start one row above the frame and end one row below it, over the rows just
    // written, which fills the corners; so the rows must come first. For a frame at (2, 2) of 10 x
    // 10, the rows go to y 1 and 12, then the columns to x 1 and 12 for y 1 to 12.
    for (int y = r.y - 1; y <= r.bottom(); ++y) {
        copyPixel(r.x, y, r.x - 1, y);
        copyPixel(r.right() - 1, y, r.right(), y);
    }
}

std::string number(double v) {
    char buffer[32];
    // Whole values print without a decimal point and others in the short %g form, so 3.0 gives 3
    // and -1.5 gives -1.5. The cast also turns a negative zero into a plain 0.
    if (v == std::floor(v)) {
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(v));
    } else {
        std::snprintf(buffer, sizeof buffer, "%g", v);
    }
    return buffer;
}

std::string rectText(const Rect& r) {
    return "{{" + std::to_string(r.x) + "," + std::to_string(r.y) + "},{" + std::to_string(r.w) +
           "," + std::to_string(r.h) + "}}";
}

// Each input character is looked at once and the output is not read again, so the ampersands
// written here are not escaped a second time.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

Sheet packSheet(std::vector<SourceFrame> sources, const SheetOptions& options) {
    if (sources.empty()) {
        throw std::runtime_error("no frames to pack");
    }
    // extrude writes one pixel outside the frame, so without a border it would paint over a
    // neighbour or leave the texture.
    if (options.border < 1) {
        throw std::runtime_error("the border must be at least one pixel");
    }
    // Sorting puts equal names next to each other for the check below, and gives the later stable
    // sort a fixed starting order.
    std::sort(sources.begin(), sources.end(),
              [](const SourceFrame& a, const SourceFrame& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < sources.size(); ++i) {
        if (sources[i].name == sources[i - 1].name) {
            throw std::runtime_error("two frames are named " + sources[i].name);
        }
    }

    std::vector<Item> items;
    int widest = 0;
    for (const SourceFrame& source : sources) {
        if (source.image.width <= 0 || source.image.height <= 0) {
            throw std::runtime_error(source.name + ": empty picture");
        }
        const Rect trimmed = source.untrimmed ? Rect{0, 0, source.image.width, source.image.height}
                                              : opaqueBounds(source.image);
        items.push_back(Item{&source, trimmed, {}});
        // No narrower sheet could hold the widest frame with its border, so the search for a width
        // starts here.
        widest = std::max(widest, trimmed.w + 2 * options.border);
    }
    // Big frames first; names break ties so the order never depends on the input order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.trimmed.h != b.trimmed.h) {
            return a.trimmed.h > b.trimmed.h;
        }
        return a.trimmed.w > b.trimmed.w;
    });

    // Try every width in steps of 8 pixels and keep the smallest area, then the squarer sheet.
    long bestArea = std::numeric_limits<long>::max();
    int bestSide = 0;
    int bestWidth = 0;
    std::vector<int> widths;
    // The loop stops short of maxSize, which is added after it, so the full width is tried even
    // when the steps miss it: from 100 with a limit of 120 the widths are 100, 108, 116 and 120.
    // If the widest frame exceeds the limit, maxSize is the one width tried, and packing fails.
    for (int width = widest; width < options.maxSize; width += 8) {
        widths.push_back(width);
    }
    widths.push_back(options.maxSize);
    for (int width : widths) {
        int usedW = 0;
        int usedH = 0;
        if (!packInto(items, width, options.maxSize, options.border, usedW, usedH)) {
            continue;
        }
        // The area comes from the space used, not from the width tried, so a wide bin that stays
        // partly empty costs nothing extra.
        const long area = static_cast<long>(usedW) * usedH;
        const int side = std::max(usedW, usedH);
        if (area < bestArea || (area == bestArea && side < bestSide)) {
            bestArea = area;
            bestSide = side;
            bestWidth = width;
        }
    }
    // Zero marks that no width worked, since a width that held a frame is above zero.
    if (bestWidth == 0) {
        throw std::runtime_error("the frames do not fit a " + std::to_string(options.maxSize) +
                                 " x " + std::to_string(options.maxSize) + " texture");
    }
    int usedW = 0;
    int usedH = 0;
    // The items still hold the positions of the last width tried. The same order and width repeat
    // the earlier success, so the result needs no check.
    packInto(items, bestWidth, options.maxSize, options.border, usedW, usedH);

    Sheet sheet;
    sheet.texture = Image(usedW, usedH);
    for (const Item& item : items) {
        const SourceFrame& source = *item.source;
        // The placed box includes the border, so the picture itself starts one border further in
        // on both axes.
        const Rect frame{item.placed.x + options.border, item.placed.y + options.border,
                         item.trimmed.w, item.trimmed.h};
        copyFrame(source.image, item.trimmed, sheet.texture, frame.x, frame.y);
        if (source.untrimmed) {
            extrude(sheet.texture, frame);
        }
        PackedFrame packed;
        packed.name = source.name;
        packed.frame = frame;
        packed.sourceColorRect = item.trimmed;
        packed.sourceWidth = source.image.width;
        packed.sourceHeight = source.image.height;
        // Dividing by 2.0 keeps half pixels. A trimmed part at x 10, 40 wide, in a picture 100
        // wide gives 30 - 50 = -20. The y terms are swapped because y points up here: a part at y
        // 10, 20 high, in a picture 80 high gives 40 - 20 = 20.
        packed.offsetX = (item.trimmed.x + item.trimmed.w / 2.0) - source.image.width / 2.0;
        packed.offsetY = source.image.height / 2.0 - (item.trimmed.y + item.trimmed.h / 2.0);
        sheet.frames.push_back(packed);
    }
    // The items were in order of size, so the frames are put back in order of name.
    std::sort(sheet.frames.begin(), sheet.frames.end(),
              [](const PackedFrame& a, const PackedFrame& b) { return a.name < b.name; });
    return sheet;
}

std::string sheetPlist(const Sheet& sheet, const std::string& textureFileName) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "    <dict>\n"
        "        <key>frames</key>\n"
        "        <dict>\n";
    for (const PackedFrame& f : sheet.frames) {
        out += "            <key>" + escapeXml(f.name) + "</key>\n";
        out += "            <dict>\n";
        out += "                <key>frame</key>\n";
        out += "                <string>" + rectText(f.frame) + "</string>\n";
        out += "                <key>offset</key>\n";
        out += "                <string>{" + number(f.offsetX) + "," + number(f.offsetY) +
               "}</string>\n";
        out += "                <key>rotated</key>\n";
        // Fixed, because the packer places boxes without turning them.
        out += "                <false/>\n";
        out += "                <key>sourceColorRect</key>\n";
        out += "                <string>" + rectText(f.sourceColorRect) + "</string>\n";
        out += "                <key>sourceSize</key>\n";
        out += "                <string>{" + std::to_string(f.sourceWidth) + "," +
               std::to_string(f.sourceHeight) + "}</string>\n";
        out += "            </dict>\n";
    }
    out +=
        "        </dict>\n"
        "        <key>metadata</key>\n"
        "        <dict>\n"
        "            <key>format</key>\n"
        "            <integer>2</integer>\n"
        "            <key>size</key>\n"
        "            <string>{" +
        std::to_string(sheet.texture.width) + "," + std::to_string(sheet.texture.height) +
        "}</string>\n"
        "            <key>textureFileName</key>\n"
        "            <string>" +
        escapeXml(textureFileName) +
        "</string>\n"
        "        </dict>\n"
        "    </dict>\n"
        "</plist>\n";
    return out;
}

}  // namespace sheetpack
