// Every question the main window puts to the desktop rather than to a message box: the file,
// folder and print dialogs, the beep, and opening a saved file. The window holds one service;
// DesktopDialogs shows the real dialogs, and tests put one in that answers from queues.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace tavlin {

class PrintJobs;
struct PrinterChoice;

class DialogService {
public:
    virtual ~DialogService() = default;

    virtual void Beep() = 0;
    // An existing file: (title, starting folder, preset file name, filter) -> its path, or "".
    virtual QString OpenFile(const QString& title, const QString& folder, const QString& preset,
                             const QString& filter) = 0;
    // A folder, with `sideBar` offered beside the start; `allowCreate` whether it offers to
    // create folders -> the folder, or "".
    virtual QString ChooseFolder(const QString& title, const QString& start, bool allowCreate,
                                 const QStringList& sideBar) = 0;
    // Where to save a workbook or a table: (title, preset path, filter) -> the path, or "".
    virtual QString SaveFile(const QString& title, const QString& preset, const QString& filter) = 0;
    // Where to save a print to PDF: (title, preset path) -> the path, or "".
    virtual QString SavePdf(const QString& title, const QString& preset) = 0;
    // Opens a saved file with the desktop's program for its type; false when there is none.
    virtual bool OpenWithDesktop(const QString& path) = 0;

    // "Nastavení tiskárny" on a printer set up as chosen so far (pageOnly: a PDF's page set-up)
    // -> whether it was confirmed; the printer then holds the choices.
    virtual bool PrinterSetup(QPrinter& printer, bool pageOnly) = 0;
    // "Náhled před tiskem": shows the pages `paint` draws on the printer -> whether to go on.
    virtual bool Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;
    // The jobs of the system printer for one command.
    virtual std::unique_ptr<PrintJobs> PrinterJobs(const PrinterChoice& choice) = 0;
};

// The real dialogs, over `parent`.
class DesktopDialogs : public DialogService {
public:
    explicit DesktopDialogs(QWidget* parent) : parent_(parent) {}

    void Beep() override;
    QString OpenFile(const QString& title, const QString& folder, const QString& preset,
                     const QString& filter) override;
    QString ChooseFolder(const QString& title, const QString& start, bool allowCreate,
                         const QStringList& sideBar) override;
    QString SaveFile(const QString& title, const QString& preset, const QString& filter) override;
    QString SavePdf(const QString& title, const QString& preset) override;
    bool OpenWithDesktop(const QString& path) override;
    bool PrinterSetup(QPrinter& printer, bool pageOnly) override;
    bool Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
    std::unique_ptr<PrintJobs> PrinterJobs(const PrinterChoice& choice) override;

private:
    QWidget* parent_;
};

// The printer set-up's confirm button says "OK": the set-up only chooses, it prints nothing.
void NameSetupConfirmation(QPrintDialog& dialog);

// Opens the saved file through the service; where nothing can open it, an information box says
// where it was saved: "<what> „<path>“. Program, který by jej otevřel, není nastaven."
void OpenSavedFile(DialogService& dialogs, QWidget* parent, const QString& path, const QString& what);

}  // namespace tavlin
