// engine_demo: runs a small scene headless for a few simulated seconds and prints what happens:
// enter hooks, actions, timers, a tap on a button (queued from another thread, as the host
// app's callbacks are), the back key, and a plain scene replacement.
//
//   engine_demo [--seconds N]    (default 4; other arguments are ignored)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/TouchInput.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"

namespace {

using namespace engine;

// Simulated time rather than a real clock. It stays 0 while the first scene enters, and main then
// sets it before each runFrame, so the lines of one frame share a stamp. Only the main thread uses
// it: the worker thread in main just queues a callable.
double clockSeconds = 0;

void trace(const std::string& what) {
    std::printf("[%6.3f s] %s\n", clockSeconds, what.c_str());
}

std::string point(const Vec2& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", p.x, p.y);
    return text;
}

// A scene that reports its lifecycle.
class DemoScene : public Scene {
public:
    // The new scene belongs to the autorelease pool alone, so a caller must hand it to an owner
    // before the next drain. If init fails the object has not reached the pool yet and is deleted
    // directly.
    static DemoScene* create(const std::string& name) {
        auto* scene = new DemoScene(name);
        if (!scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        // In all four hooks the base class goes first, so the line is printed after the base has
        // done its part.
        Scene::onEnter();
        trace("scene \"" + name_ + "\" entered");
    }
    void onEnterTransitionFinished() override {
        Scene::onEnterTransitionFinished();
        trace("scene \"" + name_ + "\" finished entering");
    }
    void onExitTransitionStarted() override {
        Scene::onExitTransitionStarted();
        trace("scene \"" + name_ + "\" starts exiting");
    }
    void onExit() override {
        Scene::onExit();
        trace("scene \"" + name_ + "\" exited");
    }
    // Printed when the last reference goes, which may be later than the exit line.
    ~DemoScene() override { trace("scene \"" + name_ + "\" released"); }

private:
    explicit DemoScene(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

Scene* buildFirstScene() {
    Scene* scene = DemoScene::create("Menu");
    const Size size = scene->getContentSize();
    scene->addChild(LayerColor::create(Color4B(216, 216, 216, 255)), -1, "background");

    // A marker that moves, turns and fades, then pulses forever.
    Node* marker = Node::create();
    marker->setContentSize(Size(120, 120));
    marker->setAnchorPoint(Vec2(0.5f, 0.5f));
    marker->setPosition(Vec2(size.width / 2, 300));
    scene->addChild(marker, 1, "marker");
    // The steps run one after another: the move takes 1 s (y from 300 to 700), then turn and fade
    // share 0.5 s, so the last callback comes about 1.5 s in. The lambdas copy the marker pointer,
    // because the local variable is gone by the time they run.
    marker->runAction(Sequence::create(
        CallFunc::create([] { trace("marker: moving up 400 points in 1 s"); }),
        MoveBy::create(1, Vec2(0, 400)),
        CallFunc::create([marker] { trace("marker: now at " + point(marker->getPosition())); }),
        Spawn::create(RotateBy::create(0.5f, 90), FadeTo::create(0.5f, 128)),
        CallFunc::create([marker] {
            trace("marker: rotated to " + std::to_string(int(marker->getRotation())) +
                  " degrees, opacity " + std::to_string(marker->getOpacity()));
            // Started as an action of its own, so the finite sequence can end while the pulse goes
            // on. One pulse lasts 0.25 + 0.25 = 0.5 s.
            marker->runAction(RepeatForever::create(
                Sequence::create(ScaleTo::create(0.25f, 1.2f), ScaleTo::create(0.25f, 1.0f),
                                 CallFunc::create([] { trace("marker: pulse"); }))));
        })));

    // A button at the bottom that reacts to taps.
    Node* button = Node::create();
    button->setContentSize(Size(300, 100));
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(Vec2(size.width / 2, 150));
    scene->addChild(button, 2, "play button");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [button](Touch* touch, Event*) {
        // In the button's own space the hit box starts at (0, 0) whatever its position and anchor.
        // With a scene 768.375 points wide, the button's lower left corner is near (234.2, 100),
        // so a tap at (384, 150) becomes about (149.8, 50) and lies inside 300 x 100.
        const Vec2 local = button->convertToNodeSpace(touch->getLocation());
        const Size& s = button->getContentSize();
        const bool inside = Rect(0, 0, s.width, s.height).containsPoint(local);
        trace(std::string("touch began at ") + point(touch->getLocation()) +
              (inside ? ": the button claims it" : ": outside the button"));
        return inside;
    };
    listener->onTouchEnded = [](Touch* touch, Event*) {
        trace("button tapped at " + point(touch->getLocation()) +
              "; replacing the scene at the next frame");
        Scene* next = DemoScene::create("Play");
        next->schedule([](float) { trace("play scene: one-second timer"); }, "clock", 1.0f);
        // The director's pending reference keeps the new scene alive through the pool drain that
        // ends this frame. The tap runs after this frame's scene change, so the swap comes one
        // frame later.
        Director::getInstance().replaceScene(next);
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                        button);

    auto* keys = EventListenerKeyboard::create();
    // Only the release is handled, so the press that main sends first prints nothing.
    keys->onKeyReleased = [](KeyCode key, Event* event) {
        trace("key " + std::to_string(static_cast<int>(key)) + " released on the menu" +
              (key == KeyCode::Back ? " (back)" : ""));
        event->stopPropagation();
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                        scene);

    scene->scheduleOnce([](float) { trace("timer: half a second after entering"); }, 0.5f, "half");
    // Still held only by the pool here: runWithScene must take the scene before the first runFrame
    // drains it.
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 4;
    // Stopping one short of the end ensures that a value follows the option, so a trailing
    // "--seconds" is ignored. When it is given twice, the last one counts.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::atof(argv[i + 1]);
        }
    }
    // Text that is not a number reads as 0 and falls back to 4 here, as do negative values and
    // NaN.
    if (!(seconds > 0)) {
        seconds = 4;
    }

    Director& director = Director::getInstance();
    director.setFrameSize(1080, 1920);
    director.setDesignResolutionSize(768, 1366, ResolutionPolicy::FixedHeight);
    // 1080 * 1366 / 1920 = 768.375 points wide, printed as 768.4. Both sizes must be set before
    // this call.
    const Size visible = director.getVisibleSize();
    std::printf(
        "engine_demo: frame 1080 x 1920 px, design 768 x 1366, visible %.1f x %.1f "
        "points, %g simulated seconds at 60 frames per second\n",
        visible.width, visible.height, seconds);

    // No scene is running yet, so the enter hooks run inside this call and print at 0.000 s.
    director.runWithScene(buildFirstScene());
    TouchInput touches(director.getEventDispatcher());

    const double interval = director.getAnimationInterval();
    // Adding 0.5 rounds to the nearest frame, so a quotient just under 240 still gives 240 frames
    // for 4 s.
    const long frames = static_cast<long>(seconds / interval + 0.5);
    for (long frame = 0; frame < frames; ++frame) {
        // Multiplying instead of adding up keeps rounding errors from growing. The first frame is
        // stamped 0.017 s.
        clockSeconds = (frame + 1) * interval;
        // Stamped 151 / 60 = 2.517 s. A run of 2.5 s has 150 frames, the last with index 149, and
        // so ends without the tap.
        if (frame == 150) {
            // As the host app does from its own thread: queue work for the main thread.
            std::thread([&director, &touches] {
                // The join below waits until this is queued, so the tap always runs in this same
                // frame.
                director.performOnMainThread([&touches] {
                    trace("queued from another thread: tapping the button");
                    touches.down(1, Vec2(384, 150));
                    touches.up(1, Vec2(384, 150));
                });
            }).join();
        }
        // Stamped 0.517 s. This is already the main thread, so the events are dispatched directly,
        // ahead of the frame.
        if (frame == 30) {
            EventKeyboard down(KeyCode::Back, true);
            EventKeyboard up(KeyCode::Back, false);
            director.getEventDispatcher().dispatchEvent(&down);
            director.getEventDispatcher().dispatchEvent(&up);
        }
        director.runFrame(static_cast<float>(interval));
    }
    trace("done after " + std::to_string(director.getTotalFrames()) + " frames");
    // Ends the running scene, so its exit lines still appear, stamped with the time of the last
    // frame.
    Director::destroyInstance();
    return 0;
}
