// The program's modal dialogs sit behind this seam: file dialogs, the print
// dialog and the message box of the general error handler. The program uses the
// Qt dialogs; tests install TAnsweringDialogs, which answers at once.
#pragma once

#include <QString>
#include <QStringList>

#include <deque>

class QPrinter;
class QWidget;

// A file dialog as the window keeps it: its settings and the last name chosen,
// which it offers again next time.
struct TFileDialog {
    enum TKind { fdOpen, fdSave };

    TKind kind = fdOpen;
    QString DefaultExt;      // appended to a name typed without an extension
    QString Filter;          // e.g. "*.bmp"; empty = all files
    bool overwritePrompt = false;
    QString FileName;        // the name chosen last

    // Shows the dialog; true and FileName set when the user chose a file.
    bool Execute(QWidget *parent);
};

class TDialogs {
public:
    virtual ~TDialogs() = default;
    // Returns the chosen file name, or an empty string when cancelled.
    virtual QString runFileDialog(QWidget *parent, const TFileDialog &dialog) = 0;
    // True when the user confirmed printing on `printer`.
    virtual bool runPrintDialog(QWidget *parent, QPrinter &printer) = 0;
    // The message box of the general error handler.
    virtual void showErrorBox(QWidget *parent, const QString &text) = 0;
};

TDialogs &dialogs();
// Installs `d` (nullptr: the Qt dialogs again) and returns the previous one.
TDialogs *setDialogs(TDialogs *d);

class TQtDialogs : public TDialogs {
public:
    QString runFileDialog(QWidget *parent, const TFileDialog &dialog) override;
    bool runPrintDialog(QWidget *parent, QPrinter &printer) override;
    void showErrorBox(QWidget *parent, const QString &text) override;
};

// Answers every dialog at once from queued answers and records what it was asked.
class TAnsweringDialogs : public TDialogs {
public:
    std::deque<QString> fileAnswers; // front answers next; "" cancels; empty queue cancels
    bool printAnswer = false;
    QStringList errorTexts;          // every message box shown, in order
    int fileDialogsShown = 0;
    TFileDialog lastFileDialog;      // the settings of the last file dialog shown

    QString runFileDialog(QWidget *parent, const TFileDialog &dialog) override;
    bool runPrintDialog(QWidget *parent, QPrinter &printer) override;
    void showErrorBox(QWidget *parent, const QString &text) override;
};

// Installs answering dialogs for the lifetime of the object (tests).
class TDialogsScope {
public:
    explicit TDialogsScope(TDialogs *d) : m_previous(setDialogs(d)) {}
    ~TDialogsScope() { setDialogs(m_previous); }
    TDialogsScope(const TDialogsScope &) = delete;
    TDialogsScope &operator=(const TDialogsScope &) = delete;

private:
    TDialogs *m_previous;
};
