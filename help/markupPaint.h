// Painting the drawing steps of the mark-up (markup.h) with Qt, for the help
// viewer and the info window.
#pragma once

#include "markup.h"

#include <QColor>
#include <QFont>

#include <vector>

class QPainter;

inline const QColor kBoxLineColour(96, 96, 96);
inline const QColor kMarkedBackground(216, 216, 216);
inline constexpr int kBoxLineWidth = 2;

// "arial" at the character cell height and in the style of `font`.
QFont markupQFont(const TMarkupFont &font);

// The width of one character as the windows draw it: the interpreter advances
// by it and the painter places every character by it.
int markupCharWidth(unsigned char ch, const TMarkupFont &font);
const TCharWidth &markupWidths();

// Paints `steps` in order: every character by itself at its own position (its
// top-left at the step's x and y + offset), the grey background under marked
// text, box bars and lines 2 pixels wide.
void paintSteps(QPainter &painter, const std::vector<TDrawStep> &steps, const QColor &textColour);
