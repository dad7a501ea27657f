// The polygon file: both polygons, the view and the scale in one binary record.
#include "Unit1.h"

void TForm1::loadPolygonFile() {}

void TForm1::savePolygonFile() {}
