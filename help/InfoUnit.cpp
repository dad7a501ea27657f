#include "InfoUnit.h"

TInfoForm *infoform = nullptr;

TInfoForm::TInfoForm(QWidget *parent)
    : QDialog(parent)
{
    setModal(true);
    hide();
}

void openInfoWindow() {}
