#pragma once

#include "chesttimer/ChestReport.h"

#include <array>
#include <cstdint>

// The chest timer's application-wide keyboard hook, without a window system: Return held down
// sets the peek flag (the grid shows 20 seconds later) and never reaches a control; the arrow
// keys move between floors while no edit box has the focus.
namespace chesttimer {

enum class HookKey
{
    Return,
    Down,
    Up,
    Left,
    Right,
    Other,
};

class KeyHook
{
public:
    // Floor moves of one key-down, in the order Down, Up, Left, Right.
    struct Outcome
    {
        bool handled = false;
        std::array<FloorStep, 4> steps {};
        int stepCount = 0;
    };

    // A key-down, also each repeat of a key held down.
    Outcome keyDown(HookKey key);
    // A key-up; the window system's synthetic releases of auto-repeat must not be passed here.
    Outcome keyUp(HookKey key);

    // Set while one of the edit-like controls has the focus (their enter and exit handlers).
    void setFocusFlag(bool on) { m_focusFlag = on; }
    bool focusFlag() const { return m_focusFlag; }
    bool peekFlag() const { return m_peek; }

    // Forget every key held down (the program lost the keyboard: no key-up will come).
    void releaseAll();

private:
    bool m_focusFlag = false;
    bool m_peek = false;
    // Down, Up, Left, Right held down.
    std::array<bool, 4> m_held {};
};

}
