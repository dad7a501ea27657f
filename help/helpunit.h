// The help viewer: a modal window that shows the help text page by page.
//
// The text is a list of stored (scrambled) lines in groups of 25: line 0 of a
// page is its title, shown in `subtitle` as it is; lines 1 to 24 are its body,
// interpreted as mark-up (markup.h) and drawn into the paint area `helpbox`.
// Paging: Page Down and Page Up, Home for the first page, the "1" button, and
// the mouse on the page number (left or middle button forward, right button
// backward, repeated every second while the button is held). Body lines with a
// jump target are highlighted under the pointer and open their page on a click.
#pragma once

#include "handlerGuard.h"
#include "runtime.h"

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;

// Unscrambles one stored line of the help or info text (textCodec.h).
QString UnscrambleLine(const QString &stored);

// The paint area of the viewer. It shows `canvas`; the viewer draws into it.
class THelpBox : public QWidget
{
    Q_OBJECT

public:
    explicit THelpBox(QWidget *parent = nullptr);

    QImage canvas;

signals:
    void mouseMoved(int x, int y);
    void mousePressed(Qt::MouseButton button, int x, int y);
    void mouseReleased(Qt::MouseButton button, int x, int y);
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

class Thelpform : public QDialog
{
    Q_OBJECT

public:
    explicit Thelpform(QWidget *parent = nullptr);

    static constexpr int kClientWidth = 818;
    static constexpr int kClientHeight = 673;
    static constexpr int kLineHeight = 24; // body line n is drawn at y = 24 n
    static constexpr int kBodyX = 10;      // where every body line starts

    // Directions of TurnPage.
    static constexpr std::uint8_t kRepeat = 0;
    static constexpr std::uint8_t kForward = 1;
    static constexpr std::uint8_t kBackward = 2;

    // --- Controls -----------------------------------------------------------
    THelpBox *helpbox = nullptr;
    QLabel *subtitle = nullptr;
    QPushButton *page1Btn = nullptr;
    QLabel *pagenrdisplay = nullptr;
    QTimer Timer1; // page repeat while a mouse button is held on pagenrdisplay

    // The hidden holder of the stored text: the program's help text from the
    // start, one stored line per item.
    QStringList ListBox1;

    // --- Viewer state ------------------------------------------------------------
    std::uint8_t pageCount = 1;
    std::uint8_t currentPage = 1;
    std::uint8_t lastDirection = kForward;
    std::uint8_t lineCounter = 0;
    bool unscrambling = false;
    TArray<std::uint8_t, 1, 24> lineTargets{}; // jump target of each body line, 0 = none
    std::uint8_t hoveredLine = 0;              // the highlighted body line, 0 = none
    int pagesDrawn = 0;                        // how often a page was drawn (DrawPage)

    // --- Operations ---------------------------------------------------------------
    // Open help: page 1 of the text in ListBox1, shown modally. Returns the
    // modal result when the window closes.
    int OpenHelp();
    void DrawPage();
    void TurnPage(std::uint8_t direction);
    void FirstPage();

    // --- Event handlers ------------------------------------------------------------
    void helpboxPaint(); // the whole paint area: background, bevel, page
    void FormKeyDown(int Key);
    void pagenrdisplayMouseDown(Qt::MouseButton Button);
    void pagenrdisplayMouseUp();
    void Timer1Timer();
    void page1BtnClick();
    void helpboxMouseMove(int X, int Y);
    void helpboxMouseDown(Qt::MouseButton Button, int X, int Y);
    void helpboxMouseUp(Qt::MouseButton Button, int X, int Y);
    void helpboxMouseLeave();

    // Failures of the window's handlers in this opening (handlerGuard.h).
    const THandlerGuard &guard() const { return m_guard; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createControls();
    void wireEvents();
    void drawLine();
    void clearInner();
    void showPageNumber();
    void goToPage(std::uint8_t page);
    void highlightLine(std::uint8_t line);
    void unhighlightLine();
    QRect lineRect(std::uint8_t line) const;
    // Ends the page repeat: the release of the held button may no longer arrive.
    void stopRepeat();
    template <typename F>
    void handle(F &&handler)
    {
        if (!m_guard.run(this, handler))
            stopRepeat();
    }

    THandlerGuard m_guard;
    Qt::MouseButton m_repeatButton = Qt::NoButton; // the button held on pagenrdisplay
    std::uint8_t m_pressedLine = 0;                // the highlighted line a click began on
    QImage m_unhighlighted;                        // the highlighted line as it was drawn
};

extern Thelpform *helpform;

// The help command: Open help on the program's help window.
void openHelpWindow();
