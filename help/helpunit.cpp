#include "helpunit.h"

THelpForm *helpform = nullptr;

THelpForm::THelpForm(QWidget *parent)
    : QDialog(parent)
{
    setModal(true);
    hide();
}

void openHelpWindow() {}
