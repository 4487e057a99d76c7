#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Assign.h"
#include "FontSet.h"
#include "SourceSet.h"
#include "SvgRaster.h"

// What the picturegen commands share: reading and writing their files, the fonts, and the
// drawings rendered once.
namespace picturegen {

bool readText(const std::string& path, std::string& text);

// Writes next to the target and renames, so an interrupted run leaves the old file intact.
bool writeAtomically(const std::string& path, const std::string& text);

bool parseInt(const std::string& text, int& value);

// The fonts, or nothing with a message on stderr.
std::unique_ptr<FontSet> openFonts();

// The face contact sheets are captioned in, or nullptr without fonts.
FT_Face captionFace(const FontSet* fonts);

// Names separated by white space; '#' starts a comment to the end of its line.
std::set<std::string> readNames(const std::string& path);

// The exclusion files joined; false with a message on stderr when one cannot be read.
bool readExclusions(const std::vector<std::string>& paths, Exclusions& exclusions);

// Renders every drawing once, on `jobs` threads; the result does not depend on it.
std::vector<std::optional<SvgMaster>> renderMasters(const std::vector<SourcePicture>& pictures,
                                                    int jobs);

}  // namespace picturegen
