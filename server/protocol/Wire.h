#pragma once

// The wire format of the request channel, apart from HTTP and storage: a request body is
// "data=" followed by the string cipher's base64 text of a JSON object whose members are all
// strings; an answer is the same cipher over a JSON object that carries "status".

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vantorelle::server {

using Members = std::map<std::string, std::string, std::less<>>;

// Why a body was refused, for the log (never echoing the body).
enum class BodyFault {
    None,
    NoDataPrefix,
    NotCipherText,
    NotJsonObject,
    NonStringMember,
    ZeroInMember,
    DuplicateMember
};

struct DecodedBody {
    BodyFault fault = BodyFault::None;
    Members members;  // filled when fault is None
};

// Takes everything after "data=" as it stands (never form-decoded: "+" stays "+"), decrypts it
// and reads the members.
DecodedBody decodeBody(std::string_view key, std::string_view body);

const char* describe(BodyFault fault);

// The encrypted answer text for a JSON object text.
std::string encodeAnswer(std::string_view key, std::string_view json);

}  // namespace vantorelle::server
