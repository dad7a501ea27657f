#include "dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {
TQtDialogs qtDialogs;
TDialogs *current = &qtDialogs;

// Icons and type names of the file dialogs' entries, told by the entry's name
// and kind alone. Qt's own provider reads a file's first bytes to find its
// type, and on the GUI thread: a special file that never answers (in /proc,
// say) would freeze the program for good.
class TNameOnlyFileIcons : public QAbstractFileIconProvider
{
public:
    TNameOnlyFileIcons()
    {
        const QFileIconProvider styleIcons;
        m_computer = styleIcons.icon(Computer);
        m_drive = styleIcons.icon(Drive);
        m_folder = styleIcons.icon(Folder);
        m_file = styleIcons.icon(File);
    }

    // Called from the dialog's file-info thread as well: only the icons made
    // above are handed out.
    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer:
            return m_computer;
        case Drive:
            return m_drive;
        case Folder:
            return m_folder;
        default:
            return m_file;
        }
    }
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return m_drive;
        return info.isDir() ? m_folder : m_file;
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return "Drive";
        if (info.isDir())
            return "Folder";
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QString("File") : suffix + " File";
    }

private:
    QIcon m_computer, m_drive, m_folder, m_file;
};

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

std::string TFileDialog::LocalPath() const { return QFile::encodeName(FileName).toStdString(); }

QString TQtDialogs::runFileDialog(QWidget *parent, const TFileDialog &dialog)
{
    // Outlives the dialog, whose file-info thread has ended when it is gone.
    TNameOnlyFileIcons icons;
    QFileDialog fd(parent);
    fd.setIconProvider(&icons);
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

TPrintDialog::TPrintDialog() = default;
TPrintDialog::~TPrintDialog() = default;

QPrinter &TPrintDialog::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool TPrintDialog::Execute(QWidget *parent) { return dialogs().runPrintDialog(parent, Printer()); }
