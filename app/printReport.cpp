// The printed one-page report.
#include "Unit1.h"

void TForm1::printReport() {}
