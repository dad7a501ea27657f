// The program's modal dialogs sit behind this seam: file dialogs, the print
// dialog and the message box of the general error handler. The program uses the
// Qt dialogs; tests install dialogs of their own with setDialogs.
#pragma once

#include <QString>

#include <memory>
#include <string>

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
    // FileName as the file system spells it.
    std::string LocalPath() const;
};

// The print dialog as the window keeps it. Its printer is made at the first
// print and then kept, so the dialog offers the printer and the settings
// chosen last. High resolution: the printer's pixels are its device pixels.
class TPrintDialog {
public:
    TPrintDialog();
    ~TPrintDialog();
    TPrintDialog(const TPrintDialog &) = delete;
    TPrintDialog &operator=(const TPrintDialog &) = delete;

    // Shows the dialog; true when the user confirmed printing.
    bool Execute(QWidget *parent);
    QPrinter &Printer();

private:
    std::unique_ptr<QPrinter> m_printer;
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
