/*
 * Tracks which arrow keys are held and whether Return is down, and turns each key-down into the
 * floor steps of all arrows held at that moment. keyDown and keyUp share m_held, so keyUp must see
 * every real release or that arrow keeps stepping on later key-downs. releaseAll clears the held
 * arrows and the peek flag when no release will come. While the focus flag is set, held arrows are
 * still recorded but no steps are returned.
 */
#include "chesttimer/KeyHook.h"

namespace chesttimer {

namespace {
    int arrowSlot(HookKey key)
    {
        switch (key) {
        case HookKey::Down:
            return 0;
        case HookKey::Up:
            return 1;
        case HookKey::Left:
            return 2;
        case HookKey::Right:
            return 3;
        default:
            return -1;
        }
    }

    // Indexed by arrowSlot, so Down steps Next, Up Previous, Left First and Right Last.
    constexpr FloorStep ARROW_STEPS[4] = { FloorStep::Next, FloorStep::Previous, FloorStep::First, FloorStep::Last };
}

KeyHook::Outcome KeyHook::keyDown(HookKey key)
{
    Outcome out;
    if (key == HookKey::Return) {
        m_peek = true;
        out.handled = true;
        return out;
    }
    const int slot = arrowSlot(key);
    if (slot >= 0)
        m_held[static_cast<std::size_t>(slot)] = true;
    if (m_focusFlag)
        return out;
    // Every arrow held at this moment acts, whichever key went down.
    for (int i = 0; i < 4; ++i) {
        if (m_held[static_cast<std::size_t>(i)])
            out.steps[static_cast<std::size_t>(out.stepCount++)] = ARROW_STEPS[i];
    }
    out.handled = out.stepCount > 0;
    return out;
}

KeyHook::Outcome KeyHook::keyUp(HookKey key)
{
    Outcome out;
    if (key == HookKey::Return) {
        m_peek = false;
        out.handled = true;
        return out;
    }
    const int slot = arrowSlot(key);
    if (slot >= 0)
        m_held[static_cast<std::size_t>(slot)] = false;
    return out;
}

void KeyHook::releaseAll()
{
    m_held = {};
    m_peek = false;
}

}
