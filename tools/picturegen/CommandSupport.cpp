/*
 * Shared helpers of the picturegen commands: whole-file reads, writes that replace a file by
 * renaming, strict integer parsing, name and exclusion lists, and a small thread pool that renders
 * drawings. openFonts and readExclusions print their own failure message, while readText,
 * writeAtomically and parseInt leave that to the caller. No state is kept between calls.
 */
#include "CommandSupport.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace picturegen {

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

bool writeAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the test brings out write errors still hidden in the buffer, such as a
        // full disk. The enclosing block then closes the stream before the rename.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool parseInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        // "12x" stops after 2 of 3 characters and is refused; empty or out-of-range text throws
        // and ends in the catch.
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<FontSet> openFonts() {
    std::string error;
    auto fonts = FontSet::open(&error);
    if (!fonts) {
        std::cerr << "picturegen: " << error << "\n";
    }
    return fonts;
}

// A file that cannot be opened gives an empty set, just like a file without names, so a caller
// that must tell them apart checks first.
std::set<std::string> readNames(const std::string& path) {
    std::set<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) {
            names.insert(word);
        }
    }
    return names;
}

bool readExclusions(const std::vector<std::string>& paths, Exclusions& exclusions) {
    for (const std::string& path : paths) {
        std::string text;
        if (!readText(path, text)) {
            std::cerr << "picturegen: cannot read " << path << "\n";
            return false;
        }
        const Exclusions more = parseExclusions(text);
        exclusions.patterns.insert(exclusions.patterns.end(), more.patterns.begin(),
                                   more.patterns.end());
    }
    return true;
}

std::vector<std::optional<SvgMaster>> renderMasters(const std::vector<SourcePicture>& pictures,
                                                    int jobs) {
    std::vector<std::optional<SvgMaster>> masters(pictures.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < jobs; ++w) {
        threads.emplace_back([&] {
            // Each index is handed out once, so every slot has a single writer and needs no lock.
            // With `jobs` below 1 no thread starts and all entries stay empty.
            for (std::size_t at = next++; at < pictures.size(); at = next++) {
                masters[at] = SvgMaster::render(
                    pictures[at].svg, 320,
                    pictures[at].darkInk ? SvgMaster::Ink::Dark : SvgMaster::Ink::Alpha);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return masters;
}

FT_Face captionFace(const FontSet* fonts) {
    if (fonts != nullptr) {
        // The font's index is taken from the first glyph that belongs to it.
        for (const GlyphRef& g : fonts->glyphs()) {
            if (fonts->fontId(g.font) == "dejavu-bold") {
                return fonts->face(g.font);
            }
        }
    }
    return nullptr;
}

}  // namespace picturegen
