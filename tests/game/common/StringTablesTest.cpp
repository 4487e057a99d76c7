/*
 * Checks the English and Chinese string tables on disk against lists written here. Each
 * parametrised test reads its language's plist afresh through loadTable, so the tests share no
 * state and need no order. The lists give the keys that must exist, the printf conversions each
 * text must hold and the credit lines. A last test loads both languages and compares their key
 * sets, which also catches keys that none of the lists name.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/Plist.h"

namespace {

// Every key the game looks up by a fixed name or a fixed pattern.
std::set<std::string> keysTheGameLooksUp() {
    std::set<std::string> keys = {
        "AllRight",
        "AppName",
        "Cancel",
        "Check",
        "Confirm",
        "Credits",
        "Feedback",
        "FastPass",
        "FastPassIntro",
        "FinishedClues",
        "Flaunt",
        "FreeTips",
        "GameOverShareWord",
        "GamePass",
        "GameShareWord",
        "Help",
        "HighestRate",
        "Hint",
        "Home",
        "LevelIdx",
        "LevelLocate",
        "LevelLocateFromTo",
        "MarkShapes",
        "Music",
        "NeedRate",
        "NeedRateThanks_1",
        "NeedRateThanks_2",
        "NetOperating",
        "New",
        "Next",
        "NoVideo",
        "NowUsedTime",
        "OFF",
        "ON",
        "Pause",
        "ProgressUnreadable",
        "Rate",
        "Retry",
        "SeekHelp",
        "SeekHelpWord",
        "Setting",
        "Share",
        "ShortUsedTime",
        "SkipTips",
        "Sound",
        "TC_5_1",
        "UnSelect",
    };
    // Gives TC_0 to TC_17, both ends included. TC_5_1 does not fit this pattern, so it stands in
    // the list above.
    for (int i = 0; i <= 17; ++i) {
        keys.insert("TC_" + std::to_string(i));
    }
    // Two texts for each number, Help_0_0 and Help_0_1 up to Help_5_0 and Help_5_1.
    for (int i = 0; i <= 5; ++i) {
        keys.insert("Help_" + std::to_string(i) + "_0");
        keys.insert("Help_" + std::to_string(i) + "_1");
    }
    return keys;
}

// The printf conversions the callers pass, in order; every other text must hold none.
const std::map<std::string, std::string>& conversionsTheCallersPass() {
    // One letter for each argument: "sus" means a string, an unsigned number and a string, in that
    // order. The letters leave out widths and length modifiers, because conversionsOf drops them
    // too.
    static const std::map<std::string, std::string> table = {
        {"LevelIdx", "d"},      {"SeekHelpWord", "sd"},      {"GameOverShareWord", "sus"},
        {"GameShareWord", "s"}, {"LevelLocateFromTo", "dd"},
    };
    return table;
}

// The conversion letters of a printf format ("%%" is a literal percent sign).
std::string conversionsOf(const std::string& format) {
    std::string found;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        std::size_t j = i + 1;
        // Skips flags, width, precision, length modifiers and positional numbers, so "%.2f" gives
        // "f" and "%zu" gives "u". A space counts as a flag, so a bare percent sign in "50% off"
        // reads as the conversion "o"; such a text has to write "%%".
        while (j < format.size() &&
               std::string_view("-+ #0123456789.lhz$").find(format[j]) != std::string_view::npos) {
            ++j;
        }
        // A "%" at the very end of the text leaves j at the size and adds nothing.
        if (j < format.size() && format[j] != '%') {
            found += format[j];
        }
        // Resumes after the character that ended the conversion. For "%%" this steps over the
        // second sign, which would otherwise start a conversion of its own.
        i = j;
    }
    return found;
}

// Reads one language's table, from the current directory when the environment variable is unset. A
// table that does not parse is recorded as a failure and comes back empty, so a test that only
// loops over the entries still fails.
engine::VariantMap loadTable(const std::string& language) {
    const char* source = std::getenv("VANTORELLE_SOURCE_DIR");
    const std::string path =
        std::string(source ? source : ".") + "/assets/strings/" + language + "/string.plist";
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    auto table = engine::Plist::parseDictionary(bytes.str());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only in
    // functions returning void.
    EXPECT_TRUE(table.has_value()) << path;
    return table.value_or(engine::VariantMap{});
}

class StringTables : public testing::TestWithParam<const char*> {};

TEST_P(StringTables, HoldEveryKeyTheGameLooksUp) {
    const auto table = loadTable(GetParam());
    for (const auto& key : keysTheGameLooksUp()) {
        const auto entry = table.find(key);
        // Has to stop the test here, since the next checks dereference the entry.
        ASSERT_NE(entry, table.end()) << key;
        EXPECT_EQ(entry->second.getType(), engine::Variant::Type::String) << key;
        EXPECT_FALSE(entry->second.asString().empty()) << key;
    }
}

TEST_P(StringTables, FormatsTakeExactlyTheConversionsTheirCallersPass) {
    // The loop keeps the returned map alive only because the call itself is the range.
    for (const auto& [key, value] : loadTable(GetParam())) {
        const auto expected = conversionsTheCallersPass().find(key);
        // A key without an entry must have no conversions at all. Order counts: "ds" fails where
        // "sd" is wanted.
        const std::string wanted =
            expected == conversionsTheCallersPass().end() ? "" : expected->second;
        EXPECT_EQ(conversionsOf(value.asString()), wanted) << key << ": " << value.asString();
    }
}

// The picture sets' licences ask for attribution: the help names every set, who made it and its
// licence, in words a player reads (no package names), and where the full credits are.
TEST_P(StringTables, CreditsNameEveryPictureSetItsAuthorsAndLicence) {
    const auto table = loadTable(GetParam());
    const auto entry = table.find("Credits");
    ASSERT_NE(entry, table.end());
    const std::string credits = entry->second.asString();
    struct Credit {
        const char* set;
        const char* author;
        const char* licence;
    };
    const Credit sets[] = {
        {"Game Icons", "Delapouite", "CC BY 3.0"},
        {"Fluent Emoji High Contrast", "Microsoft", "MIT"},
        {"Emoji One Monotone", "Emoji One", "CC BY 4.0"},
        {"Material Design Icons", "Pictogrammers", "Apache 2.0"},
        {"Font Awesome Free", "Fonticons", "CC BY 4.0"},
        {"IconPark", "ByteDance", "Apache 2.0"},
        {"Temaki", "Bryan Housel", "CC0"},
        {"Streamline Pixel", "Streamline", "CC BY 4.0"},
        {"Pixelarticons", "Gerrit Halfmann", "MIT"},
        {"Phosphor", "Phosphor Icons", "MIT"},
        {"Tabler Icons", "Paweł Kuna", "MIT"},
        {"Solar", "480 Design", "CC BY 4.0"},
        {"MingCute", "MingCute Design", "Apache 2.0"},
        {"Health Icons", "Resolve to Save Lives", "MIT"},
        {"Maki", "Mapbox", "CC0"},
        {"Lucide Lab", "Lucide", "ISC"},
        {"Streamline Emojis", "Streamline", "CC BY 4.0"},
        {"Material Symbols", "Google", "Apache 2.0"},
        {"Streamline Ultimate Bold", "Streamline", "CC BY 4.0"},
        {"Streamline Plump Solid", "Streamline", "CC BY 4.0"},
        {"Streamline Flex Solid", "Streamline", "CC BY 4.0"},
        {"Streamline Sharp Solid", "Streamline", "CC BY 4.0"},
        {"Streamline Freehand", "Streamline", "CC BY 4.0"},
        {"Fluent UI System Icons Filled", "Microsoft", "MIT"},
        {"Remix Icon Fill", "Remix Design", "Apache 2.0"},
        {"Boxicons Solid", "Boxicons", "MIT"},
        {"Hugeicons", "Hugeicons", "MIT"},
    };
    // One line a set: its name, its makers and its licence together.
    std::vector<std::string> lines;
    std::istringstream in(credits);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    for (const Credit& credit : sets) {
        // All three parts must stand on the same line, spelled exactly as above, including letter
        // case and the UTF-8 bytes of "Paweł".
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(credit.set) != std::string::npos &&
                   line.find(credit.author) != std::string::npos &&
                   line.find(credit.licence) != std::string::npos;
        });
        EXPECT_TRUE(named) << credit.set << " / " << credit.author << " / " << credit.licence;
    }
    // The 27 sets make 28 lines. A blank line would count as one more, while a single newline at
    // the end adds none.
    EXPECT_EQ(lines.size(), std::size(sets) + 1) << "a heading, then one line a set";
    EXPECT_NE(credits.find("credits.txt"), std::string::npos);
    for (const char* package : {"@", "iconify", "npm", "json"}) {
        EXPECT_EQ(credits.find(package), std::string::npos) << package;
    }
}

// Texts the review found wrong once: a square is written with the multiplication sign, and the
// help names the locator by its popup's title.
TEST_P(StringTables, TextsUseTheGamesOwnNamesAndSigns) {
    const auto table = loadTable(GetParam());
    for (const auto& [key, value] : table) {
        EXPECT_EQ(value.asString().find("3x3"), std::string::npos) << key;
    }
    const std::string locatorTitle = table.at("LevelLocate").asString();
    // An empty title would be found in any text, so this relies on the first test refusing empty
    // texts.
    EXPECT_NE(table.at("Help_4_1").asString().find(locatorTitle), std::string::npos)
        << "the help names the locator \"" << locatorTitle << "\"";
}

// The values are the directory names that loadTable puts in its path. Another language added here
// gets the parametrised tests, but the comparison below names its two languages itself.
INSTANTIATE_TEST_SUITE_P(Languages, StringTables, testing::Values("en", "zh"));

TEST(StringTablesAgree, BothLanguagesHaveTheSameKeys) {
    std::set<std::string> english;
    std::set<std::string> chinese;
    for (const auto& [key, value] : loadTable("en")) {
        english.insert(key);
    }
    for (const auto& [key, value] : loadTable("zh")) {
        chinese.insert(key);
    }
    EXPECT_EQ(english, chinese);
}

}  // namespace
