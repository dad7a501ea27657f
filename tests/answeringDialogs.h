// Dialogs that answer at once, for tests: installed through the program's
// dialog seam, they answer file dialogs from a queue, the print dialog with a
// fixed answer, and record every error box instead of showing it. With
// modalErrorBox set, an error box is also a real modal window for a moment,
// as the program's box is: it blocks the other windows and runs its own event
// loop, in which whileErrorBoxOpen runs (say, the release of a held mouse
// button, which the box swallows) before the box closes.
#pragma once

#include "dialogs.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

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
    void showErrorBox(QWidget *parent, const QString &text) override
    {
        errorTexts << text;
        if (!modalErrorBox)
            return;
        QDialog box(parent);
        box.setModal(true);
        QTimer::singleShot(0, &box, [this, &box] {
            if (whileErrorBoxOpen)
                whileErrorBoxOpen();
            box.reject();
        });
        box.exec();
    }

    bool modalErrorBox = false;
    std::function<void()> whileErrorBoxOpen;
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
