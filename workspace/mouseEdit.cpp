// Mouse editing on the plot: the paint box's three mouse handlers and the
// editing state machine behind them.
#include "paramUnit.h"

std::uint8_t mouseAction = 0;
std::int32_t mouseX = 0;
std::int32_t mouseY = 0;
std::uint8_t dragState = 0;
std::uint8_t selCorner = 0;
TRect cursorRect{0, 0, 10, 10};

void mouseEdit() {}

int findCorner(const TPolygon &) { return 0; }

void shiftPolygon(TPolygon &, int, std::int32_t, std::int32_t) {}

QImage makeCursorMark()
{
    QImage mark(11, 11, QImage::Format_RGB32);
    mark.fill(Qt::white);
    return mark;
}

void PaintBox1MouseMove(Qt::KeyboardModifiers, int, int) {}
void PaintBox1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void PaintBox1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
