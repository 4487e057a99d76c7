/*
 * Turns a plain map page into its encrypted file. encryptFile runs the chain of key, text, cipher
 * and write, and stops at the first step that fails, so the output path is not touched until the
 * encrypted bytes are complete.
 */
#include "tools/mapgen/Encrypt.h"

#include "game/common/Cipher.h"
#include "tools/mapgen/Files.h"

namespace vantorelle::mapgen {

std::optional<std::string> readKeyFile(const std::string& path, std::string& error) {
    auto key = readFile(path, error);
    if (!key) {
        return std::nullopt;
    }
    // Removes one "\n" or "\r\n" and no more. A second line break stays in the key and counts
    // towards its length, so 22 characters followed by two "\n" are refused as 23.
    if (key->ends_with('\n')) {
        key->pop_back();
        if (key->ends_with('\r')) {
            key->pop_back();
        }
    }
    if (key->size() != cipher::kKeyLength) {
        error = "key file " + path + ": expected a " + std::to_string(cipher::kKeyLength) +
                "-character key, found " + std::to_string(key->size()) + " characters";
        return std::nullopt;
    }
    return key;
}

std::optional<std::string> encryptPage(const std::string& key, const std::string& text,
                                       std::string& error) {
    if (text.empty()) {
        error = "the map page is empty";
        return std::nullopt;
    }
    if (text.find('\0') != std::string::npos) {
        error = "the map page holds a zero byte; it would be read back cut there";
        return std::nullopt;
    }
    return cipher::encryptBytes(key, text);
}

bool encryptFile(const std::string& keyFile, const std::string& input, const std::string& output,
                 std::string& error) {
    const auto key = readKeyFile(keyFile, error);
    if (!key) {
        return false;
    }
    const auto text = readFile(input, error);
    if (!text) {
        return false;
    }
    const auto bytes = encryptPage(*key, *text, error);
    if (!bytes) {
        // encryptPage sees only text, so the path is added here; the file readers already name
        // theirs.
        error = input + ": " + error;
        return false;
    }
    return writeFileAtomically(output, *bytes, error);
}

}  // namespace vantorelle::mapgen
