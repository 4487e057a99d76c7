// The body format apart from HTTP: what decodes, and why the rest is refused.

#include <gtest/gtest.h>

#include <random>

#include "game/common/Cipher.h"
#include "server/protocol/Wire.h"

namespace vantorelle::server {
namespace {

constexpr const char* kKey = "Ab3dEf6hIj9kLm2nOp5qRs";

// The cipher text follows the prefix as it is, with no percent-encoding.
std::string body(const std::string& json) {
    return "data=" + cipher::encrypt(kKey, json);
}

// The name is only for the failure message, since the bodies are unreadable.
struct BodyCase {
    const char* name;
    std::string body;
    BodyFault fault;
};

// The cases follow the stages of decoding: prefix, cipher text, JSON, members. "short" is good
// base64 but its 5 bytes are no whole number of blocks, so it fails as cipher text. Text under
// another key has whole blocks, so that mistake shows only when the result is not a JSON object.
// The escaped zero is valid JSON and must be caught after parsing, in the member's value.
TEST(WireTest, DecodesOnlyAnObjectOfStringsUnderTheKey) {
    const BodyCase cases[] = {
        {"empty object", body("{}"), BodyFault::None},
        {"strings", body(R"({"me":"abc","pass":"0,1|"})"), BodyFault::None},
        {"no prefix", cipher::encrypt(kKey, "{}"), BodyFault::NoDataPrefix},
        {"other field name", "date=" + cipher::encrypt(kKey, "{}"), BodyFault::NoDataPrefix},
        {"nothing after prefix", "data=", BodyFault::NotCipherText},
        {"not base64", "data=@@@@", BodyFault::NotCipherText},
        {"not whole blocks", "data=" + cipher::base64Encode("short"), BodyFault::NotCipherText},
        {"other key", "data=" + cipher::encrypt("Zz9yXx8wWv7uUt6sSr5qQp", "{}"),
         BodyFault::NotJsonObject},
        {"not JSON", body("me=abc"), BodyFault::NotJsonObject},
        {"array", body("[]"), BodyFault::NotJsonObject},
        {"string", body("\"x\""), BodyFault::NotJsonObject},
        {"two values", body("{} {}"), BodyFault::NotJsonObject},
        {"invalid UTF-8", body("{\"me\":\"\xff\xfe\"}"), BodyFault::NotJsonObject},
        {"number", body(R"({"coin":5})"), BodyFault::NonStringMember},
        {"object", body(R"({"me":{}})"), BodyFault::NonStringMember},
        {"bool", body(R"({"me":"a","fb":true})"), BodyFault::NonStringMember},
        {"escaped zero", body(R"({"me":"a\u0000b"})"), BodyFault::ZeroInMember},
        {"twice", body(R"({"me":"a","me":"b"})"), BodyFault::DuplicateMember},
    };
    for (const BodyCase& c : cases) {
        EXPECT_EQ(decodeBody(kKey, c.body).fault, c.fault) << c.name;
    }
}

// Values pass through untouched: padding signs, bars and commas stay, and an empty value is kept
// as a member rather than left out.
TEST(WireTest, ReadsTheMembersAsSent) {
    DecodedBody decoded =
        decodeBody(kKey, body(R"({"me":"abc","name":"w6lsw6g=","pass":"3,9|4,10|","x":""})"));
    ASSERT_EQ(decoded.fault, BodyFault::None);
    EXPECT_EQ(decoded.members,
              (Members{{"me", "abc"}, {"name", "w6lsw6g="}, {"pass", "3,9|4,10|"}, {"x", ""}}));
}

// Unlike a request, an answer has no "data=" in front: the whole string goes straight into
// decrypt.
TEST(WireTest, AnswersDecryptToTheObject) {
    std::string answer = encodeAnswer(kKey, R"({"status":"ok","time":"1"})");
    EXPECT_EQ(cipher::decrypt(kKey, answer), R"({"status":"ok","time":"1"})");
}

// Random damage to a good body: every outcome is a clean decode or a named fault.
TEST(WireTest, DamagedBodiesDecodeOrFaultNeverMore) {
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(20261223);
    const std::string good = body(R"({"me":"0123456789abcdef0123456789abcdef","pass":"0,9|"})");
    // The length is given because the last character is a zero byte, at which a plain C string
    // would end.
    const std::string alphabet("ABCxyz019+/=%& \n\0", 17);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = good;
        // One to four edits, each replacing a character, erasing up to eight or inserting one. An
        // erase near the end just takes what is left.
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = random() % damaged.size();
            switch (random() % 3) {
                case 0:
                    damaged[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    damaged.erase(at, 1 + random() % 8);
                    break;
                default:
                    damaged.insert(at, 1, alphabet[random() % alphabet.size()]);
            }
            // The next edit takes a remainder by the size, which must not be zero.
            if (damaged.empty()) {
                damaged = "data=";
            }
        }
        // No particular fault is expected, as some damage may still decode. The rule checked is
        // that a refused body hands out no members, so a caller cannot pick up half of one.
        DecodedBody decoded = decodeBody(kKey, damaged);
        if (decoded.fault != BodyFault::None) {
            EXPECT_TRUE(decoded.members.empty());
        }
    }
}

}  // namespace
}  // namespace vantorelle::server
