/*
 * Turns parameters into encrypted request bodies and action URLs, and response bodies back into
 * JSON text with an outcome. requestBody passes the JSON of writeParams to the cipher;
 * readResponse goes the other way, decrypting, parsing and then judging the status. The functions
 * share no state.
 */
#include "game/online/PlayerWire.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cstring>

#include "game/common/CommonUtils.h"

namespace vantorelle::wire {

std::string writeParams(const Params& params) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : params) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string requestBody(const Params& params) {
    return "data=" + CommonUtils::encrypt(writeParams(params).c_str());
}

std::string actionUrl(const std::string& base, std::string_view action) {
    std::string url = base;
    // No separator is inserted, so the base must bring its own: "x/" and "login" give
    // "x/login.do".
    url.append(action);
    url.append(".do");
    return url;
}

Outcome readResponse(const std::string& body, std::string& json, std::string* status) {
    json.clear();
    if (body.empty()) {
        return Outcome::Failure;
    }
    std::string text = CommonUtils::decrypt(body.c_str());
    if (text.empty()) {
        return Outcome::Failure;
    }
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        return Outcome::Failure;
    }
    auto member = document.FindMember("status");
    if (member != document.MemberEnd() && member->value.IsString() && status) {
        status->assign(member->value.GetString(), member->value.GetStringLength());
    }
    // strcmp stops at the first NUL, so the length test is what rejects "ok" followed by a NUL and
    // more text.
    if (member == document.MemberEnd() || !member->value.IsString() ||
        std::strcmp(member->value.GetString(), "ok") != 0 || member->value.GetStringLength() != 2) {
        return Outcome::Ignored;
    }
    json = std::move(text);
    return Outcome::Success;
}

std::optional<long long> parseDecimal(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // A partial match fails too: for "12a" `stop` rests on the "a", short of the end. A number out
    // of range arrives as an error.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace vantorelle::wire
