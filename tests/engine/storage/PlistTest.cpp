/*
 * Checks both directions of Plist: parseDictionary turns property list bytes into an optional
 * VariantMap, and writeDictionary turns a map into text. Reading is tested on hand-written
 * documents, writing against one exact document, and the two together by round trips that must
 * return the original map. A malformed document gives nullopt as a whole, not a partial map. The
 * last tests go on to deep nesting, cut files and random bytes, with sampleMap() as the shared
 * input.
 */
#include "engine/storage/Plist.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

using engine::Plist;
using engine::Variant;
using engine::VariantMap;
using engine::VariantVector;

namespace {

std::string document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Every kind of value, with strings that XML cannot carry as they are.
VariantMap sampleMap() {
    VariantMap inner{{"frame", Variant("{{2,2},{120,120}}")}, {"rotated", Variant(false)}};
    // XML parsers turn CRLF into LF, and XML 1.0 cannot hold NUL or most control characters, so
    // such values would change or be refused as plain strings. The writer has to choose another
    // form for them.
    return VariantMap{
        {"int", Variant(-42)},
        {"double", Variant(0.1)},
        {"bool", Variant(true)},
        {"text", Variant("a <b> & \"c\" 'd' ]]> \xe4\xb8\xad\xe6\x96\x87")},
        {"spaces", Variant("  ")},
        {"empty", Variant("")},
        {"lines", Variant("one\ntwo\tthree")},
        {"crlf", Variant("one\r\ntwo")},
        {"nul", Variant(std::string("a\0b", 3))},
        {"control", Variant("\x01\x1f")},
        {"notUtf8", Variant("\xff\xfe\xc0\xaf")},
        {"list", Variant(VariantVector{Variant("x"), Variant(7), Variant(VariantVector{}),
                                       Variant(VariantMap{})})},
        {"frames", Variant(VariantMap{{"grid.png", Variant(inner)}})},
    };
}

}  // namespace

TEST(Plist, ReadsEveryElementKind) {
    const auto map = Plist::parseDictionary(document(R"(<dict>
	<key>s</key><string>a &lt;b&gt; &amp; &#x4e2d;</string>
	<key>cdata</key><string><![CDATA[<raw>]]></string>
	<key>blank</key><string>   </string>
	<key>none</key><string/>
	<key>i</key><integer> +12 </integer>
	<key>neg</key><integer>-7</integer>
	<key>big</key><integer>4294967296</integer>
	<key>r</key><real>2.5e-3</real>
	<key>inf</key><real>-infinity</real>
	<key>nan</key><real>nan</real>
	<key>t</key><true/>
	<key>f</key><false/>
	<key>d</key><data>
		AP/+
		YQ==
	</data>
	<key>when</key><date>2024-01-02T03:04:05Z</date>
	<key>a</key><array><integer>1</integer><array/><dict/></array>
	<key>dup</key><integer>1</integer>
	<key>dup</key><integer>2</integer>
</dict>)"));
    ASSERT_TRUE(map.has_value());
    const VariantMap& m = *map;
    EXPECT_EQ(m.at("s"), Variant("a <b> & \xe4\xb8\xad"));
    EXPECT_EQ(m.at("cdata"), Variant("<raw>"));
    EXPECT_EQ(m.at("blank"), Variant("   "));
    EXPECT_EQ(m.at("none"), Variant(""));
    EXPECT_EQ(m.at("i"), Variant(12));
    EXPECT_EQ(m.at("neg"), Variant(-7));
    // 4294967296 is 2^32, too big for a 32-bit integer, so the value becomes a double instead of
    // wrapping to 0.
    EXPECT_EQ(m.at("big"), Variant(4294967296.0));
    EXPECT_EQ(m.at("r"), Variant(2.5e-3));
    EXPECT_EQ(m.at("inf"), Variant(-std::numeric_limits<double>::infinity()));
    // NaN is not equal to itself, so EXPECT_EQ cannot be used here.
    EXPECT_TRUE(std::isnan(m.at("nan").asDouble()));
    EXPECT_EQ(m.at("t"), Variant(true));
    EXPECT_EQ(m.at("f"), Variant(false));
    // Base64 AP/+ gives 00 ff fe and YQ== gives the letter a, with the line breaks and tabs
    // skipped. The literal is split because a is a hex digit and would join the \xfe escape; the
    // length 4 keeps the leading NUL.
    EXPECT_EQ(m.at("d"), Variant(std::string("\0\xff\xfe"
                                             "a",
                                             4)));
    EXPECT_EQ(m.at("when"), Variant("2024-01-02T03:04:05Z"));
    EXPECT_EQ(m.at("a"),
              Variant(VariantVector{Variant(1), Variant(VariantVector{}), Variant(VariantMap{})}));
    EXPECT_EQ(m.at("dup"), Variant(2));
    // Seventeen key elements give 16 entries, because the second dup replaced the first.
    EXPECT_EQ(m.size(), 16u);
}

TEST(Plist, AcceptsABareDictionaryAndUtf16) {
    EXPECT_EQ(Plist::parseDictionary("<dict><key>k</key><true/></dict>"),
              (VariantMap{{"k", Variant(true)}}));
    const std::string utf8 = document("<dict><key>k</key><string>v</string></dict>");
    std::string utf16 = "\xff\xfe";  // little-endian byte order mark
    for (char c : utf8) {
        // The text is plain ASCII, so each UTF-16 unit is the character followed by a zero byte.
        // The declaration inside still says UTF-8, so the byte order mark must win.
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_EQ(Plist::parseDictionary(utf16), (VariantMap{{"k", Variant("v")}}));
}

TEST(Plist, WrittenMapsReadBackUnchanged) {
    const VariantMap original = sampleMap();
    const std::string text = Plist::writeDictionary(original);
    EXPECT_EQ(Plist::parseDictionary(text), original) << text;
}

TEST(Plist, WritesTheExpectedDocument) {
    // Keys are given out of order and come out sorted. The default-made Variant is left out
    // together with its key, and the lone carriage return is written as data: byte 0d in base64 is
    // DQ==.
    const VariantMap map{{"b", Variant(1.5f)},
                         {"a", Variant(VariantVector{Variant(3), Variant(true)})},
                         {"c", Variant("x&y")},
                         {"d", Variant(std::string("\r"))},
                         {"gone", Variant()}};
    EXPECT_EQ(Plist::writeDictionary(map),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "\t<dict>\n"
              "\t\t<key>a</key>\n"
              "\t\t<array>\n"
              "\t\t\t<integer>3</integer>\n"
              "\t\t\t<true />\n"
              "\t\t</array>\n"
              "\t\t<key>b</key>\n"
              "\t\t<real>1.5</real>\n"
              "\t\t<key>c</key>\n"
              "\t\t<string>x&amp;y</string>\n"
              "\t\t<key>d</key>\n"
              "\t\t<data>DQ==</data>\n"
              "\t</dict>\n"
              "</plist>\n");
}

TEST(Plist, OutputDependsOnContentOnly) {
    VariantMap forward;
    VariantMap backward;
    for (int i = 0; i < 200; ++i) {
        // Both maps get the same 200 entries in opposite order: the first step adds LevelInfo_0 to
        // one and LevelInfo_199 to the other.
        forward["LevelInfo_" + std::to_string(i)] = Variant(i);
        backward["LevelInfo_" + std::to_string(199 - i)] = Variant(199 - i);
    }
    EXPECT_EQ(Plist::writeDictionary(forward), Plist::writeDictionary(backward));
}

TEST(Plist, RealsReadBackExactly) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // 1.0 / 3.0 has no finite decimal form and 5e-324 is the smallest positive double, so too few
    // digits or rounding to zero would show. NaN is left out because it does not compare equal.
    const double values[] = {0.1, 1.0 / 3.0, -1e300, 5e-324, 123456789.0, kInfinity, -kInfinity};
    for (double value : values) {
        const auto map = Plist::parseDictionary(Plist::writeDictionary({{"v", Variant(value)}}));
        ASSERT_TRUE(map.has_value());
        EXPECT_EQ(map->at("v"), Variant(value)) << value;
    }
    // A float comes back as the double with the float's shortest text.
    const auto map = Plist::parseDictionary(Plist::writeDictionary({{"v", Variant(0.1f)}}));
    EXPECT_EQ(map->at("v"), Variant(0.1));
}

TEST(Plist, RejectsMalformedDocuments) {
    // A single bad element rejects the whole document. The data case fails because AP/ has three
    // characters where base64 needs groups of four.
    const std::string cases[] = {
        "",
        "not xml",
        "<plist><dict><key>k</key><string>v</string></dict>",  // unclosed
        document("<array><string>v</string></array>"),         // not a dictionary
        document(""),
        document("<dict/><dict/>"),
        document("<dict><key>k</key></dict>"),        // key without value
        document("<dict><string>v</string></dict>"),  // value without key
        document("<dict><key>a</key><key>b</key></dict>"),
        document("<dict><key>k</key><custom/></dict>"),
        document("<dict><key>k</key><integer>12x</integer></dict>"),
        document("<dict><key>k</key><integer></integer></dict>"),
        document("<dict><key>k</key><integer>1.5</integer></dict>"),
        document("<dict><key>k</key><real>abc</real></dict>"),
        document("<dict><key>k</key><data>AP/</data></dict>"),
        document("<dict>text<key>k</key><true/></dict>"),
        document("<dict><key>k</key><string>a<b/></string></dict>"),
        document("<dict><key><i/></key><true/></dict>"),
        "<html><dict/></html>",
    };
    for (const auto& text : cases) {
        EXPECT_EQ(Plist::parseDictionary(text), std::nullopt) << text;
    }
}

TEST(Plist, LimitsNesting) {
    // Builds a dictionary whose one value is depth arrays inside each other. 200 levels are
    // accepted and 300 refused, so the limit lies between; at 100000 a recursive reader without a
    // limit could overflow the stack.
    auto nested = [](int depth) {
        std::string body = "<dict><key>k</key>";
        for (int i = 0; i < depth; ++i) {
            body += "<array>";
        }
        for (int i = 0; i < depth; ++i) {
            body += "</array>";
        }
        return document(body + "</dict>");
    };
    EXPECT_TRUE(Plist::parseDictionary(nested(200)).has_value());
    EXPECT_EQ(Plist::parseDictionary(nested(300)), std::nullopt);
    EXPECT_EQ(Plist::parseDictionary(nested(100000)), std::nullopt);
}

// Damaged files must give a result or nothing, never a crash or a hang.
TEST(Plist, SurvivesTruncatedAndRandomBytes) {
    const std::string valid = Plist::writeDictionary(sampleMap());
    for (size_t length = 0; length < valid.size(); ++length) {
        const auto map = Plist::parseDictionary(std::string_view(valid).substr(0, length));
        // Only the closing tags after the root dictionary may be cut off.
        if (map) {
            EXPECT_EQ(*map, sampleMap()) << length;
        }
    }
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = valid;
        // Changes 1 to 8 bytes: round 0 gives 1, round 7 gives 8 and round 8 gives 1 again. The
        // result is not checked, because a changed byte inside a string can leave a valid
        // document.
        const int flips = 1 + round % 8;
        for (int i = 0; i < flips; ++i) {
            mutated[random() % mutated.size()] = static_cast<char>(byte(random));
        }
        (void)Plist::parseDictionary(mutated);
    }
    for (int round = 0; round < 200; ++round) {
        // Up to 511 random bytes, tried bare and again behind an opened dictionary so that the
        // reader gets past the root.
        std::string noise(random() % 512, '\0');
        for (char& c : noise) {
            c = static_cast<char>(byte(random));
        }
        (void)Plist::parseDictionary(noise);
        (void)Plist::parseDictionary("<plist><dict>" + noise);
    }
}
