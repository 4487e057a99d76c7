#pragma once

#include <optional>
#include <string>
#include <vector>

namespace picturegen {

// One drawing of a silhouette set: its picture name ("<set>-<icon>") and a standalone SVG
// document of it.
struct SourcePicture {
    std::string name;
    std::string set;
    std::string svg;
    // Coloured line art: only its dark strokes are ink.
    bool darkInk = false;
};

// Sets drawn in colour with dark outlines: their fills are no part of the picture.
inline bool drawsInDarkInk(const std::string& set) {
    return set == "streamline-emojis";
}

// The sets the level pictures are drawn from, in the order their pictures are listed; each is
// a folder <cache>/<set> holding the set's icons.json (see fetch-sources).
inline const std::vector<std::string>& sourceSetNames() {
    static const std::vector<std::string> kSets{"game-icons",
                                                "fluent-emoji-high-contrast",
                                                "emojione-monotone",
                                                "mdi",
                                                "fa6-solid",
                                                "icon-park-solid",
                                                "temaki",
                                                "streamline-pixel",
                                                "pixelarticons",
                                                "ph",
                                                "tabler",
                                                "solar",
                                                "mingcute",
                                                "healthicons",
                                                "maki",
                                                "lucide-lab",
                                                "streamline-emojis",
                                                "google-material",
                                                "streamline-ultimate",
                                                "streamline-plump",
                                                "streamline-flex",
                                                "streamline-sharp",
                                                "fluent",
                                                "ri",
                                                "bxs",
                                                "hugeicons",
                                                "streamline-freehand"};
    return kSets;
}

// Reads every set under `cache`; hidden icons and aliases are left out (aliases repeat a
// drawing). Empty with a message when a set is missing or malformed.
std::optional<std::vector<SourcePicture>> readSourceSets(const std::string& cache,
                                                         std::string* error);

}  // namespace picturegen
