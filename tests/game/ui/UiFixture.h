#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/SoundPlayer.h"
#include "engine/drawing/SpriteFrameCache.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/nodes/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/ControlButton.h"
#include "game/common/AudioEngine.h"
#include "tests/support/HeadlessDriver.h"
#include "tests/support/TestPaths.h"

namespace engine {

// Readable failures for the geometry the tests compare.
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << " x " << s.height;
}

}  // namespace engine

namespace vantorelle::test {

// A running scene on the real hd sheets, driven headless. Sounds go to no output, where every
// effect still gets the next id: that is how the tests count click sounds.
class UiFixture : public testing::Test {
protected:
    static void SetUpTestSuite() { engine::SoundPlayer::setOutput(engine::AudioOutput::None); }
    static void TearDownTestSuite() { engine::SoundPlayer::destroyInstance(); }

    void SetUp() override { start(engine::test::DriverOptions()); }
    void TearDown() override {
        driver_.reset();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::FileUtils::destroyInstance();
    }

    // Starts (again) on a frame of this size.
    void start(const engine::test::DriverOptions& options) {
        driver_.reset();
        driver_ = std::make_unique<engine::test::HeadlessDriver>(options);
        const std::string res = resourceDir();
        engine::FileUtils::getInstance()->setSearchPaths({res + "/hd", res + "/sound"});
        auto& frames = engine::SpriteFrameCache::getInstance();
        if (!frames.hasSpriteFrame("window-line.png")) {
            ASSERT_GT(frames.addSpriteFramesWithFile("texture.plist"), 0)
                << "the asset build's sheets are missing from " << res;
        }
        scene_ = engine::Scene::create();
        driver_->run(scene_);
    }

    engine::test::HeadlessDriver& driver() { return *driver_; }
    engine::Scene* scene() const { return scene_; }

    // Counts the effects started since the last call (the probe itself excluded).
    int soundsSinceLastProbe() {
        const std::uint32_t id = AudioEngine::playEffect("click", 1.0f, true);
        const int played = lastProbe_ == 0 ? 0 : static_cast<int>(id - lastProbe_) - 1;
        lastProbe_ = id;
        return played;
    }

    // A button on the scene below everything else, counting its taps and touch-downs.
    struct Target {
        engine::ControlButton* button = nullptr;
        int touchDowns = 0;
        int taps = 0;
    };
    std::unique_ptr<Target> addTarget(const engine::Vec2& position, const engine::Size& size) {
        auto target = std::make_unique<Target>();
        target->button = engine::ControlButton::create();
        target->button->setPreferredSize(size);
        target->button->setPosition(position);
        Target* counts = target.get();
        target->button->addTarget(
            nullptr, [counts](engine::Ref*, engine::Control::EventType) { ++counts->touchDowns; },
            engine::Control::EventType::TouchDown);
        target->button->addTarget(
            nullptr, [counts](engine::Ref*, engine::Control::EventType) { ++counts->taps; },
            engine::Control::EventType::TouchUpInside);
        scene_->addChild(target->button);
        return target;
    }

    // Records the keys that reach the scene itself (behind every popup).
    std::vector<engine::KeyCode>& listenForSceneKeys() {
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
            sceneKeys_.push_back(key);
        };
        driver_->director().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                        scene_);
        return sceneKeys_;
    }

private:
    std::unique_ptr<engine::test::HeadlessDriver> driver_;
    engine::Scene* scene_ = nullptr;
    std::uint32_t lastProbe_ = 0;
    std::vector<engine::KeyCode> sceneKeys_;
};

}  // namespace vantorelle::test
