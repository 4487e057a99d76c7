#pragma once

// The encrypted map page: the whole file is the cipher's raw ciphertext of the TMX text,
// zero-filled to whole blocks, with the key setting read from the build's key file.

#include <optional>
#include <string>

namespace vantorelle::mapgen {

// The key from a key file: exactly the 22 characters of the key setting (one trailing line
// break is allowed). Nothing, with the reason in `error`, otherwise; the key never appears in
// the reason.
std::optional<std::string> readKeyFile(const std::string& path, std::string& error);

// The file bytes for `text`; nothing, with the reason in `error`, for an empty text or one
// holding a zero byte (reading stops at the first zero byte, so it would come back cut).
std::optional<std::string> encryptPage(const std::string& key, const std::string& text,
                                       std::string& error);

// Reads `input`, encrypts it and writes `output` atomically.
bool encryptFile(const std::string& keyFile, const std::string& input, const std::string& output,
                 std::string& error);

}  // namespace vantorelle::mapgen
