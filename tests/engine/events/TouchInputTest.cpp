#include "engine/events/TouchInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "tests/support/HeadlessDriver.h"

namespace {

using namespace engine;

// Reports that do not fit a touch's state must neither reach listeners nor leave a claim
// behind.
TEST(TouchInput, ReportsOutOfStepWithTheFingerAreRepaired) {
    test::HeadlessDriver driver;
    std::vector<std::string> log;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&log](Touch* t, Event*) {
        log.push_back("began " + std::to_string(int(t->getLocation().x)));
        return true;
    };
    listener->onTouchMoved = [&log](Touch*, Event*) { log.push_back("moved"); };
    listener->onTouchEnded = [&log](Touch* t, Event*) {
        log.push_back("ended " + std::to_string(int(t->getDelta().x)));
    };
    listener->onTouchCancelled = [&log](Touch*, Event*) { log.push_back("cancelled"); };
    driver.director().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);

    TouchInput input(driver.director().getEventDispatcher());
    input.move(3, Vec2(1, 1));  // never went down
    input.up(3, Vec2(1, 1));
    input.down(3, Vec2(10, 0));
    input.down(3, Vec2(20, 0));  // a lost end: the stale touch is cancelled first
    input.up(3, Vec2(25, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"began 10", "cancelled", "began 20", "ended 5"}));
    EXPECT_FALSE(input.isDown(3));
    EXPECT_FALSE(listener->claims(3));
}

}  // namespace
