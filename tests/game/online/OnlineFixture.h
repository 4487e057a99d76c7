#pragma once

// The fixture of the online service's tests: a fresh writable directory and device per test,
// the real director on a manual clock with a running scene, and helpers to run frames until
// the responses have arrived. The HTTP client is destroyed before the director.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/host/HostRegistry.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/bridge/HostMethods.h"
#include "game/common/LocalLanguage.h"
#include "game/online/Player.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "tests/support/HeadlessDriver.h"

namespace online_test {

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantorelle::Player::resetRunState();
        useDevice("device-A");
        scene_ = engine::Scene::create();
        driver_.run(scene_);
    }

    void TearDown() override {
        engine::HttpClient::destroyInstance();
        vantorelle::Player::resetRunState();
        vantorelle::LevelInfo::setSyncInfoHook({});
        dropStores();
        engine::FileUtils::destroyInstance();
        engine::HostRegistry::destroyInstance();
        vantorelle::LocalLanguage::destroyInstance();
        for (const auto& [name, dir] : devices_) {
            std::error_code error;
            std::filesystem::remove_all(dir, error);
        }
    }

    // Runs as the device `name` from now on: its own writable directory and device id, a new
    // run of the program (stores read again, nothing of the run remembered). Requests under
    // way are dropped first.
    void useDevice(const std::string& name) {
        engine::HttpClient::destroyInstance();
        vantorelle::Player::resetRunState();
        dropStores();
        auto [entry, added] = devices_.try_emplace(name);
        if (added) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "online-XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                throw std::runtime_error("mkdtemp failed");
            }
            entry->second = pattern + "/";
        }
        engine::FileUtils::getInstance()->setWritablePath(entry->second);
        engine::HostRegistry::getInstance()->registerString(
            vantorelle::host::kGetMobileId.className, vantorelle::host::kGetMobileId.name,
            [name] { return "id-of-" + name; });
        vantorelle::InfoUtils::setDeviceIdSource([name] { return "id-of-" + name; });
    }

    // A new run on the same device.
    void restart() {
        engine::HttpClient::destroyInstance();
        vantorelle::Player::resetRunState();
        dropStores();
    }

    static void dropStores() {
        vantorelle::LevelInfo::destroyInstance();
        vantorelle::InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
    }

    // The pause between frames: 1 ms, or VANTORELLE_TEST_FRAME_PAUSE_MS. A long one lets every
    // response arrive between two frames, as a loaded machine does now and then.
    static std::chrono::milliseconds framePause() {
        const char* given = std::getenv("VANTORELLE_TEST_FRAME_PAUSE_MS");
        const long value = given ? std::strtol(given, nullptr, 10) : 1;
        return std::chrono::milliseconds(value > 0 ? value : 1);
    }

    // Runs frames until `done` holds; the limit only keeps a broken client from hanging CI.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const auto pause = framePause();
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            driver_.advanceFrames(1);
            std::this_thread::sleep_for(pause);
        }
        return true;
    }

    // Whether no request is under way and no response waits for the main thread. The count
    // is read first: a response is queued for the main thread before it stops counting, so a
    // response still to be handled is seen in one or the other.
    bool quiet() {
        return engine::HttpClient::getInstance()->getPendingCount() == 0 &&
               !driver_.director().hasQueuedMainThreadWork();
    }

    // Runs frames until no request is under way and the last responses (and whatever they
    // sent in turn) have been handled.
    bool settle() {
        int quietFrames = 0;
        return pumpUntil([&] {
            if (!quiet()) {
                quietFrames = 0;
                return false;
            }
            return ++quietFrames > 3;
        });
    }

    // Counts the custom events of that name from now on.
    int* countEvents(const std::string& name) {
        int* count = &eventCounts_[name];
        driver_.director().getEventDispatcher().addCustomEventListener(
            name, [count](engine::EventCustom*) { ++*count; });
        return count;
    }

    engine::test::HeadlessDriver driver_;
    engine::Scene* scene_ = nullptr;
    std::map<std::string, std::string> devices_;
    std::map<std::string, int> eventCounts_;
};

}  // namespace online_test
