// Dialogs that answer at once, for tests: installed through the program's
// dialog seam, they answer file dialogs from a queue, the print dialog with a
// fixed answer, and record every error box instead of showing it.
#pragma once

#include "dialogs.h"

#include <QStringList>

#include <deque>

class TAnsweringDialogs : public TDialogs {
public:
    std::deque<QString> fileAnswers; // front answers next; "" cancels; empty queue cancels
    bool printAnswer = false;
    QStringList errorTexts;          // every message box shown, in order
    int fileDialogsShown = 0;
    TFileDialog lastFileDialog;      // the settings of the last file dialog shown

    QString runFileDialog(QWidget *, const TFileDialog &dialog) override
    {
        ++fileDialogsShown;
        lastFileDialog = dialog;
        if (fileAnswers.empty())
            return {};
        QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    bool runPrintDialog(QWidget *, QPrinter &) override { return printAnswer; }
    void showErrorBox(QWidget *, const QString &text) override { errorTexts << text; }
};

// Installs `d` for the lifetime of the object.
class TDialogsScope {
public:
    explicit TDialogsScope(TDialogs *d) : m_previous(setDialogs(d)) {}
    ~TDialogsScope() { setDialogs(m_previous); }
    TDialogsScope(const TDialogsScope &) = delete;
    TDialogsScope &operator=(const TDialogsScope &) = delete;

private:
    TDialogs *m_previous;
};
