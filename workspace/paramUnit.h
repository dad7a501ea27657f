// Workspace: the two polygons and their shape flags, the scale and the view
// window, the mapping between world and pixel coordinates, the regular default
// polygons and the resets; the off-screen plot; the coordinate editor; mouse
// editing; and the status line through which all of it reports.
//
// Everything here is unit-level state that exists once, like the polygons
// beside the engine. The main window creates its controls and hands the ones
// the workspace reads and writes to `ui` before the first `resetAll`.
#pragma once

#include "OvUnit.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

class QComboBox;
class QPainter;
class QLabel;
class QLineEdit;
class QAbstractButton;
class TPaintBox;

// ---------------------------------------------------------------------------
// Rectangles as the plot code takes them: right and bottom excluded.
struct TRect {
    int Left;
    int Top;
    int Right;
    int Bottom;

    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRect &) const = default;
};

// ---------------------------------------------------------------------------
// Controls of the main window that the workspace reads and writes.
struct TWorkspaceControls {
    QComboBox *AanglesSelect = nullptr;
    QComboBox *Banglesselect = nullptr;
    QComboBox *scalebox = nullptr;
    QLabel *xtoptext = nullptr;
    QLabel *ytoptext = nullptr;
    QLabel *xbottext = nullptr;
    QLabel *ybottext = nullptr;
    QAbstractButton *AtextBtn = nullptr;
    QAbstractButton *BtextBtn = nullptr;
    TPaintBox *PaintBox1 = nullptr;
    QLabel *msgbox = nullptr;
    QLabel *proctext = nullptr;
    QLabel *mouseXtext = nullptr;
    QLabel *mouseYtext = nullptr;
    QLabel *Image1 = nullptr; // hidden picture control holding the cursor mark
    TArray<QLineEdit *, 1, 24> coordEdits{};
};
extern TWorkspaceControls ui;

// ---------------------------------------------------------------------------
// Status line. A hint lies over the remembered message until mkRestore brings
// that message back in its own colour; errors and infos replace the memory.
enum TMsgKind : std::uint8_t { mkHint = 0, mkError = 1, mkInfo = 2, mkRestore = 3 };

extern QString lastMsg;
extern TMsgKind lastMsgKind;
void showMsg(TMsgKind kind, const QString &text);

// ---------------------------------------------------------------------------
// The main window's command state. Only the main window writes it; mouse
// editing reads the mode from mainCmd and the printed report reads
// overlapValid.
//
// The commands of the main window's grid, by button number (row * 6 + column).
// The grid's captions, hints and actions are one table in the main window,
// checked against these numbers when the program is built.
enum TMainCmd : std::uint8_t {
    mcLoad = 0,
    mcPrint = 1,
    mcResetA = 2,
    mcModifyA = 3,
    mcShiftA = 4,
    mcHelp = 5,
    mcSave = 6,
    mcReset = 7,
    mcResetB = 8,
    mcModifyB = 9,
    mcShiftB = 10,
    mcInfo = 11,
    mcNone = 12, // no command button is down
};
inline constexpr int kCommandCount = 12;

// The command button pressed last, mcNone when none is.
extern TMainCmd mainCmd;
// Whether the last calculation found a non-empty overlap.
extern bool overlapValid;

// The four mouse modes keep their button down while the user works on the plot.
constexpr bool isMouseMode(TMainCmd cmd)
{
    return cmd == mcModifyA || cmd == mcShiftA || cmd == mcModifyB || cmd == mcShiftB;
}

// ---------------------------------------------------------------------------
// Workspace state.
extern bool AshapeOK;
extern bool BshapeOK;
extern double scale;          // the number selected in the scale box
extern TPolyPoint RightTop;   // world position of pixel (W-1, 0)
extern TPolyPoint LeftBottom; // world position of pixel (0, H-1)
extern TPolygon *editPoly;    // &polyA or &polyB: the polygon the editor shows

// The mapping. World y grows upwards, pixel rows downwards; the plot shows
// 20/scale pixels per world unit. World-to-pixel rounds to the nearest pixel
// (toward zero left of and above the plot) and is a checked conversion: a
// position that does not fit 32 bits raises the runtime's error.
double pixelToWorldX(std::int32_t px);
double pixelToWorldY(std::int32_t py);
std::int32_t worldToPixelX(double x);
std::int32_t worldToPixelY(double y);

// For drawing and hit-testing: the unrounded pixel position in extended
// precision, and whether a world point lies within `kDrawLimit` pixels of the
// plot's origin (then worldToPixelX/Y cannot fail for it).
inline constexpr Extended kDrawLimit = 1'000'000;
Extended worldToPixelExactX(double x);
Extended worldToPixelExactY(double y);
bool pixelOfPoint(const TPolyPoint &p, QPoint &pixel);

void resetAll();
void applyScale();
void makeRegularA();
void makeRegularB();
void selectEditA();
void selectEditB();
void showExtent();

// ---------------------------------------------------------------------------
// Plot. plotBitmap holds the complete plot as last drawn; the paint box shows
// it plus transient marks (corner highlight, cursor mark) that are never part
// of it.
inline constexpr int kPlotWidth = 801;
inline constexpr int kPlotHeight = 501;
// The fine grid: a line every 20 pixels, 40 cells across and 25 down. At
// every scale a cell is `scale` world units wide.
inline constexpr int kGridStep = 20;
inline constexpr int kGridColumns = (kPlotWidth - 1) / kGridStep;
inline constexpr int kGridRows = (kPlotHeight - 1) / kGridStep;

// The top-right corner of the view a choice of scale gives, the view starting
// at the origin: kGridColumns by kGridRows grid cells of `scale` units.
inline TPolyPoint scaleViewRightTop(double scale)
{
    return {rt::keep(kGridColumns * Extended(scale)), rt::keep(kGridRows * Extended(scale))};
}

extern QImage gridBitmap;
extern QImage plotBitmap;

// Font of the plot bitmaps (the corner numbers).
QFont plotFont();
// `font` at the largest pixel size whose character cell (ascent plus descent)
// is at most `cellHeight` pixels.
QFont fontForCellHeight(QFont font, int cellHeight);

void createBitmaps();
void freeBitmaps();
void setupBitmap(QImage &bitmap);
void drawFineGrid();
void drawScaleGrid();
void drawPolygon(const TPolygon &polygon, const QColor &colour);
void redrawPlot();
// The same drawing on any painter whose device is the plot's size: the
// bitmaps above are drawn through these, and so is a vector copy of the plot.
// setupPlotPainter gives a freshly begun painter the plot's font and hints;
// paintPlot draws what redrawPlot puts into plotBitmap (fine grid, scale
// lines, A, then B over it).
void setupPlotPainter(QPainter &painter);
void paintFineGrid(QPainter &painter);
void paintScaleLines(QPainter &painter);
void paintPolygon(QPainter &painter, const TPolygon &polygon, const QColor &colour);
void paintPlot(QPainter &painter);
void showPlot();
TRect cornerRect(const TPolyPoint &point);
void highlightCorner(const TPolyPoint &point);
void unhighlightCorner(const TPolyPoint &point);
// Black dots on the corners of the engine's overlap polygon, then showPlot.
void MarkOverlapCorners();
// Where the timed overlap run reports: its time into the window's processing
// time field, its corners as MarkOverlapCorners.
TOverlapDisplay &plotOverlapDisplay();

// ---------------------------------------------------------------------------
// Coordinate editor.
void showCoords();
// Reads a typed number: blanks around it, an optional sign, digits with an
// optional "." and fraction, an optional exponent. Sets failure (and leaves
// the result 0) for anything else, including a value beyond the double range.
double parseField(const QString &text, bool &failure);
double parseField(const QLineEdit *field, bool &failure);
void applyEdits();

// ---------------------------------------------------------------------------
// Mouse editing on the plot.
extern std::uint8_t mouseAction; // 0 button down, 1 move, 2 button up
extern std::int32_t mouseX;      // pixel position of the last move, snapped
extern std::int32_t mouseY;
extern std::uint8_t dragState;   // 0 idle, 1 highlighted, 2 pressed on it, 3 dragging
extern std::uint8_t selCorner;   // highlighted or dragged corner, 0 = none
extern TRect cursorRect;         // paint-box area covered by the last cursor mark

void mouseEdit();
int findCorner(const TPolygon &polygon);
void shiftPolygon(TPolygon &polygon, int k, std::int32_t px, std::int32_t py);
// The 11 x 11 cursor mark that follows the pointer over the plot.
QImage makeCursorMark();

// The paint box's mouse events (positions in paint-box pixels).
void PaintBox1MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
void PaintBox1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
void PaintBox1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
