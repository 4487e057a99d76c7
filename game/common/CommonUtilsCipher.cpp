/*
 * Binds the cipher functions to the build's key and guards them against null pointers. Texts pass
 * through orEmpty, while raw buffers are checked for null and length before their size is
 * converted. The two readers fetch encrypted bytes, from the level archive or through FileUtils,
 * and decrypt them in memory.
 */
#include <string_view>

#include "engine/storage/FileUtils.h"
#include "game/common/Cipher.h"
#include "game/common/CommonUtils.h"
#include "game/common/LevelArchive.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle {

namespace {

constexpr std::string_view kKey = settings::kCipherKey;

// A string_view must not be built from a null pointer. The view does not own the text, so the
// caller's string has to stay alive.
std::string_view orEmpty(const char* text) {
    return text ? std::string_view(text) : "";
}

}  // namespace

std::string CommonUtils::encrypt(const char* text) {
    return cipher::encrypt(kKey, orEmpty(text));
}

std::string CommonUtils::decrypt(const char* text) {
    return cipher::decrypt(kKey, orEmpty(text));
}

void CommonUtils::encrypt(unsigned char* data, int length) {
    // A negative int would turn into a huge size_t in the cast, so it is stopped here.
    if (data && length > 0) {
        cipher::encryptBlocks(kKey, data, static_cast<std::size_t>(length));
    }
}

void CommonUtils::decrypt(unsigned char* data, int length) {
    if (data && length > 0) {
        cipher::decryptBlocks(kKey, data, static_cast<std::size_t>(length));
    }
}

std::string CommonUtils::base64Encrypt(const char* text) {
    return cipher::base64Encode(orEmpty(text));
}

std::string CommonUtils::base64Decrypt(const char* text) {
    // The decoded temporary lives until the end of this statement, long enough for the copy.
    return std::string(cipher::cutAtZero(cipher::base64Decode(orEmpty(text))));
}

std::string CommonUtils::getLevelInfo(int level) {
    // Level 7 is the member "data/7.bin".
    return cipher::decryptBytes(kKey,
                                level_archive::member("data/" + std::to_string(level) + ".bin"));
}

std::string CommonUtils::getBinFileContents(const char* path) {
    const std::string_view name = orEmpty(path);
    if (name.empty()) {
        return {};
    }
    return cipher::decryptBytes(
        kKey, engine::FileUtils::getInstance()->getDataFromFile(std::string(name)));
}

}  // namespace vantorelle
