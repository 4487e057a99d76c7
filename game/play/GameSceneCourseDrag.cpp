// showDragMsg: a course step that waits for a gesture on the real board (drag the cursor, hold
// a block, paint blocks black), demonstrated by a finger until the player starts it. The
// player's touches are followed here and drive the board directly: the overlay keeps them from
// the board's own listener.

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/drawing/Scale9Sprite.h"
#include "engine/drawing/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Layer.h"
#include "game/common/LocalLanguage.h"
#include "game/play/GameScene.h"
#include "game/play/PlayArt.h"
#include "game/puzzle/Rules.h"

namespace vantorelle {
namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// World units on each axis, inclusive: moved() drops a touch that is still within 10 of the last
// accepted one both across and up.
constexpr float kMoveThreshold = 10;
constexpr float kHalfBlock = 60;
constexpr float kHoldDelay = 0.5f;
// Added to a block's centre, this is where the finger floats between presses, to the right and
// below. coursePress() in GameSceneCourseOverlay.cpp moves by the negative of its own copy of this
// offset, so the two values must stay equal or the press misses the block.
const Vec2 kFingerRest{45, -45};
constexpr float kFingerRestScale = 1.1f;

// levelOneStep() passes these as plain numbers (1, 2, 3), so a change here has to be made there
// too.
constexpr int kModeDrag = 1;
constexpr int kModeHold = 2;
constexpr int kModePaint = 3;

Rect centredRect(const Vec2& centre, const Size& size) {
    return Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

bool isWithinThreshold(const Vec2& a, const Vec2& b) {
    return std::abs(a.x - b.x) <= kMoveThreshold && std::abs(a.y - b.y) <= kMoveThreshold;
}

// The finger's demonstration of `mode` over the block positions `points` (the first one is
// where it presses), repeated until the overlay goes; null for a mode it cannot show.
engine::Action* demonstration(engine::Sprite* finger, int mode, const std::vector<Vec2>& points,
                              engine::ActionInterval* press) {
    // Each mode starts with the press, which moves by an offset rather than to a place. It lands
    // on points.front() only if the finger sets out from its rest position beside it.
    std::vector<engine::FiniteTimeAction*> steps{press};
    switch (mode) {
        case kModeDrag:
            steps.push_back(engine::DelayTime::create(1.0f / 12));
            steps.push_back(engine::MoveTo::create(0.5f, points.back()));
            steps.push_back(engine::DelayTime::create(0.125f));
            break;
        case kModeHold:
            steps.push_back(engine::DelayTime::create(0.5f));
            break;
        case kModePaint:
            // Starts at 1 because the press already ends on points[0]. Six blocks give five moves
            // of 1/12 s, about 0.42 s of sweeping, and then the pause.
            for (std::size_t i = 1; i < points.size(); ++i) {
                steps.push_back(engine::MoveTo::create(1.0f / 12, points[i]));
            }
            steps.push_back(engine::DelayTime::create(0.5f));
            break;
        default:
            return nullptr;
    }
    // The loop has to end where it began. Since the press is relative, a lap that started from the
    // last block instead would carry the finger further away each time.
    const Vec2 rest = points.front() + kFingerRest;
    steps.push_back(engine::CallFunc::create([finger, rest] {
        finger->setPosition(rest);
        finger->setScale(kFingerRestScale);
    }));
    return engine::RepeatForever::create(engine::Sequence::create(steps));
}

}  // namespace

// Builds the overlay, then hands the gesture to a Drag object that the listener feeds. In `blocks`
// the order matters: the first is where the finger presses and the gesture starts, and the last is
// the target of a drag. Without blocks, a board or a cursor it returns before opening anything,
// and `callback` is not called.
void GameScene::showDragMsg(const std::string& text, const std::vector<std::int32_t>& blocks,
                            std::int32_t mode, std::function<void()> callback) {
    if (blocks.empty() || !board_ || !cursor_) {
        return;
    }
    engine::Layer* overlay = openCourseOverlay();

    // The highlighted blocks; the selected one in area mode shows the whole cursor square.
    engine::Layer* stencil = engine::Layer::create();
    const Size& screen = getContentSize();
    // The corners start inside out, so the first block on the screen replaces both. A single block
    // at (200, 300) gives low (140, 240) and high (260, 360), a 120 x 120 area.
    Vec2 low(screen.width, screen.height);
    Vec2 high(0, 0);
    std::vector<Vec2> points;
    for (const int block : blocks) {
        const Vec2 position = blockWorldPosition(block);
        points.push_back(position);
        engine::Sprite* sprite = play::frameSprite("game-base-grid.png");
        sprite->setPosition(position);
        Vec2 half(kHalfBlock, kHalfBlock);
        const float spriteWidth = sprite->getContentSize().width;
        // The sprite is scaled by its width alone, so a 120 wide sprite under a 360 wide cursor
        // gets scale 3. The width test keeps the division from running on zero.
        if (block == selected_ && getInputMode() == 1 && spriteWidth > 0) {
            const Size& cursor = cursor_->getContentSize();
            sprite->setScale(cursor.width / spriteWidth);
            half = Vec2(cursor.width / 2, cursor.height / 2);
        }
        stencil->addChild(sprite);
        low = Vec2(std::min(low.x, position.x - half.x), std::min(low.y, position.y - half.y));
        high = Vec2(std::max(high.x, position.x + half.x), std::max(high.y, position.y + half.y));
    }
    const Rect area(low, Size(high.x - low.x, high.y - low.y));
    addCourseShade(overlay, stencil);
    // Null when `text` is empty, as in step 14 of level 1, which is why Drag tests `bar` before it
    // shows or hides it.
    engine::Node* bar = addCourseBar(overlay, text, area, false);

    engine::Sprite* finger = addCourseFinger(overlay, points.front());
    if (engine::Action* demo = demonstration(finger, mode, points, coursePress())) {
        finger->runAction(demo);
    }
    // The tag remembers which block the finger points at. ended() compares it with the last
    // painted block to see whether the painting got anywhere new.
    if (mode == kModePaint) {
        finger->setTag(blocks.front());
    }

    // Everything one step follows, shared by its listener and its hold timer.
    struct Drag : std::enable_shared_from_this<Drag> {
        GameScene* scene = nullptr;
        engine::Layer* overlay = nullptr;
        engine::Sprite* finger = nullptr;
        engine::Node* bar = nullptr;
        Rect area;
        std::vector<int> blocks;
        std::vector<Vec2> points;
        int mode = 0;
        std::function<void()> callback;
        // The id of the one touch being followed, or -1 for none. The hold timer also reads it to
        // learn whether its touch is still down.
        int touchId = -1;
        bool done = false;
        // Paint: the block the current gesture started from.
        int gestureStart = -1;

        // `done` is set before the step is finished, because the callback opens the next step from
        // inside this call and later events of the same touch may still arrive here. `handOn` is
        // the touch the next step should take over, which only the hold uses; null makes that step
        // wait for a new one.
        void complete(engine::Touch* handOn) {
            if (done) {
                return;
            }
            done = true;
            scene->finishCourseStep(overlay, callback, handOn);
        }
        // The finger's visibility doubles as the gesture's state: visible means the demonstration
        // is running and no gesture has been accepted, hidden means one is under way. moved() and
        // ended() branch on it.
        bool fingerShown() const { return finger->isVisible(); }
        void demonstrate(bool shown) {
            finger->setVisible(shown);
            if (bar) {
                bar->setVisible(shown);
            }
            if (shown) {
                finger->resume();
            } else {
                finger->pause();
            }
        }
        void snapCursor() {
            // While painting, selected_ is -1 until the first block is painted, and then there is
            // no position to snap to.
            if (scene->isOnBoard(scene->selected_)) {
                scene->cursor_->setPosition(scene->blockPosition(scene->selected_));
            }
        }
        // The cursor follows the touch as a board drag does; the block now under it.
        int follow(const Vec2& location) {
            const Vec2 point = scene->clampToBoard(scene->board_->convertToNodeSpace(location));
            scene->cursor_->setPosition(point);
            return scene->blockAt(point);
        }
        bool isListed(int block) const {
            return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
        }

        // Paint mode only records the location here and checks the starting block in moved(). That
        // lets a touch handed over by the hold step go on painting without being lifted.
        void began(engine::Touch* touch) {
            const Vec2 location = touch->getLocation();
            scene->lastTouch_ = location;
            if (mode == kModeDrag) {
                if (centredRect(points.front(), scene->cursor_->getContentSize())
                        .containsPoint(location)) {
                    demonstrate(false);
                }
            } else if (mode == kModeHold) {
                if (centredRect(points.front(), Size(2 * kHalfBlock, 2 * kHalfBlock))
                        .containsPoint(location)) {
                    holdFrom(touch);
                }
            }
        }
        // The hold completes on the scene's hold timer, shared with the board's own hold. Only
        // this step (done) or the scene's end (its timers go with it) remove the overlay, so
        // the timer never outlives it unnoticed.
        void holdFrom(engine::Touch* touch) {
            // The timer holds references to both the touch and this object, so both still exist
            // when it fires.
            const engine::RefPtr<engine::Touch> held(touch);
            std::shared_ptr<Drag> self = shared_from_this();
            scene->unschedule(kHoldKey);
            scene->scheduleOnce(
                [self, held](float) {
                    // A lift sets touchId to -1, so a timer that fires afterwards does nothing.
                    if (self->touchId == held->getId()) {
                        self->complete(held.get());
                    }
                },
                kHoldDelay, kHoldKey);
        }

        void moved(engine::Touch* touch) {
            const Vec2 location = touch->getLocation();
            // lastTouch_ stays as it is when a move is dropped, so small moves add up: from x =
            // 100, moves to 105 and 110 are ignored and 111 gets through.
            if (touch->getDelta() == Vec2() || isWithinThreshold(location, scene->lastTouch_)) {
                return;
            }
            // A real move cancels the hold for the rest of this touch; only a new touch down
            // starts the timer again.
            if (mode == kModeHold) {
                scene->lastTouch_ = location;
                scene->unschedule(kHoldKey);
                return;
            }
            if (mode == kModeDrag) {
                // The touch went down outside the cursor, so it never took hold of it.
                if (fingerShown()) {
                    return;
                }
                scene->lastTouch_ = location;
                // Reaching the target is enough, without lifting. selected_ changes only here, so
                // a drag given up earlier snaps the cursor back to the block it started from.
                const int target = blocks.back();
                if (follow(location) == target) {
                    scene->selected_ = target;
                    snapCursor();
                    complete(nullptr);
                }
                return;
            }
            if (mode != kModePaint) {
                return;
            }
            scene->lastTouch_ = location;
            if (fingerShown()) {
                // The painting starts only from the block the finger last pointed at.
                const int from = scene->selected_;
                if (scene->isOnBoard(from) && centredRect(scene->blockWorldPosition(from),
                                                          Size(2 * kHalfBlock, 2 * kHalfBlock))
                                                  .containsPoint(location)) {
                    gestureStart = from;
                    // With no block selected, the starting block counts as newly entered and is
                    // painted as well. gestureStart keeps its number in case nothing gets painted.
                    scene->selected_ = -1;
                    demonstrate(false);
                }
                if (fingerShown()) {
                    return;
                }
            }
            const int block = follow(location);
            // Blocks off the list are passed over unpainted, and staying on one block paints it
            // just once.
            if (scene->isOnBoard(block) && isListed(block) && block != scene->selected_) {
                scene->selected_ = block;
                scene->blockChange({block}, puzzle::kBlack, true);
            }
            // Reads the board instead of counting, so the order of painting is free and blocks
            // painted by an earlier gesture count too.
            const bool allBlack = std::all_of(blocks.begin(), blocks.end(), [this](int b) {
                return scene->getBlockState(b) == puzzle::kBlack;
            });
            if (allBlack) {
                snapCursor();
                complete(nullptr);
            }
        }

        void ended() {
            // A lift before kHoldDelay has run out must not complete the step.
            if (mode == kModeHold) {
                scene->unschedule(kHoldKey);
                return;
            }
            // No gesture was accepted, so the demonstration is still showing and there is nothing
            // to put back.
            if (fingerShown() || (mode != kModeDrag && mode != kModePaint)) {
                return;
            }
            if (mode == kModePaint) {
                if (scene->selected_ == -1) {
                    // Nothing painted: the gesture may start again where it started.
                    scene->selected_ = gestureStart;
                } else if (scene->selected_ != finger->getTag()) {
                    // Lifted halfway: press where the painting stopped, and say so.
                    const int at = scene->selected_;
                    const Vec2 point = scene->blockWorldPosition(at);
                    finger->resume();
                    finger->stopAllActions();
                    finger->setPosition(point + kFingerRest);
                    finger->setScale(kFingerRestScale);
                    // For a single block the hold demonstration serves as a plain press and pause.
                    // The step's own mode stays paint. If 19, 13 and 12 were painted, the finger
                    // now presses on 12 and the next gesture has to start there.
                    finger->runAction(demonstration(finger, kModeHold, {point}, coursePress()));
                    // Lifting again on the same block then finds the tag equal and leaves this
                    // demonstration in place.
                    finger->setTag(at);
                    setCourseBarText(bar, LocalLanguage::getInstance()->localizedString("TC_5_1"),
                                     area, false);
                }
            }
            // Showing the finger also makes the next gesture pass the starting test again.
            demonstrate(true);
            snapCursor();
        }
    };

    // Owned jointly by the listener's callbacks and a pending hold timer. It has to be created as
    // a shared pointer, since holdFrom() calls shared_from_this().
    auto drag = std::make_shared<Drag>();
    drag->scene = this;
    drag->overlay = overlay;
    drag->finger = finger;
    drag->bar = bar;
    drag->area = area;
    drag->blocks.assign(blocks.begin(), blocks.end());
    drag->points = points;
    drag->mode = mode;
    drag->callback = std::move(callback);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [drag](engine::Touch* touch, engine::Event*) {
        // Every touch is claimed (so the game below never sees it); one is followed.
        if (drag->touchId < 0 && !drag->done) {
            drag->touchId = touch->getId();
            drag->began(touch);
        }
        return true;
    };
    listener->onTouchMoved = [drag](engine::Touch* touch, engine::Event*) {
        if (touch->getId() == drag->touchId && !drag->done) {
            drag->moved(touch);
        }
    };
    // Serves both lift and cancel, so a cancelled touch also stops the hold timer or brings the
    // finger back.
    auto end = [drag](engine::Touch* touch, engine::Event*) {
        if (touch->getId() != drag->touchId) {
            return;
        }
        // Cleared even when the step is done, and before ended() runs, so no touch counts as down
        // from here on.
        drag->touchId = -1;
        if (!drag->done) {
            drag->ended();
        }
    };
    listener->onTouchEnded = end;
    listener->onTouchCancelled = end;
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, overlay);
}

}  // namespace vantorelle
