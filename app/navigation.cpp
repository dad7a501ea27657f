// The navigation pad, its timer and the window's keys.
#include "Unit1.h"

void TForm1::navBtnBtnPaint(TKorArrayBtn *, int, TBtnStatus) {}

void TForm1::navBtnBtnChange(TKorArrayBtn *, int, TBtnStatus, Qt::MouseButton) {}

void TForm1::navBtnEnter(TKorArrayBtn *) {}

void TForm1::navtimerTimer() {}

void TForm1::FormKeyDown(int, Qt::KeyboardModifiers) {}

void TForm1::FormKeyUp(int, Qt::KeyboardModifiers) {}
