#pragma once

#include <QFont>

// pelmora's two Japanese faces: the proportional one for captions and edits, the fixed-pitch one
// (a full-width character exactly two half-width wide) wherever rows of text must line up.
QFont pelmoraGothic(int pixels, bool fixedPitch, bool bold = false);
