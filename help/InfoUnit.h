// The info window: a modal dialog, hidden until the info command opens it.
#pragma once

#include <QDialog>

class TInfoForm : public QDialog
{
    Q_OBJECT

public:
    explicit TInfoForm(QWidget *parent = nullptr);
};

extern TInfoForm *infoform;

// The info command: shows the info window modally (nothing while none exists).
void openInfoWindow();
