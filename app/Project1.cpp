// Program start: the main window, then the help and info windows, then the event loop.
#include "InfoUnit.h"
#include "Unit1.h"
#include "application.h"
#include "helpunit.h"

int main(int argc, char **argv)
{
    // The window's pixel positions are screen pixels: no scaling by the
    // screen's resolution.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    TApplication app(argc, argv);
    // The installed desktop entry this window belongs to (the window's app
    // id on Wayland; X11 matches the entry by the program's name).
    QGuiApplication::setDesktopFileName("org.areolith.Areolith");
    TForm1 Form1;
    Thelpform help(&Form1);
    Tinfoform info(&Form1);
    helpform = &help;
    infoform = &info;
    Form1.show();
    return app.exec();
}
