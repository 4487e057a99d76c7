#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"

namespace progress_test {

inline constexpr const char* kDevice = "device-A";

// A fresh writable directory per test on the device kDevice; every store singleton is dropped
// when the test ends.
class StoreTest : public ::testing::Test {
protected:
    StoreTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "progress-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        dir_ = pattern + "/";
    }
    ~StoreTest() override {
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }

    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(dir_);
        useDevice(kDevice);
    }
    void TearDown() override {
        dropStores();
        engine::FileUtils::destroyInstance();
        vantorelle::InfoUtils::setDeviceIdSource({});
        vantorelle::LevelInfo::setSyncInfoHook({});
    }

    static void useDevice(const std::string& id) {
        vantorelle::InfoUtils::setDeviceIdSource([id] { return id; });
    }

    // A new run of the program: everything is read from disk again.
    static void dropStores() {
        vantorelle::LevelInfo::destroyInstance();
        vantorelle::InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
    }

    // A fresh install: no stores in memory, nothing on disk.
    void wipe() {
        dropStores();
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            std::filesystem::remove_all(entry.path());
        }
    }

    std::string infoFile(const std::string& name) const {
        return dir_ + "ZuvozeInfo" + name + ".plist";
    }
    // The sealed second copy of an info's file.
    std::string copyFile(const std::string& name) const {
        return dir_ + "ZuvozeInfo" + name + ".copy.plist";
    }

    static std::string readRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Puts a directory where the file of an info goes, so writing that file fails.
    void blockFile(const std::string& name) {
        std::filesystem::remove(infoFile(name));
        std::filesystem::create_directory(infoFile(name));
    }
    void unblockFile(const std::string& name) { std::filesystem::remove(infoFile(name)); }

    std::string dir_;
};

}  // namespace progress_test
