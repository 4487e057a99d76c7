/*
 * Checks object lifetime under reference counting, from creation through the autorelease pool to
 * destruction. An object made with new starts with one reference; autorelease hands that reference
 * to the pool, and a drain gives it up. The tests watch a static destruction counter, so the
 * fixture has to bring the shared pool and the counter back to a known state around each test.
 */
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Create.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <gtest/gtest.h>

namespace {

using engine::AutoreleasePool;
using engine::Ref;
using engine::RefPtr;

// Counts destructions so tests can see exactly when an object goes.
struct Tracked : Ref {
    static inline int destroyed = 0;
    ~Tracked() override { ++destroyed; }
    bool init() { return true; }
    // The bool lets a test choose whether creation succeeds, since the arguments of
    // createAutoreleased end up here.
    bool init(bool succeed) { return succeed; }
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drain before zeroing the counter, or objects left in the pool would add their
        // destruction to this test's count.
        AutoreleasePool::getInstance().drain();
        Tracked::destroyed = 0;
    }
    void TearDown() override { AutoreleasePool::getInstance().drain(); }
};

TEST_F(RefTest, AutoreleasedObjectLivesUntilTheDrain) {
    auto* object = new Tracked();
    object->autorelease();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(object));
    EXPECT_EQ(Tracked::destroyed, 0);
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Tracked::destroyed, 1);
}

TEST_F(RefTest, RetainedObjectSurvivesTheDrain) {
    RefPtr<Tracked> held;
    {
        auto* object = new Tracked();
        object->autorelease();
        // The assignment adds a second reference, so the drain takes the count from 2 to 1 instead
        // of destroying the object.
        held = object;
    }
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Tracked::destroyed, 0);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held = nullptr;
    EXPECT_EQ(Tracked::destroyed, 1);
}

TEST_F(RefTest, RefPtrCopiesAndMovesKeepTheCountRight) {
    auto* object = new Tracked();
    RefPtr<Tracked> a(object);
    object->release();  // a holds the only reference now
    RefPtr<Tracked> b = a;
    EXPECT_EQ(object->getReferenceCount(), 2u);
    RefPtr<Tracked> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    a = a;  // self-assignment keeps the object
    EXPECT_EQ(object->getReferenceCount(), 2u);
    // By now b is empty after the move, so a and c hold the two references and the second reset
    // destroys the object.
    a.reset();
    c.reset();
    EXPECT_EQ(Tracked::destroyed, 1);
}

TEST_F(RefTest, CreateReturnsAutoreleasedObjectOrNull) {
    Tracked* made = engine::createAutoreleased<Tracked>();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(made));

    Tracked* failed = engine::createAutoreleased<Tracked>(false);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(Tracked::destroyed, 1);  // the failed one, at once
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Tracked::destroyed, 2);
}

TEST_F(RefTest, ObjectsReleasedDuringDrainAreDrainedToo) {
    // The outer object's destructor autoreleases another; one drain handles both.
    struct Chain : Ref {
        Tracked* next;
        explicit Chain(Tracked* n) : next(n) {}
        // This runs while the pool is draining, so next joins the pool in the middle of its own
        // drain.
        ~Chain() override { next->autorelease(); }
    };
    (new Chain(new Tracked()))->autorelease();
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Tracked::destroyed, 1);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

}  // namespace
