/*
 * Builds a gothic font at a pixel size, choosing the fixed-pitch or proportional family plus a
 * matching fallback style hint.
 */
#include "chesttimer/gui/PelmoraFont.h"

QFont pelmoraGothic(int pixels, bool fixedPitch, bool bold)
{
    QFont font(fixedPitch ? QStringLiteral("IPAGothic") : QStringLiteral("IPAPGothic"));
    font.setPixelSize(pixels);
    font.setFixedPitch(fixedPitch);
    font.setStyleHint(fixedPitch ? QFont::TypeWriter : QFont::SansSerif);
    font.setBold(bold);
    return font;
}
