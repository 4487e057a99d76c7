#include <string_view>

#include "engine/storage/FileUtils.h"
#include "game/common/Cipher.h"
#include "game/common/CommonUtils.h"
#include "vantorelle/BuildSettings.h"

namespace vantorelle {

namespace {

constexpr std::string_view kKey = settings::kCipherKey;
constexpr const char* kArchiveName = "data.bin";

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
    return std::string(cipher::cutAtZero(cipher::base64Decode(orEmpty(text))));
}

std::string CommonUtils::getLevelInfo(int level) {
    auto* files = engine::FileUtils::getInstance();
    const std::string copyPath = files->getWritablePath() + kArchiveName;
    // Members are read from a file path, so the archive lives beside the saves. An existing copy
    // is kept as it is.
    if (!files->isFileExist(copyPath)) {
        const std::string resource = files->fullPathForFilename(kArchiveName);
        if (!resource.empty()) {
            files->writeDataToFile(files->getDataFromFile(resource), copyPath);
        }
    }
    const std::string member =
        files->getFileDataFromZip(copyPath, "data/" + std::to_string(level) + ".bin");
    return cipher::decryptBytes(kKey, member);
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
