#pragma once

// The wire format of the game server's request channel, as pure functions:
//   request body: "data=" + the string cipher over a compact JSON object of string members
//   response body: the same cipher over a JSON object whose "status" "ok" marks success
// The base64 text follows "data=" verbatim: the server reads it without form decoding.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vantorelle::wire {

using Params = std::unordered_map<std::string, std::string>;

// One JSON object, a string member per parameter, no white space ({} for none).
std::string writeParams(const Params& params);
// "data=" followed by the encrypted JSON text of the parameters.
std::string requestBody(const Params& params);
// The content type of a request body: "data=" and base64 text, never form-encoded, so it is
// not sent as a form (form decoders would turn "+" into a space and cap the size).
inline constexpr const char* kContentTypeHeader = "Content-Type: text/plain; charset=us-ascii";
// The URL of an action below a base URL.
std::string actionUrl(const std::string& base, std::string_view action);

enum class Outcome {
    Failure,  // transfer failed, or the body is empty, does not decrypt or is not an object
    Ignored,  // an object without "status" "ok": the caller hears nothing
    Success,  // `json` holds the decrypted text
};

// Reads a response body of a completed transfer. `status`, when given, receives the "status"
// of an object that decrypted (also of an Ignored one).
Outcome readResponse(const std::string& body, std::string& json, std::string* status = nullptr);

// Decimal whole numbers as the server writes them: an optional "-", digits, nothing else.
std::optional<long long> parseDecimal(std::string_view text);

}  // namespace vantorelle::wire
