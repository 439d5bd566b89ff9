/*
 * Drives KeyHook with key-down and key-up calls and checks each Outcome: whether the key was
 * handled and which floor steps it asks for. Return sets and clears a peek flag whatever the focus
 * flag holds. Arrows give floor steps only while the focus flag is clear. Held arrows are
 * remembered between calls, so a later key-down acts for every arrow still held until it is
 * released or releaseAll forgets it.
 */
#include "chesttimer/KeyHook.h"

#include <gtest/gtest.h>

#include <vector>

using namespace chesttimer;

namespace {
// Copies only the first stepCount entries of the fixed steps array, so unused slots never enter a
// comparison.
std::vector<FloorStep> stepsOf(const KeyHook::Outcome& o) { return { o.steps.begin(), o.steps.begin() + o.stepCount }; }
}

TEST(KeyHook, ReturnSetsAndClearsThePeekFlagAndIsAlwaysHandled)
{
    for (const bool focus : { false, true }) {
        KeyHook hook;
        hook.setFocusFlag(focus);
        EXPECT_TRUE(hook.keyDown(HookKey::Return).handled);
        EXPECT_TRUE(hook.peekFlag());
        EXPECT_TRUE(hook.keyDown(HookKey::Return).handled); // repeat while held
        EXPECT_TRUE(hook.peekFlag());
        EXPECT_TRUE(hook.keyUp(HookKey::Return).handled);
        EXPECT_FALSE(hook.peekFlag());
    }
}

TEST(KeyHook, ArrowsMoveBetweenFloorsOnlyWithoutEditFocus)
{
    struct Case
    {
        HookKey key;
        FloorStep step;
    };
    const Case cases[] = {
        { HookKey::Down, FloorStep::Next },
        { HookKey::Up, FloorStep::Previous },
        { HookKey::Left, FloorStep::First },
        { HookKey::Right, FloorStep::Last },
    };
    for (const Case& c : cases) {
        KeyHook hook;
        const KeyHook::Outcome o = hook.keyDown(c.key);
        EXPECT_TRUE(o.handled);
        EXPECT_EQ(stepsOf(o), std::vector<FloorStep> { c.step });
        hook.keyUp(c.key);

        hook.setFocusFlag(true);
        const KeyHook::Outcome inEdit = hook.keyDown(c.key);
        EXPECT_FALSE(inEdit.handled);
        EXPECT_EQ(inEdit.stepCount, 0);
    }
}

TEST(KeyHook, EveryHeldArrowActsInTheOrderDownUpLeftRight)
{
    KeyHook hook;
    hook.keyDown(HookKey::Right);
    const KeyHook::Outcome both = hook.keyDown(HookKey::Up);
    // Right is still held when Up goes down, so both act. Previous comes first because Up precedes
    // Right in the fixed order.
    EXPECT_EQ(stepsOf(both), (std::vector<FloorStep> { FloorStep::Previous, FloorStep::Last }));
    // Any other key while an arrow is held acts for the held arrows.
    hook.keyUp(HookKey::Up);
    const KeyHook::Outcome other = hook.keyDown(HookKey::Other);
    EXPECT_TRUE(other.handled);
    EXPECT_EQ(stepsOf(other), std::vector<FloorStep> { FloorStep::Last });
    hook.keyUp(HookKey::Right);
    const KeyHook::Outcome none = hook.keyDown(HookKey::Other);
    EXPECT_FALSE(none.handled);
}

TEST(KeyHook, ReleaseAllForgetsHeldKeys)
{
    KeyHook hook;
    hook.keyDown(HookKey::Down);
    hook.keyDown(HookKey::Return);
    hook.releaseAll();
    EXPECT_FALSE(hook.peekFlag());
    EXPECT_FALSE(hook.keyDown(HookKey::Other).handled);
}
