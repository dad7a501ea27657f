#include "dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {
TQtDialogs qtDialogs;
TDialogs *current = &qtDialogs;
} // namespace

TDialogs &dialogs() { return *current; }

TDialogs *setDialogs(TDialogs *d)
{
    TDialogs *previous = current;
    current = d ? d : &qtDialogs;
    return previous;
}

bool TFileDialog::Execute(QWidget *parent)
{
    QString name = dialogs().runFileDialog(parent, *this);
    if (name.isEmpty())
        return false;
    if (!DefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += "." + DefaultExt;
    FileName = name;
    return true;
}

QString TQtDialogs::runFileDialog(QWidget *parent, const TFileDialog &dialog)
{
    QFileDialog fd(parent);
    fd.setAcceptMode(dialog.kind == TFileDialog::fdSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    fd.setFileMode(dialog.kind == TFileDialog::fdSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!dialog.Filter.isEmpty())
        fd.setNameFilter(dialog.Filter);
    if (!dialog.overwritePrompt)
        fd.setOption(QFileDialog::DontConfirmOverwrite);
    if (!dialog.FileName.isEmpty())
        fd.selectFile(dialog.FileName);
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty())
        return {};
    return fd.selectedFiles().constFirst();
}

bool TQtDialogs::runPrintDialog(QWidget *parent, QPrinter &printer)
{
    QPrintDialog pd(&printer, parent);
    return pd.exec() == QDialog::Accepted;
}

void TQtDialogs::showErrorBox(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, "Areolith", text);
}
