/*
 * Opens request bodies and encrypts answers. decodeBody() works inwards from prefix to cipher to
 * JSON to members and stops at the first fault, which describe() turns into text. Both directions
 * take the key from the caller, and nothing is kept between calls.
 */
#include "server/protocol/Wire.h"

#include <rapidjson/document.h>

#include "game/common/Cipher.h"

namespace vantorelle::server {

namespace {

constexpr std::string_view kDataPrefix = "data=";

}  // namespace

DecodedBody decodeBody(std::string_view key, std::string_view body) {
    DecodedBody decoded;
    if (!body.starts_with(kDataPrefix)) {
        decoded.fault = BodyFault::NoDataPrefix;
        return decoded;
    }
    std::string json = cipher::decrypt(key, body.substr(kDataPrefix.size()));
    // An empty result is taken as a failed decryption; empty text is no JSON object either, so no
    // valid request is lost.
    if (json.empty()) {
        decoded.fault = BodyFault::NotCipherText;
        return decoded;
    }
    rapidjson::Document document;
    // The flag makes badly encoded text a parse error, so such strings never become members.
    document.Parse<rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject()) {
        decoded.fault = BodyFault::NotJsonObject;
        return decoded;
    }
    for (const auto& member : document.GetObject()) {
        if (!member.value.IsString()) {
            decoded.fault = BodyFault::NonStringMember;
            decoded.members.clear();
            return decoded;
        }
        // Built from the length, since a JSON string may hold an escaped zero; a copy by pointer
        // alone would end there and hide it from the test below.
        std::string name(member.name.GetString(), member.name.GetStringLength());
        std::string value(member.value.GetString(), member.value.GetStringLength());
        if (value.find('\0') != std::string::npos) {
            decoded.fault = BodyFault::ZeroInMember;  // no client sends it; text columns refuse it
            decoded.members.clear();
            return decoded;
        }
        // RapidJSON keeps both members of a repeated name, so the repeat shows up only here, as an
        // emplace() that inserts nothing.
        if (!decoded.members.emplace(std::move(name), std::move(value)).second) {
            decoded.fault = BodyFault::DuplicateMember;
            decoded.members.clear();
            return decoded;
        }
    }
    return decoded;
}

const char* describe(BodyFault fault) {
    switch (fault) {
        case BodyFault::None:
            return "no fault";
        case BodyFault::NoDataPrefix:
            return "the body does not start with data=";
        case BodyFault::NotCipherText:
            return "the data is not cipher text under our key";
        case BodyFault::NotJsonObject:
            return "the data is not a JSON object";
        case BodyFault::NonStringMember:
            return "a member is not a string";
        case BodyFault::ZeroInMember:
            return "a member holds a zero character";
        case BodyFault::DuplicateMember:
            return "a member appears twice";
    }
    return "unknown fault";
}

std::string encodeAnswer(std::string_view key, std::string_view json) {
    return cipher::encrypt(key, json);
}

}  // namespace vantorelle::server
