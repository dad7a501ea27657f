// Image export: the plot to a bitmap file or the clipboard, the window to the clipboard.
#include "Unit1.h"

void TForm1::exportPlotFile() {}

void TForm1::copyPlotImage() {}

void TForm1::copyWindowImage() {}
