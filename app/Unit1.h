// The main window: every control of the program, the command grid and its
// dispatch, the small handlers of the combo boxes and buttons, and the frame
// and corner numbers it paints on its own surface. The workspace does the work;
// the handlers here route.
#pragma once

#include "dialogs.h"
#include "korArrayBtn.h"
#include "paramUnit.h"

#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TPaintBox;

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    static constexpr const char *kCaption = "AREOLITH (version 1.1):";
    static constexpr int kClientWidth = 1010;
    static constexpr int kClientHeight = 728;

    void releaseCmdButton();
    void layoutCoordEdit(int i);

    // The commands of the grid that live in the window.
    void loadPolygonFile();  // polyFile.cpp
    void savePolygonFile();  // polyFile.cpp
    void printReport();      // printReport.cpp
    void exportPlotFile();   // imageExport.cpp: Ctrl+F
    void copyPlotImage();    // imageExport.cpp: Ctrl+K
    void copyWindowImage();  // imageExport.cpp: Ctrl+P

    // Event handlers, named by control and event. Each runs under the general
    // error handler when an event raises it.
    void mainbtnBtnPaint(TKorArrayBtn *sender, int BtnNr, TBtnStatus s);
    void mainbtnBtnChange(TKorArrayBtn *sender, int BtnNr, TBtnStatus status, Qt::MouseButton button);
    void mainbtnEnter(TKorArrayBtn *sender);
    void mainbtnLeave(TKorArrayBtn *sender);
    void AanglesSelectEnter();
    void BanglesselectEnter();
    void scaleboxEnter();
    void AanglesSelectExit(); // also when the pointer leaves navBtn
    void AanglesSelectChange();
    void BanglesselectChange();
    void scaleboxChange();
    void AtextBtnClick();
    void BtextBtnClick();
    void EditOKBtnClick();
    void calcBtnClick();

    // Navigation pad, its timer and the keys (navigation.cpp). Every key
    // reaches FormKeyDown/FormKeyUp before the focused control, which still
    // gets it; Key is a Qt::Key code, Shift the modifiers held.
    void navBtnBtnPaint(TKorArrayBtn *sender, int BtnNr, TBtnStatus status);
    void navBtnBtnChange(TKorArrayBtn *sender, int BtnNr, TBtnStatus status, Qt::MouseButton button);
    void navBtnEnter(TKorArrayBtn *sender);
    void navtimerTimer();
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void FormKeyUp(int Key, Qt::KeyboardModifiers Shift);

    // The window's controls, published as on a designer form: the workspace
    // reads and writes several of them, and the tests drive them all.
    TKorArrayBtn *mainbtn = nullptr;
    TKorArrayBtn *navBtn = nullptr;
    TPaintBox *PaintBox1 = nullptr;
    QLabel *msgbox = nullptr;
    QLabel *Atext = nullptr;
    QLabel *Btext = nullptr;
    QLabel *OVtext = nullptr;
    QLabel *proctext = nullptr;
    QPushButton *calcBtn = nullptr;
    QComboBox *AanglesSelect = nullptr;
    QComboBox *Banglesselect = nullptr;
    QComboBox *scalebox = nullptr;
    QGroupBox *topbox = nullptr;
    QLabel *xtoptext = nullptr;
    QLabel *ytoptext = nullptr;
    QGroupBox *bottombox = nullptr;
    QLabel *xbottext = nullptr;
    QLabel *ybottext = nullptr;
    QGroupBox *coordbox = nullptr;
    QToolButton *AtextBtn = nullptr;
    QToolButton *BtextBtn = nullptr;
    QButtonGroup *editGroup = nullptr;
    QPushButton *EditOKBtn = nullptr;
    QLabel *mouseXtext = nullptr;
    QLabel *mouseYtext = nullptr;
    QLabel *Image1 = nullptr; // hidden; holds the cursor mark (makeCursorMark)
    QTimer navtimer;          // navigation steps; disabled at start
    TArray<QLineEdit *, 1, 24> coordEdits{};

    // Dialogs, shown through the dialog seam.
    TFileDialog SaveDialog1;
    TFileDialog OpenDialog1;
    TFileDialog SaveDialog2; // bitmap export: default extension "bmp", filter "*.bmp"
    TPrintDialog PrintDialog1;

    // Navigation and keyboard state.
    std::uint8_t navDir = 0; // 0 none, 1 right, 2 up, 3 left, 4 down
    bool shiftHeld = false;  // Shift held, as the window's key events tell

protected:
    void paintEvent(QPaintEvent *event) override; // FormPaint
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createCommandGrid();
    void createCoordEdits();
    void wireEvents();
    void FormCreate();
    void FormDestroy();
    void keyPreview(QKeyEvent *event);
    // Enter or Return on a focused button presses it; true when it did.
    bool pressOnEnter(QWidget *receiver, const QKeyEvent *key);
    // Runs the enter and exit handlers of the lists and fields when the
    // window's focused control has changed.
    void followFocus();
    bool isCoordEdit(const QObject *o) const;

    // Connects `signal` of `sender` to `handler`, run under the general
    // error handler: an error in it shows its box and the program goes on.
    template <typename Sender, typename Signal, typename Handler>
    void route(Sender *sender, Signal signal, Handler handler);

    // Key preview: the last key event seen and where, so that the same event
    // propagating to the parents is not handled twice.
    struct TKeySeen {
        const QEvent *event = nullptr;
        int type = 0;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
        bool operator==(const TKeySeen &) const = default;
    };
    TKeySeen m_lastKey;

    // The command grid's caption fonts, plain and bold, with the grid's font
    // and button size they were measured for: a button paint takes them from
    // here instead of measuring every caption again.
    struct TCaptionFonts {
        QFont gridFont;
        int btnWidth = -1;
        int btnEdge = -1;
        QFont fonts[2];
    };
    TCaptionFonts m_captionFonts;
    const QFont &captionFontFor(bool bold);
    QPointer<QObject> m_lastKeyReceiver;
    QPointer<QWidget> m_focusControl; // the focused control as followFocus saw it last
};
