// The navigation pad's constant tables: the arrow outlines and the direction
// of each button.
#pragma once

#include "runtime.h"

#include <QPoint>

#include <cstdint>

// navDir values: the direction of the running move.
enum TNavDir : std::uint8_t { ndNone = 0, ndRight = 1, ndUp = 2, ndLeft = 3, ndDown = 4 };

// Button number (row * 3 + column) -> navDir: 1 up, 3 left, 5 right, 7 down.
extern const TArray<std::uint8_t, 0, 8> navDirTable;

// One closed outline of 8 points per arrow button, relative to the button's
// top-left corner. Each point is stored in one byte: the high nibble is x / 2,
// the low nibble y / 2. Rows are indexed by button number; the hidden buttons
// have no arrow and all-zero rows.
inline constexpr int kArrowPoints = 8;
extern const TArray<TArray<std::uint8_t, 1, kArrowPoints>, 0, 8> navArrows;

// Point i (1..8) of button BtnNr's arrow, decoded.
QPoint navArrowPoint(int BtnNr, int i);

// Navigation timer: the first interval at a press, the shortening per step and
// the interval below which it stops shortening.
inline constexpr int kNavFirstInterval = 250;
inline constexpr int kNavIntervalStep = 20;
inline constexpr int kNavShortenAbove = 100;
