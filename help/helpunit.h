// The help window: a modal dialog, hidden until the help command opens it.
#pragma once

#include <QDialog>

class THelpForm : public QDialog
{
    Q_OBJECT

public:
    explicit THelpForm(QWidget *parent = nullptr);
};

extern THelpForm *helpform;

// The help command: shows the help window modally (nothing while none exists).
void openHelpWindow();
