/*
 * Resets a caller's font to the defaults, then applies the Arial settings.
 */
#include "document/drawing/DrawingContext.h"

void CreateArialFont(DrawFont& font, int height, int escapement)
{
    font = DrawFont();
    font.face = L"Arial";
    font.height = height;
    font.escapement = escapement;
    font.pitchAndFamily = kFontFamilySwiss;
}
