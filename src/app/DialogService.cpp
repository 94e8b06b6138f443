// The real dialogs of the main window.
#include "app/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/DesktopOpen.h"
#include "app/FolderDialog.h"
#include "reports/PrintJobs.h"

namespace tavlin {

void DesktopDialogs::Beep()
{
    QApplication::beep();
}

QString DesktopDialogs::OpenFile(const QString& title, const QString& folder, const QString& preset,
                                 const QString& filter)
{
    return QFileDialog::getOpenFileName(parent_, title, QDir(folder).filePath(preset), filter);
}

QString DesktopDialogs::ChooseFolder(const QString& title, const QString& start, bool allowCreate,
                                     const QStringList& sideBar)
{
    return tavlin::ChooseFolder(parent_, title, start, allowCreate, sideBar);
}

QString DesktopDialogs::SaveFile(const QString& title, const QString& preset, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent_, title, preset, filter);
}

QString DesktopDialogs::SavePdf(const QString& title, const QString& preset)
{
    return QFileDialog::getSaveFileName(parent_, title, preset, QStringLiteral("Dokument PDF (*.pdf)"));
}

bool DesktopDialogs::OpenWithDesktop(const QString& path)
{
    return tavlin::OpenWithDesktop(QUrl::fromLocalFile(path));
}

bool DesktopDialogs::PrinterSetup(QPrinter& printer, bool pageOnly)
{
    if (pageOnly) {
        QPageSetupDialog dialog(&printer, parent_);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, parent_);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    NameSetupConfirmation(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Qt's print preview of the pages `paint` draws, with the choice to go on or not.
bool DesktopDialogs::Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    const bool toPdf = printer.outputFormat() == QPrinter::PdfFormat;
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Náhled před tiskem"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* preview = new QPrintPreviewWidget(&printer, &dialog);
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, &dialog, paint);
    layout->addWidget(preview);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* zoomIn = buttons->addButton(QStringLiteral("Zvětšit"), QDialogButtonBox::ActionRole);
    QPushButton* zoomOut = buttons->addButton(QStringLiteral("Zmenšit"), QDialogButtonBox::ActionRole);
    QPushButton* go = buttons->addButton(
        toPdf ? QStringLiteral("Uložit do PDF…") : QStringLiteral("Tisknout"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    go->setDefault(true);
    QObject::connect(zoomIn, &QPushButton::clicked, preview, [preview] { preview->zoomIn(); });
    QObject::connect(zoomOut, &QPushButton::clicked, preview, [preview] { preview->zoomOut(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(720, 900);
    preview->fitToWidth();
    return dialog.exec() == QDialog::Accepted;
}

void NameSetupConfirmation(QPrintDialog& dialog)
{
    // Qt's dialog confirms with "Tisk", but the set-up prints nothing: it only chooses.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
}

std::unique_ptr<PrintJobs> DesktopDialogs::PrinterJobs(const PrinterChoice& choice)
{
    return std::make_unique<PrinterPrintJobs>(choice);
}

void OpenSavedFile(DialogService& dialogs, QWidget* parent, const QString& path, const QString& what)
{
    if (!dialogs.OpenWithDesktop(path)) ShowSavedNotOpened(parent, path, what);
}

}  // namespace tavlin
