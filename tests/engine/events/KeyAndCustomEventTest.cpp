/*
 * Sends key presses and named custom events through the dispatcher and compares the order in which
 * listeners log them. SetUp runs a scene first, because listeners bound to nodes are served only
 * while their node is in the running scene. Handlers append to one shared log, which a test clears
 * before each new step. Listeners leave by removing their node, by replacing the scene, by event
 * name or singly, and calls that make no sense must change nothing.
 */
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "tests/support/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

class KeyAndCustomEventTest : public ::testing::Test {
protected:
    // Declared before the driver and so destroyed after it: handlers that append here can still do
    // so while the driver is torn down.
    std::vector<std::string> log;
    test::HeadlessDriver driver;
    Scene* scene = nullptr;

    void SetUp() override {
        scene = Scene::create();
        driver.run(scene);
    }
    EventDispatcher& dispatcher() { return driver.director().getEventDispatcher(); }

    EventListenerKeyboard* keys(Node* node, const std::string& name, bool stop) {
        auto* listener = EventListenerKeyboard::create();
        // The name is captured by copy, because the reference parameter may refer to a temporary
        // that is gone once keys() returns.
        listener->onKeyPressed = [this, name](KeyCode key, Event*) {
            log.push_back(name + " down " + std::to_string(static_cast<int>(key)));
        };
        // Only the release handler can stop the event, so a press goes on to the listeners below
        // whatever `stop` says.
        listener->onKeyReleased = [this, name, stop](KeyCode key, Event* event) {
            log.push_back(name + " up " + std::to_string(static_cast<int>(key)));
            if (stop) {
                event->stopPropagation();
            }
        };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
};

TEST_F(KeyAndCustomEventTest, TopmostKeyListenerCanKeepTheKeyFromTheSceneBelow) {
    keys(scene, "scene", false);
    driver.pressKey(KeyCode::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"scene down 6", "scene up 6"}));

    // A popup on top that stops every key release.
    log.clear();
    Node* popup = Node::create();
    scene->addChild(popup, 10);
    keys(popup, "popup", true);
    driver.pressKey(KeyCode::Menu);
    // The log has no "scene up 18": the popup is served first and stops the release before it gets
    // to the scene.
    EXPECT_EQ(log, (std::vector<std::string>{"popup down 18", "scene down 18", "popup up 18"}));

    log.clear();
    // Removing the popup takes its listener along, so the scene hears releases again.
    popup->removeFromParent();
    driver.pressKey(KeyCode::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"scene down 6", "scene up 6"}));
}

TEST_F(KeyAndCustomEventTest, CustomEventsGoByNameWithTheirData) {
    int value = 41;
    dispatcher().addCustomEventListener("Ping", [this](EventCustom* event) {
        // Raises the sender's own int through the untyped pointer, so 41 becomes 42 in `value`
        // too. The cast is unchecked: sender and listener must agree on the type.
        log.push_back("ping " + std::to_string(++*static_cast<int*>(event->getUserData())));
    });
    dispatcher().addCustomEventListener("Other", [this](EventCustom*) { log.push_back("other"); });
    auto* bound =
        EventListenerCustom::create("Ping", [this](EventCustom*) { log.push_back("scene ping"); });
    dispatcher().addEventListenerWithSceneGraphPriority(bound, scene);

    dispatcher().dispatchCustomEvent("Ping", &value);
    // The scene's listener is served before the one added by name alone, although it was added
    // later.
    EXPECT_EQ(log, (std::vector<std::string>{"scene ping", "ping 42"}));
    EXPECT_EQ(value, 42);

    log.clear();
    // Removal by name takes both "Ping" listeners, the scene's included, and leaves "Other" alone.
    dispatcher().removeCustomEventListeners("Ping");
    dispatcher().dispatchCustomEvent("Ping", &value);
    driver.sendCustomEvent("Other");
    EXPECT_EQ(log, std::vector<std::string>{"other"});
}

TEST_F(KeyAndCustomEventTest, CustomListenerBoundToASceneHearsOnlyWhileItRuns) {
    // The RefPtr keeps the listener alive after the dispatcher lets go of it, so that it can still
    // be asked whether it is registered.
    RefPtr<EventListenerCustom> bound = EventListenerCustom::create(
        "ApplicationEnterBackground", [this](EventCustom*) { log.push_back("save"); });
    dispatcher().addEventListenerWithSceneGraphPriority(bound.get(), scene);
    driver.sendCustomEvent("ApplicationEnterBackground");
    driver.run(Scene::create());
    // Gives the scene change a frame to take place before the event is sent again.
    driver.advanceFrames(1);
    driver.sendCustomEvent("ApplicationEnterBackground");
    EXPECT_EQ(log, std::vector<std::string>{"save"});
    EXPECT_FALSE(bound->isRegistered());  // the replaced scene was cleaned up
}

TEST_F(KeyAndCustomEventTest, MisuseIsIgnored) {
    auto* listener = EventListenerKeyboard::create();
    dispatcher().addEventListenerWithFixedPriority(listener, 0);  // reserved
    EXPECT_FALSE(listener->isRegistered());
    dispatcher().addEventListenerWithFixedPriority(listener, 2);
    // A listener can be registered only once, so this call is ignored and the count below stays at
    // 1.
    dispatcher().addEventListenerWithFixedPriority(listener, 3);  // twice
    dispatcher().addEventListenerWithSceneGraphPriority(nullptr, scene);
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
    dispatcher().removeEventListener(listener);
    // Removing a listener that is no longer registered does nothing, so callers need not keep
    // track.
    dispatcher().removeEventListener(listener);
    dispatcher().dispatchEvent(nullptr);
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
}

}  // namespace
