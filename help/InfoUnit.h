// The info window: a modal window with the product information. Its text is
// a list of stored (scrambled) lines, unscrambled and interpreted as the info
// mark-up (markup.h) each time the window paints: line i at (20, 25 i + 20).
#pragma once

#include "handlerGuard.h"

#include <QDialog>
#include <QStringList>

class Tinfoform : public QDialog
{
    Q_OBJECT

public:
    explicit Tinfoform(QWidget *parent = nullptr);

    static constexpr int kClientWidth = 611;
    static constexpr int kClientHeight = 442;
    static constexpr int kTextX = 20;
    static constexpr int kFirstLineY = 20;
    static constexpr int kLineHeight = 25;

    // The hidden holder of the stored text: the program's info text from the
    // start, one stored line per item.
    QStringList ListBox1;

    // Show info: the window, modally. Returns the modal result when it closes.
    int ShowInfo();

    const THandlerGuard &guard() const { return m_guard; }

protected:
    void paintEvent(QPaintEvent *event) override; // FormPaint
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormPaint();

    THandlerGuard m_guard;
};

extern Tinfoform *infoform;

// The info command: Show info on the program's info window.
void openInfoWindow();
